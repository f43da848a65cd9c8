#pragma once
// A value of an ORDER term or a range bound, compared with the runtime's
// typed comparison: integers numerically, texts blank-padded by collating
// weight, anything mixed as reals. Values can be written into a byte string
// and read back (rows of the sort store carry them).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/node.h"
#include "expr/value_ref.h"

namespace norvane::views {

struct Value {
  ValueClass value_class = ValueClass::kInteger;
  std::int32_t integer = 0;  // logical and integer
  double real = 0.0;
  std::string text;          // picture and string

  std::string AsText() const;
};

// A value whose text stays where it lies (in a Value, in an encoded row):
// sort comparisons read rows in place without copying their texts.
struct ValueView {
  ValueClass value_class = ValueClass::kInteger;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string_view text;
};

ValueView ViewOf(const Value& value);

Value EvaluateValue(const ExprNode& node);
Value ReadValue(const ValueRef& variable);
// The variable's value with its text left where the variable holds it (a
// text the variable must format goes into `scratch`).
ValueView ReadValueView(const ValueRef& variable, std::string& scratch);
// Assigns the value to the variable with the runtime's conversions.
void AssignValue(const ValueRef& variable, const Value& value);

int CompareValue(const ValueView& a, const ValueView& b);
int CompareValue(const Value& a, const Value& b);
// The same, with texts compared as a case-insensitive key orders them
// (folded to lower case) when `fold_case` is set.
int CompareValue(const ValueView& a, const ValueView& b, bool fold_case);
int CompareValue(const Value& a, const Value& b, bool fold_case);

void EncodeValue(std::string& out, const Value& value);
// The value written by EncodeValue at `offset`, its text left in `bytes`;
// moves the offset past it.
ValueView ReadEncodedValue(std::string_view bytes, std::size_t& offset);

}  // namespace norvane::views
