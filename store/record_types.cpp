/*
 * Answers by numeric type code, so both functions depend on the values of FieldType.
 */
#include "store/record_types.h"

#include <array>

namespace norvane::store {

std::string_view FieldTypeName(FieldType type) {
  // Indexed by type code; code 17 has an empty name, and codes above 30 get one too.
  static constexpr std::array<std::string_view, 31> kNames = {
      "END",     "BYTE",    "SHORT",    "USHORT", "DATE",    "TIME",   "LONG",
      "ULONG",   "SREAL",   "REAL",     "DECIMAL", "PDECIMAL", "DUM1",  "BFLOAT4",
      "BFLOAT8", "ANY",     "TEMPUFO",  "",       "STRING",  "CSTRING", "PSTRING",
      "MEMO",    "GROUP",   "CLASS",    "ARRAY",  "FIELD",   "QUEUE",  "BLOB",
      "STACKSTR", "PICTURE", "STDNUM"};
  auto code = static_cast<std::size_t>(type);
  return code < kNames.size() ? kNames[code] : std::string_view();
}

bool IsRecordType(FieldType type) {
  auto code = static_cast<int>(type);
  // Codes 1 to 10 are BYTE to DECIMAL; PDECIMAL, 11, is left out.
  return (code >= 1 && code <= 10) || IsStringType(type) || type == FieldType::kGroup;
}

}  // namespace norvane::store
