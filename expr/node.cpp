/*
 * Builds, copies and walks expression trees. The Make functions give a node its shape and value
 * class and attach children through Adopt, which keeps height right as the tree grows from the
 * leaves up. A child must be complete before it is adopted, because growth below it does not
 * update its ancestors' height.
 */
#include "expr/node.h"

#include <algorithm>

namespace norvane::views {

namespace {

ExprTree NewNode(NodeShape shape, ValueClass value_class) {
  auto node = std::make_unique<ExprNode>();
  node->shape = shape;
  node->value_class = value_class;
  return node;
}

void Adopt(ExprNode& parent, ExprTree child) {
  // A null child is an omitted argument: it keeps its slot but adds no height. A binary node over
  // a leaf and a negated leaf gets max(1 + 1, 2 + 1) = 3.
  if (child) parent.height = std::max(parent.height, child->height + 1);
  parent.operands.push_back(std::move(child));
}

ValueClass BinaryClass(Operator op) {
  switch (op) {
    case Operator::kConcat:
      return ValueClass::kString;
    case Operator::kAdd:
    case Operator::kSubtract:
    case Operator::kMultiply:
    case Operator::kDivide:
    case Operator::kModulo:
    case Operator::kPower:
      return ValueClass::kReal;
    default:
      return ValueClass::kLogical;
  }
}

}  // namespace

ExprTree MakeIntegerConstant(std::int32_t value, ValueClass value_class) {
  ExprTree node = NewNode(NodeShape::kConstant, value_class);
  node->integer = value;
  return node;
}

ExprTree MakeRealConstant(double value) {
  ExprTree node = NewNode(NodeShape::kConstant, ValueClass::kReal);
  node->real = value;
  return node;
}

ExprTree MakeTextConstant(std::string text, ValueClass value_class) {
  ExprTree node = NewNode(NodeShape::kConstant, value_class);
  node->text = std::move(text);
  return node;
}

ExprTree MakeVariable(const ValueRef& variable, std::string name) {
  ExprTree node = NewNode(NodeShape::kVariable, variable.value_class());
  node->variable = variable;
  node->text = std::move(name);
  return node;
}

ExprTree MakeUnary(Operator op, ExprTree operand) {
  ExprTree node = NewNode(NodeShape::kUnary,
                          op == Operator::kNot ? ValueClass::kLogical : ValueClass::kReal);
  node->op = op;
  Adopt(*node, std::move(operand));
  return node;
}

ExprTree MakeBinary(Operator op, ExprTree left, ExprTree right) {
  ExprTree node = NewNode(NodeShape::kBinary, BinaryClass(op));
  node->op = op;
  Adopt(*node, std::move(left));
  Adopt(*node, std::move(right));
  return node;
}

ExprTree MakeSubscript(ExprTree base, ExprTree index) {
  // Must come before base is moved into the node. The index plays no part: element 1 stands for
  // any element when the class is looked up, and a null element gives kString.
  const ValueRef element = StaticReference(*base).Element(1);
  ExprTree node = NewNode(NodeShape::kSubscript,
                          element.is_null() ? ValueClass::kString : element.value_class());
  Adopt(*node, std::move(base));
  Adopt(*node, std::move(index));
  return node;
}

ExprTree MakeSlice(ExprTree base, ExprTree first, ExprTree last) {
  ExprTree node = NewNode(NodeShape::kSlice, ValueClass::kString);
  Adopt(*node, std::move(base));
  Adopt(*node, std::move(first));
  Adopt(*node, std::move(last));
  return node;
}

ExprTree MakeCall(BuiltIn function, std::vector<ExprTree> arguments) {
  const BuiltInInfo& info = BuiltInInfoOf(function);
  ExprTree node = NewNode(NodeShape::kCall, info.result);
  node->function = function;
  node->text = std::string(info.name);
  // Padding keeps argument positions fixed: with a maximum of 3 and one argument, operands holds
  // it and two nulls. Surplus arguments would be kept, so the parser refuses them beforehand.
  arguments.resize(std::max<std::size_t>(arguments.size(), info.max_arguments));
  for (ExprTree& argument : arguments) Adopt(*node, std::move(argument));
  return node;
}

ExprTree MakeSqlCall(std::string raw_text) {
  ExprTree node = MakeCall(BuiltIn::kSql, {});
  // Replaces the function name that MakeCall put in text.
  node->text = std::move(raw_text);
  return node;
}

ExprTree CloneTree(const ExprNode& node) {
  auto copy = std::make_unique<ExprNode>();
  copy->shape = node.shape;
  copy->value_class = node.value_class;
  copy->level = node.level;
  copy->height = node.height;
  copy->integer = node.integer;
  copy->real = node.real;
  copy->text = node.text;
  copy->variable = node.variable;
  copy->op = node.op;
  copy->function = node.function;
  for (const ExprTree& child : node.operands) {
    // Null slots are copied as null to keep argument positions. Adopt is not needed, as height was
    // copied from the source.
    copy->operands.push_back(child ? CloneTree(*child) : nullptr);
  }
  return copy;
}

void VisitVariables(const ExprNode& tree, const std::function<void(const ExprNode&)>& visit) {
  if (tree.shape == NodeShape::kVariable) visit(tree);
  for (const ExprTree& operand : tree.operands) {
    if (operand) VisitVariables(*operand, visit);
  }
}

ValueRef StaticReference(const ExprNode& node) {
  if (node.shape == NodeShape::kVariable) return node.variable;
  // Each subscript takes one dimension off the reference below it, so A[2,3] resolves A and then
  // applies Element(1) twice.
  if (node.shape == NodeShape::kSubscript) return StaticReference(*node.operands[0]).Element(1);
  return ValueRef();
}

// Relies on the comparisons standing together in Operator; an operator inserted between them would
// count as a comparison too.
bool IsComparison(Operator op) { return op >= Operator::kEqual && op <= Operator::kGreaterEqual; }

}  // namespace norvane::views
