/*
 * Turns expression results and variables into typed values, compares them, and packs them into
 * bytes and back. The value class decides which of integer, real and text is in use, and
 * evaluation, assignment and encoding branch on it in the same way. Comparisons work on
 * ValueViews, which borrow their text from a Value, a variable or an encoded row, so the owner of
 * the text must outlive the view.
 */
#include "views/view_value.h"

#include <cstring>

#include "expr/convert.h"
#include "expr/eval.h"
#include "text/locale.h"
#include "text/big_endian.h"

namespace norvane::views {

std::string Value::AsText() const {
  if (IsIntegerLike(value_class)) return IntegerText(integer);
  if (value_class == ValueClass::kReal) return RealText(real);
  return text;
}

Value EvaluateValue(const ExprNode& node) {
  Value value;
  value.value_class = node.value_class;
  if (IsIntegerLike(node.value_class))
    value.integer = EvaluateAsInteger(node);
  else if (node.value_class == ValueClass::kReal)
    value.real = EvaluateAsReal(node);
  else
    value.text = EvaluateAsString(node);
  return value;
}

ValueView ReadValueView(const ValueRef& variable, std::string& scratch) {
  ValueView value;
  value.value_class = variable.value_class();
  if (IsIntegerLike(value.value_class))
    value.integer = variable.Integer();
  else if (value.value_class == ValueClass::kReal)
    value.real = variable.Real();
  else
    value.text = variable.TextView(scratch);
  return value;
}

Value ReadValue(const ValueRef& variable) {
  std::string scratch;
  const ValueView value = ReadValueView(variable, scratch);
  // The text may lie in scratch, so it is copied before scratch goes.
  return Value{value.value_class, value.integer, value.real, std::string(value.text)};
}

void AssignValue(const ValueRef& variable, const Value& value) {
  if (IsIntegerLike(value.value_class))
    variable.Assign(value.integer);
  else if (value.value_class == ValueClass::kReal)
    variable.Assign(value.real);
  else
    variable.Assign(std::string_view(value.text));
}

namespace {

double RealOf(const ValueView& value) {
  if (IsIntegerLike(value.value_class)) return value.integer;
  if (value.value_class == ValueClass::kReal) return value.real;
  return TextToReal(value.text);
}

}  // namespace

ValueView ViewOf(const Value& value) {
  return ValueView{value.value_class, value.integer, value.real, value.text};
}

int CompareValue(const ValueView& a, const ValueView& b) {
  // Compared rather than subtracted, as the difference of two 32-bit integers can overflow.
  if (IsIntegerLike(a.value_class) && IsIntegerLike(b.value_class))
    return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  if (IsTextLike(a.value_class) && IsTextLike(b.value_class)) return CompareTexts(a.text, b.text);
  // Reached by two reals and by mixed classes: integer 5 against real 5.5 is compared as 5.0 and
  // 5.5.
  return CompareReals(RealOf(a), RealOf(b));
}

int CompareValue(const Value& a, const Value& b) { return CompareValue(ViewOf(a), ViewOf(b)); }

int CompareValue(const ValueView& a, const ValueView& b, bool fold_case) {
  // Folding applies only when both are texts; a text against a number takes the usual path.
  if (fold_case && IsTextLike(a.value_class) && IsTextLike(b.value_class))
    return CompareTexts(ToLower(a.text), ToLower(b.text));
  return CompareValue(a, b);
}

int CompareValue(const Value& a, const Value& b, bool fold_case) {
  return CompareValue(ViewOf(a), ViewOf(b), fold_case);
}

void EncodeValue(std::string& out, const Value& value) {
  // The class byte comes first because the reader needs it to know the layout: an integer takes 1
  // + 4 bytes, a real 1 + 8, the text AB 1 + 4 + 2. The bytes do not sort as the values do, so
  // rows must be decoded to be compared.
  out.push_back(static_cast<char>(value.value_class));
  if (IsIntegerLike(value.value_class)) {
    AppendU32(out, static_cast<std::uint32_t>(value.integer));
  } else if (value.value_class == ValueClass::kReal) {
    std::uint64_t bits;
    std::memcpy(&bits, &value.real, sizeof bits);
    AppendU64(out, bits);
  } else {
    AppendU32(out, static_cast<std::uint32_t>(value.text.size()));
    out += value.text;
  }
}

ValueView ReadEncodedValue(std::string_view bytes, std::size_t& offset) {
  ValueView value;
  value.value_class = static_cast<ValueClass>(bytes[offset++]);
  if (IsIntegerLike(value.value_class)) {
    // The cast back to signed restores negatives: -1 is stored as 0xFFFFFFFF.
    value.integer = static_cast<std::int32_t>(ReadU32(bytes.substr(offset)));
    offset += 4;
  } else if (value.value_class == ValueClass::kReal) {
    const std::uint64_t bits = ReadU64(bytes.substr(offset));
    std::memcpy(&value.real, &bits, sizeof bits);
    offset += 8;
  } else {
    const std::uint32_t length = ReadU32(bytes.substr(offset));
    value.text = bytes.substr(offset + 4, length);
    offset += 4 + length;
  }
  return value;
}

}  // namespace norvane::views
