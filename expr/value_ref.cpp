#include "expr/value_ref.h"
#include "platform/text_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "text/dates.h"
#include "expr/convert.h"

namespace norvane::views {

static_assert(std::endian::native == std::endian::little,
              "record storage is little-endian and read in place");

namespace {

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

// --- packed decimals: a sign nibble, then 2n - 1 digit nibbles -------------

int DecimalNibble(const unsigned char* bytes, std::size_t index) {
  const unsigned char byte = bytes[index / 2];
  return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void SetDecimalNibble(unsigned char* bytes, std::size_t index, int value) {
  unsigned char& byte = bytes[index / 2];
  byte = index % 2 == 0 ? static_cast<unsigned char>((byte & 0x0F) | (value << 4))
                        : static_cast<unsigned char>((byte & 0xF0) | value);
}

// "-12.5" style text of a packed decimal: fraction zeros and a bare point dropped.
std::string DecimalText(const unsigned char* bytes, std::size_t size, int decimals) {
  const std::size_t digits = size * 2 - 1;
  std::string text;
  for (std::size_t i = 0; i < digits; ++i) {
    if (digits - i == static_cast<std::size_t>(decimals)) {
      if (text.empty()) text = "0";
      text += '.';
    }
    const int digit = DecimalNibble(bytes, i + 1);
    if (text.empty() && digit == 0) continue;
    text += static_cast<char>('0' + std::min(digit, 9));
  }
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "0") return "0";
  if (DecimalNibble(bytes, 0) != 0) text.insert(text.begin(), '-');
  return text;
}

// The value of a packed decimal, read without producing its text.
double DecimalValue(const unsigned char* bytes, std::size_t size, int decimals) {
  double digits = 0.0;
  for (std::size_t i = 1; i < size * 2; ++i) digits = digits * 10.0 + std::min(DecimalNibble(bytes, i), 9);
  const double value = digits / std::pow(10.0, decimals);
  return DecimalNibble(bytes, 0) != 0 ? -value : value;
}

// Stores |value| rounded to `decimals` places; digits beyond the field's
// capacity are lost from the top.
void StoreDecimal(unsigned char* bytes, std::size_t size, int decimals, double value) {
  const std::size_t digits = size * 2 - 1;
  double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  if (!std::isfinite(scaled)) scaled = 0.0;
  std::memset(bytes, 0, size);
  SetDecimalNibble(bytes, 0, value < 0 && scaled != 0.0 ? 0x0D : 0);
  for (std::size_t i = digits; i >= 1; --i) {
    const double digit = std::fmod(scaled, 10.0);
    SetDecimalNibble(bytes, i, static_cast<int>(digit));
    scaled = std::floor(scaled / 10.0);
  }
}

// --- the older binary float format: exponent byte last, sign in the top ---
// mantissa bit, value 1.m x 2^(exponent - 129), exponent 0 meaning zero.

double LoadBFloat(const unsigned char* bytes, std::size_t size) {
  const int exponent = bytes[size - 1];
  if (exponent == 0) return 0.0;
  std::uint64_t mantissa = 0;
  for (std::size_t i = size - 1; i-- > 0;) mantissa = (mantissa << 8) | bytes[i];
  const int mantissa_bits = static_cast<int>(size - 1) * 8;
  const bool negative = (mantissa >> (mantissa_bits - 1)) & 1;
  mantissa |= std::uint64_t{1} << (mantissa_bits - 1);  // the hidden bit
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 128 - mantissa_bits);
  return negative ? -value : value;
}

void StoreBFloat(unsigned char* bytes, std::size_t size, double value) {
  std::memset(bytes, 0, size);
  if (value == 0.0 || !std::isfinite(value)) return;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  if (exponent + 128 <= 0) return;
  if (exponent + 128 > 255) exponent = 255 - 128;
  const int mantissa_bits = static_cast<int>(size - 1) * 8;
  std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, mantissa_bits));
  mantissa &= ~(std::uint64_t{1} << (mantissa_bits - 1));
  if (value < 0) mantissa |= std::uint64_t{1} << (mantissa_bits - 1);
  for (std::size_t i = 0; i + 1 < size; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  bytes[size - 1] = static_cast<unsigned char>(exponent + 128);
}

}  // namespace

ValueRef::ValueRef(VarType type, void* address, std::size_t size, int decimals)
    : type_(address == nullptr ? VarType::kNone : type),
      decimals_(static_cast<std::uint8_t>(std::clamp(decimals, 0, 255))),
      address_(address),
      size_(size) {
  if ((type_ == VarType::kPString || IsDecimal()) && size_ == 0) type_ = VarType::kNone;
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
      return std::string_view(bytes + 1, std::min<std::size_t>(static_cast<unsigned char>(bytes[0]), size_ - 1));
    default:
      return std::string_view(bytes, storage_size());
  }
}

std::string ValueRef::Text() const {
  std::string scratch;
  const std::string_view text = TextView(scratch);
  return text.data() == scratch.data() ? scratch : std::string(text);
}

std::string_view ValueRef::TextView(std::string& scratch) const {
  if (IsTextType()) return StoredText();
  if (IsDecimal()) {
    scratch = DecimalText(static_cast<const unsigned char*>(address_), size_, decimals_);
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
    case VarType::kULong: return static_cast<std::int32_t>(Load<std::uint32_t>(address_));
    default: return RealToInteger(Real());
  }
}

double ValueRef::Real() const {
  if (dimension_count_ > 0) return TextToReal(StoredText());
  const auto* bytes = static_cast<const unsigned char*>(address_);
  switch (type_) {
    case VarType::kULong: return Load<std::uint32_t>(address_);
    case VarType::kSReal: return Load<float>(address_);
    case VarType::kReal: return Load<double>(address_);
    case VarType::kDecimal:
    case VarType::kPDecimal: return DecimalValue(bytes, size_, decimals_);
    case VarType::kBFloat4:
    case VarType::kBFloat8: return LoadBFloat(bytes, size_);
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
    case VarType::kText:
      *static_cast<std::string*>(address_) = std::string(platform::TrimRight(text));
      return;
    case VarType::kCString: {
      const std::size_t length = std::min(text.size(), size == 0 ? 0 : size - 1);
      std::copy_n(text.data(), length, bytes);
      std::memset(bytes + length, 0, size - length);
      return;
    }
    case VarType::kPString: {
      const std::size_t length = std::min({text.size(), size - 1, std::size_t{255}});
      bytes[0] = static_cast<char>(length);
      std::copy_n(text.data(), length, bytes + 1);
      std::memset(bytes + 1 + length, ' ', size - 1 - length);
      return;
    }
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
        Assign(static_cast<double>(value));
      }
  }
}

void ValueRef::Assign(double value) const {
  if (dimension_count_ > 0 || type_ == VarType::kNone) {
    if (type_ != VarType::kNone) Assign(std::string_view(RealText(value)));
    return;
  }
  auto* bytes = static_cast<unsigned char*>(address_);
  switch (type_) {
    case VarType::kULong:
      Store(address_, static_cast<std::uint32_t>(RealToInteger(value)));
      return;
    case VarType::kSReal: Store(address_, static_cast<float>(value)); return;
    case VarType::kReal: Store(address_, value); return;
    case VarType::kDecimal:
    case VarType::kPDecimal: StoreDecimal(bytes, size_, decimals_, value); return;
    case VarType::kBFloat4:
    case VarType::kBFloat8: StoreBFloat(bytes, size_, value); return;
    default:
      if (value_class() == ValueClass::kInteger) {
        Assign(RealToInteger(value));
      } else {
        Assign(std::string_view(RealText(value)));
      }
  }
}

void ValueRef::AssignFrom(const ValueRef& source) const {
  const ValueClass source_class = source.value_class();
  if (IsIntegerLike(source_class)) {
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
    std::memset(address_, 0, size_);
  } else {
    Assign(std::int32_t{0});
  }
}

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
