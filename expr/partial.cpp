/*
 * Decides a filter as far as the known values allow and folds the known parts into constants.
 * AnalyseFilter sets the levels bottom-up, simplifies the tree in place at level 0 and decides
 * what is left; the other two steps read the stored levels, so these must be set first. With x at
 * level 0 and y at level 1, `x = 1 AND y > 5` shrinks to `y > 5` when x is 1 and to the constant 0
 * otherwise.
 */
#include "expr/partial.h"

#include <algorithm>
#include <limits>

#include "expr/eval.h"

namespace norvane::views {

namespace {

// The largest int wins every maximum, so an SQL call passes it up to the nodes above it.
constexpr int kNeverKnown = std::numeric_limits<int>::max();

bool IsSql(const ExprNode& node) {
  return node.shape == NodeShape::kCall && node.function == BuiltIn::kSql;
}

bool IsLogicalOperator(const ExprNode& node, Operator op) {
  return node.shape == NodeShape::kBinary && node.op == op;
}

// The level of a node from the levels of its operands.
int LevelFromOperands(const ExprNode& node) {
  if (IsSql(node)) return kNeverKnown;
  int level = 0;
  for (const ExprTree& operand : node.operands) {
    if (operand) level = std::max(level, operand->level);
  }
  return level;
}

Decision FromTruth(bool truth) { return truth ? Decision::kTrue : Decision::kFalse; }

// Evaluates the node, so the variables below it must already have their values. Integer-like and
// text constants keep the node's value class.
ExprTree ConstantOfValue(const ExprNode& node) {
  if (IsIntegerLike(node.value_class)) return MakeIntegerConstant(EvaluateAsInteger(node), node.value_class);
  if (node.value_class == ValueClass::kReal) return MakeRealConstant(EvaluateAsReal(node));
  return MakeTextConstant(EvaluateAsString(node), node.value_class);
}

// An AND or OR node with one side decided at `level`: the node that can
// stand for it, or null when it must stay.
ExprTree ShortenConnective(ExprNode& node, int level) {
  const bool is_and = node.op == Operator::kAnd;
  for (std::size_t side = 0; side < 2; ++side) {
    const Decision decided = DecideAtLevel(*node.operands[side], level);
    if (decided == Decision::kUnknown) continue;
    // False settles AND and true settles OR. The opposite truth is neutral and leaves the result
    // to the other side.
    const bool settles = (decided == Decision::kTrue) != is_and;
    if (settles) return MakeIntegerConstant(is_and ? 0 : 1, ValueClass::kLogical);
    ExprTree& other = node.operands[1 - side];
    // Only a side of class kLogical may take the node's place; with another class the node stays.
    if (other->value_class == ValueClass::kLogical) return std::move(other);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

void ComputeLevels(ExprNode& tree, const LevelFunction& level_of) {
  for (ExprTree& operand : tree.operands) {
    if (operand) ComputeLevels(*operand, level_of);
  }
  tree.level = tree.shape == NodeShape::kVariable ? level_of(tree.variable) : LevelFromOperands(tree);
}

Decision DecideAtLevel(const ExprNode& tree, int level) {
  if (tree.shape == NodeShape::kUnary && tree.op == Operator::kNot) {
    const Decision inner = DecideAtLevel(*tree.operands[0], level);
    if (inner == Decision::kUnknown) return inner;
    return inner == Decision::kTrue ? Decision::kFalse : Decision::kTrue;
  }
  if (IsLogicalOperator(tree, Operator::kAnd) || IsLogicalOperator(tree, Operator::kOr)) {
    const Decision left = DecideAtLevel(*tree.operands[0], level);
    const Decision right = DecideAtLevel(*tree.operands[1], level);
    // An undecided side does not matter once the other settles the node: false AND unknown is
    // false, but true AND unknown stays unknown.
    const Decision settling = tree.op == Operator::kAnd ? Decision::kFalse : Decision::kTrue;
    if (left == settling || right == settling) return settling;
    if (left == Decision::kUnknown || right == Decision::kUnknown) return Decision::kUnknown;
    return tree.op == Operator::kAnd ? Decision::kTrue : Decision::kFalse;
  }
  if (IsSql(tree) || tree.level > level) return Decision::kUnknown;
  return FromTruth(IsTrue(tree));
}

void SimplifyAtLevel(ExprTree& tree, int level) {
  for (ExprTree& operand : tree->operands) {
    if (operand) SimplifyAtLevel(operand, level);
  }
  // Operands may just have been replaced, so the level is derived again; a variable keeps the one
  // from level_of.
  if (tree->shape != NodeShape::kVariable) tree->level = LevelFromOperands(*tree);
  if (tree->level <= level) {
    if (tree->shape != NodeShape::kConstant) tree = ConstantOfValue(*tree);
    return;
  }
  if (IsLogicalOperator(*tree, Operator::kAnd) || IsLogicalOperator(*tree, Operator::kOr)) {
    if (ExprTree replacement = ShortenConnective(*tree, level)) tree = std::move(replacement);
  }
}

Decision AnalyseFilter(ExprTree& tree, const LevelFunction& level_of) {
  ComputeLevels(*tree, level_of);
  SimplifyAtLevel(tree, 0);
  return DecideAtLevel(*tree, 0);
}

}  // namespace norvane::views
