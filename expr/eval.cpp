/*
 * Computes the value of an expression tree by recursion. The public requests look at a node's
 * value class, call IntegerValue, RealValue or TextValue for it and convert the result; those
 * three in turn send requests to the operands, so conversion happens wherever classes meet.
 * Function calls go out to CallInteger, CallReal and CallText. Texts travel as views that may
 * point into the tree, a variable or the caller's scratch string, so the scratch must outlive the
 * view.
 */
#include "expr/eval.h"

#include <cmath>

#include "expr/convert.h"
#include "expr/error.h"
#include "expr/functions.h"
#include "expr/parser.h"
#include "platform/text_rules.h"

namespace norvane::views {

namespace {

// The variable a kVariable or kSubscript chain designates now (null when a
// subscript is out of range or indexes a non-array).
ValueRef CurrentReference(const ExprNode& node) {
  if (node.shape == NodeShape::kVariable) return node.variable;
  if (node.shape == NodeShape::kSubscript) {
    // Chains resolve from the inside out: each subscript is applied to the reference its base
    // gives.
    const ValueRef base = CurrentReference(*node.operands[0]);
    return base.Element(EvaluateAsInteger(*node.operands[1]));
  }
  return ValueRef();
}

// Tells the two meanings of a subscript apart: an element when the base has dimensions, otherwise
// one character of a text.
bool IsArrayElement(const ExprNode& subscript) {
  return StaticReference(*subscript.operands[0]).dimension_count() > 0;
}

// Characters first..last (1-based, inclusive) of a text, clamped to it.
std::string_view Positions(std::string_view text, std::int64_t first, std::int64_t last) {
  // Of HELLO, 2 to 9 gives ELLO and 4 to 2 gives an empty view. The clamping also keeps substr
  // from throwing on a start beyond the end.
  first = std::max<std::int64_t>(first, 1);
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(text.size()));
  if (first > last) return {};
  return text.substr(first - 1, last - first + 1);
}

// Integers compare exactly and two texts by collation; a mixed pair goes through reals, so the
// text 10 is greater than the integer 9.
int CompareOperands(const ExprNode& a, const ExprNode& b) {
  if (IsIntegerLike(a.value_class) && IsIntegerLike(b.value_class)) {
    const std::int32_t x = EvaluateAsInteger(a), y = EvaluateAsInteger(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsTextLike(a.value_class) && IsTextLike(b.value_class)) {
    // Two buffers, because both views must be alive during the comparison.
    std::string scratch_a, scratch_b;
    const std::string_view x = EvaluateText(a, scratch_a);
    return CompareTexts(x, EvaluateText(b, scratch_b));
  }
  return CompareReals(EvaluateAsReal(a), EvaluateAsReal(b));
}

bool Compare(Operator op, int order) {
  switch (op) {
    case Operator::kEqual: return order == 0;
    case Operator::kNotEqual: return order != 0;
    case Operator::kLess: return order < 0;
    case Operator::kLessEqual: return order <= 0;
    case Operator::kGreater: return order > 0;
    default: return order >= 0;
  }
}

// Value of a node of class logical or integer.
std::int32_t IntegerValue(const ExprNode& node) {
  switch (node.shape) {
    case NodeShape::kConstant:
      return node.integer;
    case NodeShape::kVariable:
    case NodeShape::kSubscript:
      return CurrentReference(node).Integer();
    case NodeShape::kUnary:
      return IsTrue(*node.operands[0]) ? 0 : 1;
    case NodeShape::kBinary: {
      const ExprNode& left = *node.operands[0];
      const ExprNode& right = *node.operands[1];
      if (IsComparison(node.op)) return Compare(node.op, CompareOperands(left, right));
      // Both sides are evaluated before the operator is looked at, so a RANDOM or MEMORY call on
      // the right runs even when the left decides the result.
      const bool a = IsTrue(left);
      const bool b = IsTrue(right);
      switch (node.op) {
        case Operator::kAnd: return a && b;
        case Operator::kOr: return a || b;
        default: return a != b;
      }
    }
    case NodeShape::kCall:
      return CallInteger(node);
    default:
      return 0;
  }
}

// Value of a node of class real.
double RealValue(const ExprNode& node) {
  switch (node.shape) {
    case NodeShape::kConstant:
      return node.real;
    case NodeShape::kVariable:
    case NodeShape::kSubscript:
      return CurrentReference(node).Real();
    case NodeShape::kUnary:
      return -EvaluateAsReal(*node.operands[0]);
    case NodeShape::kBinary: {
      const double a = EvaluateAsReal(*node.operands[0]);
      const double b = EvaluateAsReal(*node.operands[1]);
      switch (node.op) {
        case Operator::kAdd: return a + b;
        case Operator::kSubtract: return a - b;
        case Operator::kMultiply: return a * b;
        // A zero divisor raises no error: IEEE arithmetic gives an infinity or NaN, which
        // RealToInteger maps to an integer limit or 0.
        case Operator::kDivide: return a / b;
        // The result takes the sign of the left operand: -7 modulo 3 is -1.
        case Operator::kModulo: return std::fmod(a, b);
        default: return std::pow(a, b);
      }
    }
    case NodeShape::kCall:
      return CallReal(node);
    default:
      return 0.0;
  }
}

// Text of a node of class string or picture.
std::string_view TextValue(const ExprNode& node, std::string& scratch) {
  switch (node.shape) {
    case NodeShape::kConstant:
      return node.text;
    case NodeShape::kVariable:
      return node.variable.TextView(scratch);
    case NodeShape::kSubscript: {
      if (IsArrayElement(node)) return CurrentReference(node).TextView(scratch);
      const std::int64_t index = EvaluateAsInteger(*node.operands[1]);
      return Positions(EvaluateText(*node.operands[0], scratch), index, index);
    }
    case NodeShape::kSlice: {
      const std::int64_t first = EvaluateAsInteger(*node.operands[1]);
      const std::int64_t last = EvaluateAsInteger(*node.operands[2]);
      return Positions(EvaluateText(*node.operands[0], scratch), first, last);
    }
    case NodeShape::kBinary: {  // concatenation
      std::string left_scratch, right_scratch;
      const std::string_view left = EvaluateText(*node.operands[0], left_scratch);
      const std::string_view right = EvaluateText(*node.operands[1], right_scratch);
      scratch.assign(left);
      // Caps the sum at 65536 characters: after a left text of 65530, only 6 of the right are
      // added. The inner min stops the unsigned subtraction from wrapping when the left text is
      // longer than the cap.
      scratch.append(right.substr(0, kMaxTextLength - std::min(kMaxTextLength, left.size())));
      return scratch;
    }
    case NodeShape::kCall:
      if (node.function == BuiltIn::kSql) return node.text;
      scratch = CallText(node);
      return scratch;
    default:
      return {};
  }
}

}  // namespace

std::string_view EvaluateText(const ExprNode& node, std::string& scratch) {
  // SQL has a logical class, so by class alone it would be read as the integer 0; its text has to
  // be picked out first.
  if (node.shape == NodeShape::kCall && node.function == BuiltIn::kSql) return node.text;
  if (IsTextLike(node.value_class)) return TextValue(node, scratch);
  scratch = EvaluateAsString(node);
  return scratch;
}

std::string EvaluateAsString(const ExprNode& node) {
  if (node.shape == NodeShape::kCall && node.function == BuiltIn::kSql) return node.text;
  if (IsIntegerLike(node.value_class)) return IntegerText(IntegerValue(node));
  if (node.value_class == ValueClass::kReal) return RealText(RealValue(node));
  std::string scratch;
  const std::string_view text = TextValue(node, scratch);
  return text.data() == scratch.data() ? std::move(scratch) : std::string(text);
}

std::int32_t EvaluateAsInteger(const ExprNode& node) {
  if (IsIntegerLike(node.value_class)) return IntegerValue(node);
  if (node.value_class == ValueClass::kReal) return RealToInteger(RealValue(node));
  std::string scratch;
  // Text goes through a real, so 3.9 kg becomes 3.9 and then 3.
  return RealToInteger(TextToReal(TextValue(node, scratch)));
}

double EvaluateAsReal(const ExprNode& node) {
  if (IsIntegerLike(node.value_class)) return IntegerValue(node);
  if (node.value_class == ValueClass::kReal) return RealValue(node);
  std::string scratch;
  return TextToReal(TextValue(node, scratch));
}

bool IsTrue(const ExprNode& node) {
  if (node.shape == NodeShape::kVariable) return !node.variable.IsZeroOrBlank();
  if (IsIntegerLike(node.value_class)) return IntegerValue(node) != 0;
  if (node.value_class == ValueClass::kReal) return !RealsEqual(RealValue(node), 0.0);
  std::string scratch;
  // Only an empty or blank text counts as false, so the text constant 0 is true.
  return !platform::TrimRight(TextValue(node, scratch)).empty();
}

std::string EVALUATE(std::string_view text) {
  // Cleared up front, since evaluation can raise an error too: MEMORY(1) returns the text 0 and
  // leaves error 800 set.
  ClearExprError();
  const ParseResult parsed = ParseExpression(platform::TrimRight(text));
  if (!parsed) {
    RaiseExprError(kInvalidExpressionError);
    return {};
  }
  return EvaluateAsString(*parsed.tree);
}

}  // namespace norvane::views
