#pragma once
// Reading the packed tables of message and translation texts: 16-bit
// little-endian numbers, single bytes, and texts of a length byte followed by
// their characters. Each read answers false once the table is exhausted.

#include <cstddef>
#include <string_view>

namespace norvane::framework {

class PackedReader {
 public:
  explicit PackedReader(std::string_view table) : table_(table) {}

  bool word(unsigned& value) {
    if (at_ + 2 > table_.size()) return false;
    value = byte_at(at_) | byte_at(at_ + 1) << 8;
    at_ += 2;
    return true;
  }
  bool byte(unsigned& value) {
    if (at_ >= table_.size()) return false;
    value = byte_at(at_++);
    return true;
  }
  // The text refers into the table.
  bool text(std::string_view& value) {
    unsigned length = 0;
    if (!byte(length) || at_ + length > table_.size()) return false;
    value = table_.substr(at_, length);
    at_ += length;
    return true;
  }

 private:
  unsigned byte_at(std::size_t at) const { return static_cast<unsigned char>(table_[at]); }

  std::string_view table_;
  std::size_t at_ = 0;
};

}  // namespace norvane::framework
