/*
 * Turns filter conditions into key ranges. A filter is split at its top-level ANDs, prefix tests
 * on a field become a lower and an upper bound, and FindRangeCandidate reads from one condition
 * the comparison or pair of bounds it offers. Rewriting has to follow splitting for a prefix to
 * stay whole: splitting afterwards would part the two bounds at their AND, and the pair could no
 * longer be recognised.
 */
#include "views/view_conditions.h"

#include "expr/eval.h"
#include "text/locale.h"

namespace norvane::views {
namespace {

bool IsBinary(const ExprNode& node, Operator op) {
  return node.shape == NodeShape::kBinary && node.op == op;
}

bool IsIntegerConstant(const ExprNode* node, std::int32_t value) {
  return node && node->shape == NodeShape::kConstant && IsIntegerLike(node->value_class) &&
         node->integer == value;
}

bool IsIntegerConstant(const ExprNode* node) {
  return node && node->shape == NodeShape::kConstant && IsIntegerLike(node->value_class);
}

bool IsTextConstant(const ExprNode& node) {
  return node.shape == NodeShape::kConstant && node.value_class == ValueClass::kString;
}

// The character with the next higher collating weight, or -1.
int NextCharacter(unsigned char c) {
  const int weight = CollatingWeight(c);
  int best = -1;
  for (int candidate = 0; candidate < 256; ++candidate) {
    const int candidate_weight = CollatingWeight(static_cast<unsigned char>(candidate));
    // Characters of equal weight are passed over, so the result sorts strictly after c. Among
    // several sharing the next weight, the lowest code wins.
    if (candidate_weight <= weight) continue;
    if (best < 0 || candidate_weight < CollatingWeight(static_cast<unsigned char>(best)))
      best = candidate;
  }
  return best;
}

// SUB(field, 1, n) = 'text' as a range, or null when it is not such a test.
ExprTree PrefixRange(const ExprNode& node, const OwnsVariable& owned_by_view) {
  if (!IsBinary(node, Operator::kEqual)) return nullptr;
  for (std::size_t side = 0; side < 2; ++side) {
    const ExprNode& call = *node.operands[side];
    const ExprNode& text = *node.operands[1 - side];
    if (call.shape != NodeShape::kCall || call.function != BuiltIn::kSub) continue;
    const ExprNode* field = call.operand(0);
    if (!field || field->shape != NodeShape::kVariable || !owned_by_view(field->variable)) continue;
    if (!IsIntegerConstant(call.operand(1), 1) || !IsIntegerConstant(call.operand(2))) continue;
    // The length must match n: SUB(F, 1, 3) = 'AB' takes three characters of the field, so it is
    // not a plain test for the prefix 'AB'.
    if (!IsTextConstant(text) ||
        static_cast<std::int64_t>(text.text.size()) != call.operand(2)->integer)
      continue;
    const std::optional<std::string> successor = SuccessorText(text.text);
    // Without a successor there is no upper bound to write, so the test stays as it is. An empty
    // text with n = 0 ends here too.
    if (!successor) return nullptr;
    // Each bound gets its own copy of the field, because the caller replaces the old tree. If C
    // follows B in the collating order, 'AB' gives field >= 'AB' AND field < 'AC'.
    ExprTree low =
        MakeBinary(Operator::kGreaterEqual, CloneTree(*field), MakeTextConstant(text.text));
    ExprTree high = MakeBinary(Operator::kLess, CloneTree(*field), MakeTextConstant(*successor));
    return MakeBinary(Operator::kAnd, std::move(low), std::move(high));
  }
  return nullptr;
}

Operator Mirrored(Operator op) {
  switch (op) {
    case Operator::kLess: return Operator::kGreater;
    case Operator::kLessEqual: return Operator::kGreaterEqual;
    case Operator::kGreater: return Operator::kLess;
    case Operator::kGreaterEqual: return Operator::kLessEqual;
    default: return op;
  }
}

Operator Negated(Operator op) {
  switch (op) {
    case Operator::kEqual: return Operator::kNotEqual;
    case Operator::kNotEqual: return Operator::kEqual;
    case Operator::kLess: return Operator::kGreaterEqual;
    case Operator::kLessEqual: return Operator::kGreater;
    case Operator::kGreater: return Operator::kLessEqual;
    default: return Operator::kLess;  // kGreaterEqual
  }
}

// The field of the file that a comparison side names, possibly under UPPER or LOWER.
const ExprNode* FieldSide(const ExprNode& side, bool& cased, const OwnsVariable& in_file) {
  const ExprNode* node = &side;
  cased = false;
  // Only one UPPER or LOWER is looked through, and which of the two it was is not recorded. A
  // nested call gives no field.
  if (node->shape == NodeShape::kCall &&
      (node->function == BuiltIn::kUpper || node->function == BuiltIn::kLower)) {
    node = node->operand(0);
    cased = true;
  }
  if (!node || node->shape != NodeShape::kVariable || !in_file(node->variable)) return nullptr;
  return node;
}

std::optional<FieldComparison> FindComparison(const ExprNode& node, bool negated,
                                              const OwnsVariable& in_file) {
  if (node.shape == NodeShape::kUnary && node.op == Operator::kNot)
    return FindComparison(*node.operands[0], !negated, in_file);
  if (node.shape != NodeShape::kBinary || !IsComparison(node.op)) return std::nullopt;
  for (std::size_t side = 0; side < 2; ++side) {
    FieldComparison comparison;
    const ExprNode* field = FieldSide(*node.operands[side], comparison.cased, in_file);
    const ExprNode& bound = *node.operands[1 - side];
    // A comparison between two fields of the same file fails here on both sides and so offers
    // nothing.
    if (!field || UsesVariable(bound, in_file)) continue;
    comparison.field = field->variable;
    comparison.op = side == 0 ? node.op : Mirrored(node.op);
    // For NOT (5 < F), mirroring first gives F > 5 and negating then gives F <= 5. A double NOT
    // cancels out through the flag.
    if (negated) comparison.op = Negated(comparison.op);
    // The bound points into the condition's tree, so that tree must outlive the comparison and
    // stay unchanged.
    comparison.bound = &bound;
    // Tested after negation, so NOT (F <> 5) still serves as F = 5, while NOT (F = 5) gives
    // nothing.
    if (comparison.op == Operator::kNotEqual) return std::nullopt;
    return comparison;
  }
  return std::nullopt;
}

bool SameVariable(const ValueRef& a, const ValueRef& b) {
  return a.address() == b.address() && a.type() == b.type();
}

}  // namespace

// Nested ANDs are flattened from left to right: (a AND b) AND (c OR d) gives a, b and c OR d. A
// null condition gives an empty list, so no element is null.
std::vector<ExprTree> SplitConjuncts(ExprTree condition) {
  std::vector<ExprTree> conjuncts;
  if (!condition) return conjuncts;
  if (IsBinary(*condition, Operator::kAnd)) {
    for (ExprTree& operand : condition->operands) {
      for (ExprTree& part : SplitConjuncts(std::move(operand)))
        conjuncts.push_back(std::move(part));
    }
  } else {
    conjuncts.push_back(std::move(condition));
  }
  return conjuncts;
}

// A variable named twice is listed twice.
void CollectVariables(const ExprNode& condition, std::vector<ValueRef>& variables) {
  if (condition.shape == NodeShape::kVariable) variables.push_back(condition.variable);
  for (const ExprTree& operand : condition.operands)
    if (operand) CollectVariables(*operand, variables);
}

bool UsesVariable(const ExprNode& condition, const OwnsVariable& owns) {
  if (condition.shape == NodeShape::kVariable && owns(condition.variable)) return true;
  for (const ExprTree& operand : condition.operands)
    if (operand && UsesVariable(*operand, owns)) return true;
  return false;
}

// An empty list counts as true. The elements must not be null.
bool AllTrue(const std::vector<ExprTree>& conditions) {
  for (const ExprTree& condition : conditions)
    if (!IsTrue(*condition)) return false;
  return true;
}

std::optional<std::string> SuccessorText(std::string_view text) {
  std::string successor(text);
  while (!successor.empty()) {
    // If Z had the highest weight and B followed A, 'AZ' would lose its Z and become 'B', an
    // exclusive upper bound for texts beginning with 'AZ'.
    const int next = NextCharacter(static_cast<unsigned char>(successor.back()));
    if (next >= 0) {
      successor.back() = static_cast<char>(next);
      return successor;
    }
    successor.pop_back();
  }
  return std::nullopt;
}

void RewritePrefixTests(ExprTree& condition, const OwnsVariable& owned_by_view) {
  if (!condition) return;
  if (ExprTree range = PrefixRange(*condition, owned_by_view)) {
    condition = std::move(range);
    return;
  }
  for (ExprTree& operand : condition->operands) RewritePrefixTests(operand, owned_by_view);
}

std::optional<RangeCandidate> FindRangeCandidate(const ExprNode& condition,
                                                 const OwnsVariable& in_file) {
  if (IsBinary(condition, Operator::kAnd)) {
    auto low = FindComparison(*condition.operands[0], false, in_file);
    auto high = FindComparison(*condition.operands[1], false, in_file);
    // Both halves must compare the same bare field. One under UPPER or LOWER rules the pair out,
    // though a single comparison may be cased.
    if (!low || !high || !SameVariable(low->field, high->field) || low->cased || high->cased)
      return std::nullopt;
    RangeCandidate candidate{*low, *high, false};
    if (low->op == Operator::kGreaterEqual && high->op == Operator::kLess &&
        IsTextConstant(*low->bound) && IsTextConstant(*high->bound)) {
      // The successor is worked out again from the low text, so a range written by hand counts as
      // a prefix just like one from RewritePrefixTests.
      const std::optional<std::string> successor = SuccessorText(low->bound->text);
      candidate.prefix = successor && *successor == high->bound->text;
    }
    return candidate;
  }
  auto comparison = FindComparison(condition, false, in_file);
  if (!comparison) return std::nullopt;
  return RangeCandidate{*comparison, std::nullopt, false};
}

}  // namespace norvane::views
