#pragma once
// Expression trees. A parsed expression is a tree of ExprNode; every node
// carries its value class, its partial-evaluation level and one shape. Nodes
// own their children. The view engine and the store read trees (to find the
// variables a condition uses, to split conjunctions) and build nodes of their
// own with the Make functions below.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "expr/builtins.h"
#include "expr/types.h"
#include "expr/value_ref.h"

namespace norvane::views {

enum class NodeShape : std::uint8_t {
  kConstant,   // integer, real, string or picture text
  kVariable,   // a bound variable
  kUnary,      // kNegate or kNot, operands[0]
  kBinary,     // operands[0] op operands[1]
  kSubscript,  // operands[0] (variable or subscript) indexed by operands[1]
  kSlice,      // operands[0] from position operands[1] to operands[2]
  kCall,       // built-in function; operands has one slot per possible
               // argument, null where the argument was left out
};

enum class Operator : std::uint8_t {
  kNegate, kNot,                                  // unary
  kOr, kXor, kAnd,                                // logical
  kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual,
  kConcat,                                        // string
  kAdd, kSubtract, kMultiply, kDivide, kModulo, kPower,  // real
};

struct ExprNode;
using ExprTree = std::unique_ptr<ExprNode>;

struct ExprNode {
  NodeShape shape = NodeShape::kConstant;
  ValueClass value_class = ValueClass::kInteger;
  // The partial-evaluation level (see expr_partial.h); 0 until computed.
  int level = 0;
  // Nodes on the longest path from here down; the parser bounds it so that
  // every walk over a tree has bounded recursion.
  int height = 1;

  std::int32_t integer = 0;  // integer or logical constant
  double real = 0.0;         // real constant
  std::string text;          // string or picture constant; the name of a variable or function
  ValueRef variable;         // kVariable
  Operator op = Operator::kAdd;     // kUnary, kBinary
  BuiltIn function = BuiltIn::kAbs;  // kCall
  std::vector<ExprTree> operands;

  const ExprNode* operand(std::size_t i) const {
    return i < operands.size() ? operands[i].get() : nullptr;
  }
};

ExprTree MakeIntegerConstant(std::int32_t value, ValueClass value_class = ValueClass::kInteger);
ExprTree MakeRealConstant(double value);
ExprTree MakeTextConstant(std::string text, ValueClass value_class = ValueClass::kString);
ExprTree MakeVariable(const ValueRef& variable, std::string name);
ExprTree MakeUnary(Operator op, ExprTree operand);
ExprTree MakeBinary(Operator op, ExprTree left, ExprTree right);
ExprTree MakeSubscript(ExprTree base, ExprTree index);
ExprTree MakeSlice(ExprTree base, ExprTree first, ExprTree last);
// `arguments` may be shorter than the function's maximum; the missing slots stay empty.
ExprTree MakeCall(BuiltIn function, std::vector<ExprTree> arguments);
// The raw-text SQL call: its text is kept in `text`.
ExprTree MakeSqlCall(std::string raw_text);

ExprTree CloneTree(const ExprNode& node);

// Calls `visit` for every variable node of the tree, left to right.
void VisitVariables(const ExprNode& tree, const std::function<void(const ExprNode&)>& visit);

// The variable a kVariable or kSubscript chain starts from, with the
// dimensions the subscripts consume removed (null when not known statically).
ValueRef StaticReference(const ExprNode& node);

bool IsComparison(Operator op);

}  // namespace norvane::views
