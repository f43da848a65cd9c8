#pragma once
// Fixed-width numbers inside the byte strings of the sort store, the view
// engine and the server driver (spill runs, sort rows, position records):
// most significant byte first.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::views {

inline void AppendU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

inline void AppendU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

inline void AppendU64(std::string& out, std::uint64_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value >> 32));
  AppendU32(out, static_cast<std::uint32_t>(value));
}

// The number at the start of `bytes`, which must hold enough bytes.
inline std::uint32_t ReadU16(std::string_view bytes) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 8 |
         static_cast<unsigned char>(bytes[1]);
}

inline std::uint32_t ReadU32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

inline std::uint64_t ReadU64(std::string_view bytes) {
  return static_cast<std::uint64_t>(ReadU32(bytes)) << 32 | ReadU32(bytes.substr(4));
}

}  // namespace norvane::views
