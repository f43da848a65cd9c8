/*
 * Appends values to one growing byte string; each appending call returns the builder, so a record
 * can be written as a chain.
 */
#pragma once
// Little-endian byte building for worksheet records and formula tokens.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace norvane::sheet {

class BiffBytes {
 public:
  BiffBytes& U8(unsigned value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    return *this;
  }
  // U8 keeps the low 8 bits, so 0x1234 becomes the bytes 34 12.
  BiffBytes& U16(unsigned value) { return U8(value).U8(value >> 8); }
  BiffBytes& Double(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting the copied bits gives the low byte first whatever the host's byte order.
    for (int i = 0; i < 8; ++i) U8(static_cast<unsigned>(bits >> (8 * i)));
    return *this;
  }
  BiffBytes& Bytes(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  // A text after its one-byte length.
  BiffBytes& ShortText(std::string_view text) {
    // The text may have at most 255 bytes, as the length has one byte.
    return U8(static_cast<unsigned>(text.size())).Bytes(text);
  }

  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace norvane::sheet
