/*
 * Writes the top or bottom value of a field's own type into the field, chosen by one switch on
 * that type. Integers and reals are assigned as numbers, decimals as a text of nines. Strings are
 * filled as raw bytes without conversion, and the terminator or length byte is then put right.
 */
#include "framework/value_extremes.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace norvane::framework {
namespace {

using views::VarType;

// Unsigned types give 0 as their lowest value. The integer types used here have at most 32 bits,
// so a double holds their limits exactly.
template <typename T>
double Limit(bool highest) {
  return highest ? static_cast<double>(std::numeric_limits<T>::max())
                 : static_cast<double>(std::numeric_limits<T>::lowest());
}

}  // namespace

void SetToExtreme(const views::ValueRef& variable, bool highest) {
  switch (variable.type()) {
    case VarType::kByte: variable.Assign(Limit<std::uint8_t>(highest)); break;
    case VarType::kShort: variable.Assign(Limit<std::int16_t>(highest)); break;
    case VarType::kUShort: variable.Assign(Limit<std::uint16_t>(highest)); break;
    case VarType::kLong: variable.Assign(Limit<std::int32_t>(highest)); break;
    case VarType::kULong: variable.Assign(Limit<std::uint32_t>(highest)); break;
    case VarType::kSReal: variable.Assign(highest ? FLT_MAX : -FLT_MAX); break;
    case VarType::kReal:
    case VarType::kBFloat8: variable.Assign(highest ? DBL_MAX : -DBL_MAX); break;
    case VarType::kDecimal:
    case VarType::kPDecimal: {
      // Two digits a byte, less the half byte for the sign: 4 bytes give 7 digits. With 2 decimals
      // the text becomes 99999.99.
      const std::size_t digits = variable.size() * 2 - 1;
      std::string nines(digits - static_cast<std::size_t>(variable.decimals()), '9');
      if (variable.decimals() > 0) nines += "." + std::string(static_cast<std::size_t>(variable.decimals()), '9');
      variable.Assign(highest ? nines : "-" + nines);
      break;
    }
    case VarType::kString:
    case VarType::kGroup:
    case VarType::kMemo:
      std::memset(variable.address(), highest ? 0xFF : 0, variable.size());
      break;
    case VarType::kCString:
      std::memset(variable.address(), highest ? 0xFF : 0, variable.size());
      // The last byte must stay a terminator, or a reader would run past the field.
      static_cast<char*>(variable.address())[variable.size() - 1] = 0;
      break;
    case VarType::kPString:
      std::memset(variable.address(), highest ? 0xFF : 0, variable.size());
      // The first byte is the length: a field of 5 bytes gets 4 for the highest value and 0, the
      // empty text, for the lowest.
      static_cast<unsigned char*>(variable.address())[0] = highest ? static_cast<unsigned char>(variable.size() - 1) : 0;
      break;
    default:
      // Dates, times and the older floats: the cleared value is the lowest in
      // practice; the highest is the largest number the type stores.
      if (highest)
        variable.Assign(Limit<std::int32_t>(true));
      else
        variable.Clear();
  }
}

}  // namespace norvane::framework
