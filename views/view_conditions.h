#pragma once
// What the view engine reads from filter conditions: the conjuncts of a
// filter, the variables a condition uses, the rewrite of prefix tests into
// ranges, and the comparisons that a file can serve with a key range.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/node.h"

namespace norvane::views {

using OwnsVariable = std::function<bool(const ValueRef&)>;

// The operands of the top-level ANDs of a condition, in order.
std::vector<ExprTree> SplitConjuncts(ExprTree condition);
// Every variable the condition names.
void CollectVariables(const ExprNode& condition, std::vector<ValueRef>& variables);
bool UsesVariable(const ExprNode& condition, const OwnsVariable& owns);
// True when every condition is true for the current values.
bool AllTrue(const std::vector<ExprTree>& conditions);

// The text with its last character raised to the next character in the
// collating order, trailing characters that are already the highest dropped
// first; nothing when no character can be raised.
std::optional<std::string> SuccessorText(std::string_view text);

// Rewrites every SUB(field, 1, n) = 'text' whose field the view owns, with
// constant 1 and n and a text of exactly n characters, into
// (field >= 'text') AND (field < successor).
void RewritePrefixTests(ExprTree& condition, const OwnsVariable& owned_by_view);

// A comparison of a field of one file with an expression that does not
// depend on that file, written as "field op bound".
struct FieldComparison {
  ValueRef field;
  bool cased = false;        // the field is wrapped in UPPER or LOWER
  Operator op = Operator::kEqual;
  const ExprNode* bound = nullptr;
};

// One condition's offer of a key range: a single comparison, or the two
// bounds of a range (field >= low AND field < high) on one field.
struct RangeCandidate {
  FieldComparison first;
  std::optional<FieldComparison> second;
  // The two bounds enclose exactly the texts that begin with the low text
  // (high is its successor): a case-insensitive key covers them too.
  bool prefix = false;
};

// The range a condition offers on the fields `in_file` owns; nothing for
// conditions that give none (OR, XOR, <>, calls...). NOT is looked through.
std::optional<RangeCandidate> FindRangeCandidate(const ExprNode& condition,
                                                 const OwnsVariable& in_file);

}  // namespace norvane::views
