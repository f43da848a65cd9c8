#pragma once
// Numeric values of record fields in their stored forms: little-endian
// integers, IEEE reals, the older binary float format (BFLOAT4, BFLOAT8) and
// packed decimals (a sign nibble, then 2n - 1 digits, most significant
// first). PDECIMAL fields use the same packing as DECIMAL.

#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/declaration.h"

namespace norvane::drivers {

bool IsIntegerType(FieldType type);  // BYTE, SHORT, USHORT, DATE, TIME, LONG, ULONG
bool IsRealType(FieldType type);     // SREAL, REAL, BFLOAT4, BFLOAT8
bool IsSignedType(FieldType type);   // BYTE, SHORT, LONG (the signed text forms)

// Integer fields: the value of `field` at `data`, and storing one (cut to the
// field's width).
std::int64_t ReadInteger(const FieldDeclaration& field, const char* data);
void WriteInteger(const FieldDeclaration& field, char* data, std::int64_t value);

// Real fields (SREAL, REAL, BFLOAT4, BFLOAT8) of `size` bytes.
double ReadReal(FieldType type, const char* data, std::size_t size);
void WriteReal(FieldType type, char* data, std::size_t size, double value);
inline double ReadReal(const FieldDeclaration& field, const char* data) {
  return ReadReal(field.type, data, field.size);
}
inline void WriteReal(const FieldDeclaration& field, char* data, double value) {
  WriteReal(field.type, data, field.size, value);
}

// The older binary float format and IEEE doubles: rounded to the nearest,
// too large (or infinite) saturating at the largest magnitude, too small and
// NaN giving zero.
double FromBinaryFloat(const unsigned char* bytes, std::size_t size);
void ToBinaryFloat(double value, unsigned char* bytes, std::size_t size);

// Packed decimals: the value as text ("-12.50") and as a number, and storing
// a value rounded half away from zero to `places` decimals as it is written
// (0.125 to 0.13). A value too large for the field stores the largest the
// field holds, with its sign; NaN stores zero. A negative value has the sign
// nibble 0xF; any sign nibble other than 0 reads as negative.
std::string PackedDecimalText(const char* data, std::size_t size, int places);
double PackedDecimalValue(const char* data, std::size_t size, int places);
void WritePackedDecimal(char* data, std::size_t size, int places, double value);

// Text forms the drivers write: decimal integers and fixed-point reals with
// six decimals, independent of the process locale.
std::string FixedSixDecimals(double value);
// The leading decimal number of `text` (sign, digits, point, exponent), or 0.
double LeadingReal(std::string_view text);
// The leading integer of `text`; a sign is read only when `with_sign`.
std::int64_t LeadingInteger(std::string_view text, bool with_sign);

}  // namespace norvane::drivers
