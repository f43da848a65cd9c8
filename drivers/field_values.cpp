/*
 * Converts field values between their stored bytes and C++ numbers or text. Integers are stored
 * low byte first, kSReal and kReal as the machine's own float and double, the other reals with a
 * biased exponent in the last byte, and packed decimals as a sign nibble followed by one digit per
 * nibble. Readers and writers come in pairs that must agree on these layouts. Nothing is kept
 * between calls, and sizes and decimal places come from the caller, whose buffer must hold the
 * full field.
 */
#include "drivers/field_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/decimal_digits.h"

namespace norvane::drivers {
namespace {

using FT = FieldType;

// Written for negative values, with 0 for the rest; IsNegativeDecimal accepts any non-zero sign
// nibble as negative.
constexpr unsigned char kNegativeSign = 0x0F;
constexpr int kBinaryFloatBias = 128;  // value = 0.1mmm (binary) x 2^(exponent - 128)

// Takes at most 8 bytes, the width of the result. The cast to unsigned char keeps a byte of 0x80
// or more from spreading its sign over the higher bits. Bytes 34 12 give 0x1234.
std::uint64_t ReadLittleEndian(const char* data, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value |= std::uint64_t(static_cast<unsigned char>(data[i])) << (8 * i);
  return value;
}

void WriteLittleEndian(char* data, std::size_t size, std::uint64_t value) {
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// What remains after the exponent byte and the sign bit: 32 - 9 = 23 bits in 4 bytes, 64 - 9 = 55
// in 8. Any size other than 4 is taken as 8.
int MantissaBits(std::size_t size) { return size == 4 ? 23 : 55; }

// Digit `nibble` of a packed decimal (nibble 0 is the sign); the nibbles
// above 9 that no digit uses read as 9.
int DecimalDigit(const char* data, std::size_t nibble) {
  const auto byte = static_cast<unsigned char>(data[nibble / 2]);
  // Even nibbles sit in the high half of their byte and odd ones in the low half, so digit 1
  // shares byte 0 with the sign.
  return std::min(nibble % 2 ? byte & 0x0F : byte >> 4, 9);
}

bool IsNegativeDecimal(const char* data) { return (static_cast<unsigned char>(data[0]) >> 4) != 0; }

std::string Fixed(double value, int places) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// The digits of a finite |value| x 10^places, rounded half away from zero on
// the shortest decimal text that reads back as the value, so that 0.125 and
// 1.005 round up as they are written.
std::string ScaledDigits(double magnitude, int places) {
  // `places` must not be negative, as it is converted to an unsigned count below. For 1.005 and 2
  // places the text is "1.005": "1" and "00" are kept, the next digit 5 rounds up, and the result
  // is "101". Multiplying by 100 in binary would give slightly less than 100.5 and lose the
  // rounding.
  char text[400];  // the longest shortest fixed form, 5e-324, has 326 characters
  const char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed).ptr;
  const std::string_view shown(text, static_cast<std::size_t>(end - text));
  // A whole number has no point in its text; the minimum then puts the point at the end and leaves
  // the fraction empty.
  const std::size_t point = std::min(shown.find('.'), shown.size());
  const std::string_view fraction = shown.substr(std::min(point + 1, shown.size()));
  const auto kept = static_cast<std::size_t>(places);
  std::string digits(shown.substr(0, point));
  digits += fraction.substr(0, kept);
  // Zeros fill the places the text lacks: 7 with 2 places becomes "700".
  digits.append(kept - std::min(kept, fraction.size()), '0');
  if (fraction.size() > kept && fraction[kept] >= '5') views::IncrementDigits(digits);
  return digits;
}

}  // namespace

bool IsIntegerType(FieldType type) {
  switch (type) {
    case FT::kByte: case FT::kShort: case FT::kUShort: case FT::kDate:
    case FT::kTime: case FT::kLong: case FT::kULong: return true;
    default: return false;
  }
}

bool IsRealType(FieldType type) {
  return type == FT::kSReal || type == FT::kReal || type == FT::kBFloat4 || type == FT::kBFloat8;
}

bool IsSignedType(FieldType type) {
  return type == FT::kByte || type == FT::kShort || type == FT::kLong;
}

// Short and long values are narrowed to their signed type so that the sign extends: bytes FF FF
// read as -1 for kShort and as 65535 for kUShort.
std::int64_t ReadInteger(const FieldDeclaration& field, const char* data) {
  const std::uint64_t raw = ReadLittleEndian(data, field.size);
  switch (field.type) {
    case FT::kShort: return static_cast<std::int16_t>(raw);
    case FT::kLong: return static_cast<std::int32_t>(raw);
    default: return static_cast<std::int64_t>(raw);
  }
}

// Stores the low bytes of the two's complement form, so -1 fills the field with FF. There is no
// range check; higher bytes that do not fit are dropped.
void WriteInteger(const FieldDeclaration& field, char* data, std::int64_t value) {
  WriteLittleEndian(data, field.size, static_cast<std::uint64_t>(value));
}

// Copying with memcpy allows a field at any offset in the record, whatever its alignment. Types
// other than kSReal and kReal fall through to the binary float, so the caller must pass a real
// type.
double ReadReal(FieldType type, const char* data, std::size_t size) {
  switch (type) {
    case FT::kSReal: {
      float value;
      std::memcpy(&value, data, sizeof value);
      return value;
    }
    case FT::kReal: {
      double value;
      std::memcpy(&value, data, sizeof value);
      return value;
    }
    default: return FromBinaryFloat(reinterpret_cast<const unsigned char*>(data), size);
  }
}

void WriteReal(FieldType type, char* data, std::size_t size, double value) {
  switch (type) {
    case FT::kSReal: {
      const float single = static_cast<float>(value);
      std::memcpy(data, &single, sizeof single);
      break;
    }
    case FT::kReal: std::memcpy(data, &value, sizeof value); break;
    default: ToBinaryFloat(value, reinterpret_cast<unsigned char*>(data), size);
  }
}

double FromBinaryFloat(const unsigned char* bytes, std::size_t size) {
  const int exponent = bytes[size - 1];
  // Exponent 0 means zero, whatever the other bytes hold.
  if (exponent == 0) return 0.0;
  const bool negative = (bytes[size - 2] & 0x80) != 0;
  // The top bit of this byte is the sign; its other seven bits are the highest of the mantissa.
  // The loop adds the lower bytes, going down to byte 0.
  std::uint64_t mantissa = bytes[size - 2] & 0x7F;
  for (std::size_t i = size - 2; i-- > 0;) mantissa = (mantissa << 8) | bytes[i];
  const int bits = MantissaBits(size);
  // The leading 1 bit is not stored, and 0.5 puts it back. Bytes 00 00 40 81 have mantissa
  // 0x400000 and exponent 129: 0.5 + 0.25 = 0.75, times 2 gives 1.5.
  const double fraction = 0.5 + std::ldexp(static_cast<double>(mantissa), -bits - 1);
  const double magnitude = std::ldexp(fraction, exponent - kBinaryFloatBias);
  return negative ? -magnitude : magnitude;
}

void ToBinaryFloat(double value, unsigned char* bytes, std::size_t size) {
  // All bytes zero is the stored form of 0, so the early returns below, for zero, NaN and values
  // too small, need no further writing.
  std::memset(bytes, 0, size);
  if (value == 0.0 || std::isnan(value)) return;
  const int bits = MantissaBits(size);
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  // Doubling the fraction and subtracting 1 removes the leading bit that is not stored. For 1.5
  // the fraction is 0.75 and the exponent 1, giving 0.5 x 2^23 = 0x400000 and a stored exponent of
  // 129.
  std::uint64_t mantissa = static_cast<std::uint64_t>(
      std::llround(std::ldexp(fraction * 2.0 - 1.0, bits)));
  exponent += kBinaryFloatBias;
  if (mantissa >> bits) {  // rounding carried into the hidden bit
    mantissa = 0;
    ++exponent;
  }
  if (exponent <= 0) return;  // too small: zero
  // Past the largest exponent the field takes its greatest magnitude, and the sign is still
  // applied below.
  if (exponent > 255 || std::isinf(value)) {
    exponent = 255;
    mantissa = (std::uint64_t(1) << bits) - 1;
  }
  for (std::size_t i = 0; i + 1 < size; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  bytes[size - 2] = static_cast<unsigned char>((bytes[size - 2] & 0x7F) | (value < 0 ? 0x80 : 0));
  bytes[size - 1] = static_cast<unsigned char>(exponent);
}

std::string PackedDecimalText(const char* data, std::size_t size, int places) {
  std::string digits;
  for (std::size_t nibble = 1; nibble < 2 * size; ++nibble)
    digits += static_cast<char>('0' + DecimalDigit(data, nibble));
  if (places > 0) {
    // Leaves at least one digit before the point: the single digit "5" with 2 places becomes
    // "005", then "0.05".
    if (static_cast<int>(digits.size()) <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.end() - places, '.');
  }
  const std::size_t integer_end = places > 0 ? digits.find('.') : digits.size();
  const std::size_t first = digits.find_first_not_of('0');
  // Drops leading zeros but keeps the last digit before the point, so "012.34" becomes "12.34" and
  // "000.05" becomes "0.05".
  digits.erase(0, std::min(first, integer_end - 1));
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  // A zero with a negative sign nibble is shown without the minus.
  return IsNegativeDecimal(data) && !zero ? "-" + digits : digits;
}

double PackedDecimalValue(const char* data, std::size_t size, int places) {
  double digits = 0.0;
  // The digits gather in a double, which is exact up to 15 digits; longer fields may be rounded.
  for (std::size_t nibble = 1; nibble < 2 * size; ++nibble) digits = digits * 10.0 + DecimalDigit(data, nibble);
  const double value = digits / std::pow(10.0, places);
  return IsNegativeDecimal(data) ? -value : value;
}

// With 3 bytes and 2 places, -12.345 scales to "1235", is padded to "01235" and is stored as F0 12
// 35. `places` must not be negative.
void WritePackedDecimal(char* data, std::size_t size, int places, double value) {
  const std::size_t capacity = 2 * size - 1;
  std::string digits = std::isfinite(value) ? ScaledDigits(std::fabs(value), places) : "";  // NaN: 0
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (std::isinf(value) || digits.size() > capacity) digits.assign(capacity, '9');  // the largest the field holds
  digits.insert(0, capacity - digits.size(), '0');
  // Tested after rounding, so that -0.001 with 2 places is stored as a plain zero without the
  // negative sign.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  // The bytes must start at zero because `put` merges each nibble in with OR.
  std::memset(data, 0, size);
  auto put = [data](std::size_t nibble, unsigned value) {
    auto& byte = reinterpret_cast<unsigned char&>(data[nibble / 2]);
    byte = static_cast<unsigned char>(nibble % 2 ? (byte | value) : (byte | (value << 4)));
  };
  put(0, value < 0 && !zero ? kNegativeSign : 0);
  for (std::size_t i = 0; i < capacity; ++i) put(i + 1, static_cast<unsigned>(digits[i] - '0'));
}

std::string FixedSixDecimals(double value) { return Fixed(value, 6); }

double LeadingReal(std::string_view text) {
  std::size_t end = 0;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading plus.
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) negative = text[end++] == '-';
  const std::size_t start = end;
  auto digits = [&] {
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  };
  digits();
  if (end < text.size() && text[end] == '.') {
    ++end;
    digits();
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    // The exponent counts only when a digit follows it, so "3em" reads as 3.
    if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
      end = exponent;
      digits();
    }
  }
  double value = 0.0;
  // Without a number, or with one outside the range of double, the value stays 0. Leading blanks
  // are not skipped, and "-12.5kg" gives -12.5.
  std::from_chars(text.data() + start, text.data() + end, value);
  return negative ? -value : value;
}

std::int64_t LeadingInteger(std::string_view text, bool with_sign) {
  std::size_t at = 0;
  bool negative = false;
  // Without `with_sign` a minus is not part of a number, so "-5" gives 0, while a plus is accepted
  // in both cases.
  if (at < text.size() && (text[at] == '+' || (with_sign && text[at] == '-')))
    negative = text[at++] == '-';
  std::uint64_t value = 0;
  constexpr std::uint64_t kLimit = std::uint64_t(1) << 62;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    if (value < kLimit) value = value * 10 + static_cast<unsigned>(text[at] - '0');
  return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

}  // namespace norvane::drivers
