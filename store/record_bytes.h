#pragma once
// Byte strings of the record layer (item keys, item values, record images,
// definition streams) and the number forms they use: appended little-endian
// and big-endian numbers, big-endian ones read back (little-endian ones are
// read with little_endian.h).
// A std::string holds the bytes; its comparison is unsigned byte order, which
// is the order of items in the tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/little_endian.h"

namespace norvane::store {

using Bytes = std::string;
using BytesView = std::string_view;

inline std::uint8_t ByteAt(BytesView bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

inline void PutByte(Bytes& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

inline void PutLittle16(Bytes& out, std::uint16_t value) {
  PutByte(out, value & 0xFF);
  PutByte(out, value >> 8);
}

inline void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) PutByte(out, (value >> shift) & 0xFF);
}

inline void PutBig16(Bytes& out, std::uint16_t value) {
  PutByte(out, value >> 8);
  PutByte(out, value & 0xFF);
}

inline void PutBig32(Bytes& out, std::uint32_t value) {
  const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                        static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

inline std::uint32_t Big32(BytesView bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | ByteAt(bytes, at + i);
  return value;
}

}  // namespace norvane::store
