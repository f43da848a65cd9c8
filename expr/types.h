#pragma once
// Value classes shared by expression trees and the variables they name.

#include <cstdint>

namespace norvane::views {

// Logical and integer are the integer-like classes (signed 32-bit); real is
// an IEEE double; picture and string are the text-like classes.
enum class ValueClass : std::uint8_t { kLogical, kInteger, kReal, kPicture, kString };

inline bool IsIntegerLike(ValueClass c) {
  return c == ValueClass::kLogical || c == ValueClass::kInteger;
}
inline bool IsTextLike(ValueClass c) {
  return c == ValueClass::kPicture || c == ValueClass::kString;
}

}  // namespace norvane::views
