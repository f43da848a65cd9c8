/*
 * Reads and writes a variable through its type code, converting between text, 32-bit integers and
 * doubles. Integer loads the small integer types directly and sends the rest through Real, which
 * parses texts; TextView formats what is not already text. The three Assign overloads hand a value
 * on to one another until one of them handles the storage type. An array is treated as text, and a
 * null reference drops assignments. AssignFrom and CompareValues pick the conversion from
 * value_class, so a new type code has to be placed there first.
 */
#include "expr/value_ref.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "drivers/field_values.h"
#include "expr/convert.h"
#include "platform/text_rules.h"
#include "text/dates.h"

namespace norvane::views {

static_assert(std::endian::native == std::endian::little,
              "record storage is little-endian and read in place");

namespace {

// Types whose value is exactly their bytes: copying between two of the same
// type and size is the conversion.
bool IsPlainBytes(VarType type) {
  switch (type) {
    case VarType::kByte: case VarType::kShort: case VarType::kUShort: case VarType::kLong:
    case VarType::kULong: case VarType::kString: case VarType::kGroup:
      return true;
    default:
      return false;
  }
}

// Record fields may lie at odd offsets, where a direct typed access would be undefined; memcpy has
// no alignment requirement. Store does the same for writing.
template <typename T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

template <typename T>
void Store(void* address, T value) {
  std::memcpy(address, &value, sizeof value);
}

// The cast relies on VarType using the same numbers as the record field types, so the two
// enumerations must stay in step.
drivers::FieldType FieldTypeOf(VarType type) { return static_cast<drivers::FieldType>(type); }

// The text of a packed decimal as an expression shows it: fraction zeros and
// a bare point dropped ("-12.5"), every other digit kept.
std::string DecimalText(const void* address, std::size_t size, int decimals) {
  std::string text = drivers::PackedDecimalText(static_cast<const char*>(address), size, decimals);
  // Without a point the final zeros belong to the number: "100" must stay "100", while "12.500"
  // becomes "12.5" and "12.000" becomes "12".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

ValueRef::ValueRef(VarType type, void* address, std::size_t size, int decimals)
    : type_(address == nullptr ? VarType::kNone : type),
      decimals_(static_cast<std::uint8_t>(std::clamp(decimals, 0, 255))),
      address_(address),
      size_(size) {
  // Later code computes size_ - 1 for a PSTRING and size_ * 2 - 1 for a decimal; both would wrap
  // round for size 0, so such a reference becomes null.
  if ((type_ == VarType::kPString || IsDecimal()) && size_ == 0) type_ = VarType::kNone;
  // The scale cannot exceed the digits that fit: 3 bytes hold 5 digits, so a scale of 8 is cut to
  // 5.
  if (IsDecimal()) decimals_ = static_cast<std::uint8_t>(std::min<std::size_t>(decimals_, size_ * 2 - 1));
}

bool ValueRef::IsDecimal() const {
  return type_ == VarType::kDecimal || type_ == VarType::kPDecimal;
}

ValueRef ValueRef::Of(std::int32_t& variable) {
  return ValueRef(VarType::kLong, &variable, sizeof variable);
}
ValueRef ValueRef::Of(double& variable) {
  return ValueRef(VarType::kReal, &variable, sizeof variable);
}
ValueRef ValueRef::Of(std::string& variable) { return ValueRef(VarType::kText, &variable, 0); }

// One bad dimension, or more than kMaxDimensions of them, makes the whole result null. An empty
// list gives a plain variable again.
ValueRef ValueRef::WithDimensions(std::initializer_list<int> dimensions) const {
  ValueRef result = *this;
  result.dimension_count_ = 0;
  for (int dimension : dimensions) {
    if (result.dimension_count_ == kMaxDimensions || dimension < 1) return ValueRef();
    result.dimensions_[result.dimension_count_++] = dimension;
  }
  return result;
}

std::size_t ValueRef::storage_size() const {
  std::size_t total = size_;
  for (int i = 0; i < dimension_count_; ++i) total *= static_cast<std::size_t>(dimensions_[i]);
  return total;
}

ValueClass ValueRef::value_class() const {
  if (dimension_count_ > 0) return ValueClass::kString;  // a whole array reads as its bytes
  switch (type_) {
    case VarType::kByte:
    case VarType::kShort:
    case VarType::kUShort:
    case VarType::kDate:
    case VarType::kTime:
    case VarType::kLong:
      return ValueClass::kInteger;
    // Unsigned 32-bit values above 2147483647 do not fit the signed integer class, so they are
    // seen as reals.
    case VarType::kULong:
    case VarType::kSReal:
    case VarType::kReal:
    case VarType::kDecimal:
    case VarType::kPDecimal:
    case VarType::kBFloat4:
    case VarType::kBFloat8:
      return ValueClass::kReal;
    default:
      return ValueClass::kString;
  }
}

// The outermost dimension is dropped first, so storage_size() then gives the distance between
// neighbours. For 20-byte strings with dimensions 3 and 4, Element(2) has the single dimension 4
// and lies 1 * 80 bytes further on.
ValueRef ValueRef::Element(std::int64_t index) const {
  if (dimension_count_ == 0 || index < 1 || index > dimensions_[0]) return ValueRef();
  ValueRef element = *this;
  std::copy(dimensions_.begin() + 1, dimensions_.end(), element.dimensions_.begin());
  element.dimensions_[kMaxDimensions - 1] = 0;
  --element.dimension_count_;
  const std::size_t stride = element.storage_size();
  element.address_ = static_cast<unsigned char*>(address_) + (index - 1) * stride;
  return element;
}

bool ValueRef::IsTextType() const { return value_class() == ValueClass::kString; }

std::string_view ValueRef::StoredText() const {
  const char* bytes = static_cast<const char*>(address_);
  switch (type_) {
    case VarType::kNone:
      return {};
    case VarType::kText:
      return *static_cast<const std::string*>(address_);
    case VarType::kCString:
      return std::string_view(bytes, strnlen(bytes, size_));
    case VarType::kPString:
      // The length byte is read as unsigned, so 200 does not turn negative, and is capped so that
      // a wrong count cannot reach past the field.
      return std::string_view(bytes + 1, std::min<std::size_t>(static_cast<unsigned char>(bytes[0]), size_ - 1));
    default:
      return std::string_view(bytes, storage_size());
  }
}

std::string ValueRef::Text() const {
  std::string scratch;
  const std::string_view text = TextView(scratch);
  // Equal data pointers mean the text was formatted into scratch, which can be returned as it is;
  // otherwise the view points into the variable and has to be copied.
  return text.data() == scratch.data() ? scratch : std::string(text);
}

// The result points into the variable or into `scratch`, so it lasts no longer than either, and a
// later assignment to the variable can change it.
std::string_view ValueRef::TextView(std::string& scratch) const {
  if (IsTextType()) return StoredText();
  if (IsDecimal()) {
    scratch = DecimalText(address_, size_, decimals_);
  } else if (value_class() == ValueClass::kInteger) {
    scratch = IntegerText(Integer());
  } else {
    scratch = RealText(Real());
  }
  return scratch;
}

std::int32_t ValueRef::Integer() const {
  switch (type_) {
    case VarType::kByte: return Load<std::uint8_t>(address_);
    case VarType::kShort: return Load<std::int16_t>(address_);
    case VarType::kUShort: return Load<std::uint16_t>(address_);
    case VarType::kDate: return UnpackDate(Load<std::uint32_t>(address_));
    case VarType::kTime: return UnpackTime(Load<std::uint32_t>(address_));
    case VarType::kLong: return Load<std::int32_t>(address_);
    // Real() comes back to Integer() just for the integer class, whose types have their own cases
    // above, so the two do not call each other without end.
    default: return RealToInteger(Real());
  }
}

double ValueRef::Real() const {
  if (dimension_count_ > 0) return TextToReal(StoredText());
  const auto* bytes = static_cast<const char*>(address_);
  switch (type_) {
    case VarType::kULong: return Load<std::uint32_t>(address_);
    case VarType::kSReal:
    case VarType::kReal:
    case VarType::kBFloat4:
    case VarType::kBFloat8: return drivers::ReadReal(FieldTypeOf(type_), bytes, size_);
    case VarType::kDecimal:
    case VarType::kPDecimal: return drivers::PackedDecimalValue(bytes, size_, decimals_);
    default:
      if (value_class() == ValueClass::kInteger) return Integer();
      return TextToReal(StoredText());
  }
}

bool ValueRef::IsZeroOrBlank() const {
  if (IsTextType()) return platform::IsBlank(StoredText());
  if (value_class() == ValueClass::kInteger) return Integer() == 0;
  return Real() == 0.0;
}

void ValueRef::Assign(std::string_view text) const {
  if (!IsTextType()) {
    Assign(TextToReal(text));
    return;
  }
  char* bytes = static_cast<char*>(address_);
  const std::size_t size = storage_size();
  switch (type_) {
    case VarType::kNone:
      return;
    // The trimmed copy is complete before the old contents are replaced, so `text` may be a view
    // of this same string.
    case VarType::kText:
      *static_cast<std::string*>(address_) = std::string(platform::TrimRight(text));
      return;
    case VarType::kCString: {
      // One byte is kept back for the terminator, and the whole tail is zeroed. A size of 0 gives
      // length 0 and writes nothing.
      const std::size_t length = std::min(text.size(), size == 0 ? 0 : size - 1);
      std::copy_n(text.data(), length, bytes);
      std::memset(bytes + length, 0, size - length);
      return;
    }
    case VarType::kPString: {
      // The count has to fit in one byte, so a 300-byte field still takes at most 255 characters;
      // a 10-byte field takes 9.
      const std::size_t length = std::min({text.size(), size - 1, std::size_t{255}});
      bytes[0] = static_cast<char>(length);
      std::copy_n(text.data(), length, bytes + 1);
      std::memset(bytes + 1 + length, ' ', size - 1 - length);
      return;
    }
    // Arrays of numbers arrive here too, since they count as text: their whole storage is
    // overwritten with the characters and blanks.
    default: {
      const std::size_t length = std::min(text.size(), size);
      std::copy_n(text.data(), length, bytes);
      std::memset(bytes + length, ' ', size - length);
      return;
    }
  }
}

void ValueRef::Assign(std::int32_t value) const {
  if (dimension_count_ > 0) {
    Assign(std::string_view(IntegerText(value)));
    return;
  }
  switch (type_) {
    // Narrowing keeps the low bits without a range check: 300 stored in a byte becomes 44.
    case VarType::kByte: Store(address_, static_cast<std::uint8_t>(value)); return;
    case VarType::kShort: Store(address_, static_cast<std::int16_t>(value)); return;
    case VarType::kUShort: Store(address_, static_cast<std::uint16_t>(value)); return;
    case VarType::kDate: Store(address_, PackDate(value)); return;
    case VarType::kTime: Store(address_, PackTime(value)); return;
    case VarType::kLong: Store(address_, value); return;
    default:
      if (IsTextType()) {
        Assign(std::string_view(IntegerText(value)));
      } else {
        // The remaining types are real ones. A double holds a 32-bit integer exactly, so nothing
        // is lost on the way.
        Assign(static_cast<double>(value));
      }
  }
}

void ValueRef::Assign(double value) const {
  if (dimension_count_ > 0 || type_ == VarType::kNone) {
    if (type_ != VarType::kNone) Assign(std::string_view(RealText(value)));
    return;
  }
  auto* bytes = static_cast<char*>(address_);
  switch (type_) {
    case VarType::kULong:
      Store(address_, TruncatedToRange<std::uint32_t>(value));
      return;
    case VarType::kSReal:
    case VarType::kReal:
    case VarType::kBFloat4:
    case VarType::kBFloat8: drivers::WriteReal(FieldTypeOf(type_), bytes, size_, value); return;
    case VarType::kDecimal:
    case VarType::kPDecimal: drivers::WritePackedDecimal(bytes, size_, decimals_, value); return;
    default:
      if (value_class() == ValueClass::kInteger) {
        // Shorter integer types, dates and times end in the integer overload, which packs or
        // narrows the value.
        Assign(RealToInteger(value));
      } else {
        Assign(std::string_view(RealText(value)));
      }
  }
}

void ValueRef::AssignFrom(const ValueRef& source) const {
  // Equal type and size make the bytes themselves the value, so no conversion is needed. memmove
  // allows the two variables to overlap.
  if (type_ == source.type_ && size_ == source.size_ && size_ > 0 && dimension_count_ == 0 &&
      source.dimension_count_ == 0 && IsPlainBytes(type_) && address_ && source.address_) {
    std::memmove(address_, source.address_, size_);
    return;
  }
  const ValueClass source_class = source.value_class();
  if (IsIntegerLike(source_class)) {
    // The checks go by the source's class; the chosen Assign overload then converts to the
    // target's type.
    Assign(source.Integer());
  } else if (source_class == ValueClass::kReal && !(IsTextType() && source.IsDecimal())) {
    Assign(source.Real());
  } else {
    // Texts, and decimals into texts, keep every digit.
    std::string scratch;
    Assign(source.TextView(scratch));
  }
}

void ValueRef::Clear() const {
  if (type_ == VarType::kNone) return;
  if (IsTextType()) {
    Assign(std::string_view());
  } else if (IsDecimal()) {
    // Zero bytes already form a packed zero, so the decimal conversion is bypassed.
    std::memset(address_, 0, size_);
  } else {
    Assign(std::int32_t{0});
  }
}

// A text against a number is compared by value: "10" against the integer 9 gives 1, although as
// text "10" would sort before "9".
int CompareValues(const ValueRef& a, const ValueRef& b) {
  const ValueClass class_a = a.value_class();
  const ValueClass class_b = b.value_class();
  if (IsIntegerLike(class_a) && IsIntegerLike(class_b)) {
    const std::int32_t x = a.Integer(), y = b.Integer();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsTextLike(class_a) && IsTextLike(class_b)) {
    std::string scratch_a, scratch_b;
    return CompareTexts(a.TextView(scratch_a), b.TextView(scratch_b));
  }
  return CompareReals(a.Real(), b.Real());
}

}  // namespace norvane::views
