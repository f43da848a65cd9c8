#include "views/view_kept_rows.h"

#include "drivers/driver.h"
#include "text/locale.h"
#include "views/view_file_access.h"
#include "views/view_value.h"

namespace norvane::views {
namespace {

using drivers::RowCondition;
using Test = RowCondition::Test;

// Texts compare as plain bytes when the collating order keeps the byte
// order and no character stands for two.
bool TextsCompareAsBytes() {
  std::string every;
  for (int c = 1; c < 256; ++c) {
    if (CollatingWeight(static_cast<unsigned char>(c)) <= CollatingWeight(static_cast<unsigned char>(c - 1)))
      return false;
    every.push_back(static_cast<char>(c));
  }
  return ExpandDigraphs(every) == every;
}

std::optional<Test> TestOf(Operator op) {
  switch (op) {
    case Operator::kEqual: return Test::kEqual;
    case Operator::kNotEqual: return Test::kNotEqual;
    case Operator::kLess: return Test::kLess;
    case Operator::kLessEqual: return Test::kLessEqual;
    case Operator::kGreater: return Test::kGreater;
    case Operator::kGreaterEqual: return Test::kGreaterEqual;
    default: return std::nullopt;
  }
}

// value op field as field op' value.
Test Mirrored(Test test) {
  switch (test) {
    case Test::kLess: return Test::kGreater;
    case Test::kLessEqual: return Test::kGreaterEqual;
    case Test::kGreater: return Test::kLess;
    case Test::kGreaterEqual: return Test::kLessEqual;
    default: return test;
  }
}

Test Negated(Test test) {
  switch (test) {
    case Test::kEqual: return Test::kNotEqual;
    case Test::kNotEqual: return Test::kEqual;
    case Test::kLess: return Test::kGreaterEqual;
    case Test::kLessEqual: return Test::kGreater;
    case Test::kGreater: return Test::kLessEqual;
    default: return Test::kLess;  // kGreaterEqual
  }
}

bool IsIntegerConstant(const ExprNode* node, std::int32_t value) {
  return node && node->shape == NodeShape::kConstant && IsIntegerLike(node->value_class) &&
         node->integer == value;
}

}  // namespace

const RowCondition* KeptRows::Evaluate() {
  if (noted_.empty() || !file_.state || !file_.state->tests_kept_rows) return nullptr;
  texts_as_bytes_ = TextsCompareAsBytes();
  evaluated_ = RowCondition{};
  complete_ = true;
  for (const ExprNode* condition : noted_) {
    if (std::optional<RowCondition> kept = Translate(*condition, false))
      evaluated_.operands.push_back(std::move(*kept));
    else
      complete_ = false;
  }
  return evaluated_.operands.empty() ? nullptr : &evaluated_;
}

// NOT is carried down to the comparisons (De Morgan), so the tree handed
// over has none. Under AND a part that does not translate is left out (the
// rest still holds for every kept row); under OR the whole OR is.
std::optional<RowCondition> KeptRows::Translate(const ExprNode& node, bool negated) {
  if (node.shape == NodeShape::kUnary && node.op == Operator::kNot)
    return Translate(*node.operands[0], !negated);
  if (node.shape == NodeShape::kBinary && (node.op == Operator::kAnd || node.op == Operator::kOr)) {
    const bool all = (node.op == Operator::kAnd) != negated;
    RowCondition joined;
    joined.kind = all ? RowCondition::Kind::kAll : RowCondition::Kind::kAny;
    for (const ExprTree& operand : node.operands) {
      std::optional<RowCondition> part = Translate(*operand, negated);
      if (part) joined.operands.push_back(std::move(*part));
      else if (!all) return std::nullopt;
      else complete_ = false;
    }
    if (joined.operands.empty()) return std::nullopt;
    return joined;
  }
  if (std::optional<RowCondition> begins = negated ? std::nullopt : Begins(node)) return begins;
  return Comparison(node, negated);
}

std::optional<RowCondition> KeptRows::Comparison(const ExprNode& node, bool negated) const {
  if (node.shape != NodeShape::kBinary) return std::nullopt;
  const std::optional<Test> test = TestOf(node.op);
  if (!test) return std::nullopt;
  for (std::size_t side = 0; side < 2; ++side) {
    RowCondition leaf;
    leaf.kind = RowCondition::Kind::kCompare;
    if (!FieldSide(*node.operands[side], leaf) || !ValueSide(*node.operands[1 - side], leaf))
      continue;
    leaf.test = side == 0 ? *test : Mirrored(*test);
    if (negated) leaf.test = Negated(leaf.test);
    if (leaf.is_text && leaf.test != Test::kEqual && leaf.test != Test::kNotEqual &&
        !texts_as_bytes_)
      return std::nullopt;
    return leaf;
  }
  return std::nullopt;
}

// SUB(field, 1, n) = 'text' with a text of exactly n characters (a prefix
// test the plan could not make a range of, such as one on UPPER(field)).
std::optional<RowCondition> KeptRows::Begins(const ExprNode& node) const {
  if (node.shape != NodeShape::kBinary || node.op != Operator::kEqual || !texts_as_bytes_)
    return std::nullopt;
  for (std::size_t side = 0; side < 2; ++side) {
    const ExprNode& call = *node.operands[side];
    if (call.shape != NodeShape::kCall || call.function != BuiltIn::kSub || !call.operand(0) ||
        !IsIntegerConstant(call.operand(1), 1) || !call.operand(2) ||
        call.operand(2)->shape != NodeShape::kConstant)
      continue;
    RowCondition leaf;
    leaf.kind = RowCondition::Kind::kBegins;
    if (!FieldSide(*call.operand(0), leaf) || !leaf.is_text ||
        !ValueSide(*node.operands[1 - side], leaf) ||
        static_cast<std::int64_t>(leaf.text.size()) != call.operand(2)->integer)
      continue;
    return leaf;
  }
  return std::nullopt;
}

bool KeptRows::FieldSide(const ExprNode& side, RowCondition& leaf) const {
  const ExprNode* node = &side;
  if (node->shape == NodeShape::kCall && node->function == BuiltIn::kUpper) {
    node = node->operand(0);
    leaf.upper = true;
  }
  if (!node || node->shape != NodeShape::kVariable) return false;
  const int field = FieldIndexOf(file_, node->variable);
  if (field < 0) return false;
  const ValueClass value_class = node->variable.value_class();
  leaf.is_text = IsTextLike(value_class);
  if (!leaf.is_text && (leaf.upper || !IsIntegerLike(value_class))) return false;
  leaf.field = static_cast<std::size_t>(field);
  return true;
}

// Constants, and variables of other files (a joined file's parent row stays
// put while the file is read for it). Calls could give another value per row.
bool KeptRows::ValueSide(const ExprNode& side, RowCondition& leaf) const {
  if (side.shape != NodeShape::kConstant && side.shape != NodeShape::kVariable) return false;
  if (side.shape == NodeShape::kVariable && BelongsToFile(file_, side.variable)) return false;
  const Value value = EvaluateValue(side);
  if (leaf.is_text) {
    if (value.value_class != ValueClass::kString || value.text.find('\0') != std::string::npos) return false;
    leaf.text = value.text;
    return true;
  }
  if (!IsIntegerLike(value.value_class)) return false;
  leaf.number = value.integer;
  return true;
}

}  // namespace norvane::views
