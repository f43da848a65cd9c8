/*
 * Reads and writes 16- and 32-bit numbers one byte at a time, so the machine's byte order does not
 * matter. Nothing here checks bounds or grows the string: the bytes from `at` on must exist.
 */
#pragma once
// Little-endian fields in byte strings, as the header and page images store them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::store::little_endian {

inline void Put16(std::string& s, std::size_t at, std::size_t value) {
  s[at] = static_cast<char>(value & 0xFF);
  s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline std::uint32_t Get16(std::string_view s, std::size_t at) {
  // Without the casts a signed char of 0xB0 would spread its sign over the upper bits.
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}
inline std::uint32_t Get32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

}  // namespace norvane::store::little_endian
