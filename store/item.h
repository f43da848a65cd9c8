#pragma once
// An item of the store's tree: key bytes followed by value bytes. Items are
// ordered by their keys as unsigned bytes; a key that is a prefix of another
// sorts first. The value takes no part in ordering.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "store/item_bytes.h"

namespace norvane::store {

// The longest item the tree takes. Branch entries are full copies of items,
// so two neighbouring entries must fit one branch page within the split rule
// (13 + 2 x (length + 9) <= 15094); longer items would make splits repeat
// without end.
inline constexpr std::size_t kMaxItemLength = 7531;

// An item's bytes where they lie, in a page or in an Item.
struct ItemView {
  const char* data = nullptr;
  std::uint32_t length = 0;  // key and value
  std::uint16_t key_length = 0;

  std::string_view bytes() const { return {data, length}; }
  std::string_view key() const { return {data, key_length}; }
  std::string_view value() const { return {data + key_length, length - key_length}; }
  std::size_t size() const { return length; }
  bool operator==(const ItemView& other) const {
    return key_length == other.key_length && bytes() == other.bytes();
  }
};

struct Item {
  ItemBytes bytes;               // key followed by value
  std::uint16_t key_length = 0;

  static Item Make(std::string_view key, std::string_view value = {}) {
    Item item;
    item.bytes.reserve(key.size() + value.size());
    item.bytes.append(key).append(value);
    item.key_length = static_cast<std::uint16_t>(key.size());
    return item;
  }
  std::string_view key() const { return std::string_view(bytes).substr(0, key_length); }
  std::string_view value() const { return std::string_view(bytes).substr(key_length); }
  static Item Of(ItemView view) { return Make(view.key(), view.value()); }
  std::size_t size() const { return bytes.size(); }
  operator ItemView() const {
    return {bytes.data(), static_cast<std::uint32_t>(bytes.size()), key_length};
  }
  bool operator==(const Item&) const = default;
};

// <0, 0, >0 as `a` sorts before, equal to or after `b`.
inline int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  if (common != 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// How many leading bytes `a` and `b` share, counting up to `most`. Compares
// eight bytes at a time; the last word overlaps bytes already found equal, so
// no byte-by-byte tail remains.
inline std::size_t SharedLength(std::string_view a, std::string_view b,
                                std::size_t most = std::string_view::npos) {
  std::size_t limit = a.size() < b.size() ? a.size() : b.size();
  if (most < limit) limit = most;
  if (limit < 8) {
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }
  // Bytes in memory order: the first differing byte is the lowest set byte of
  // the XOR on a little-endian machine and the highest on a big-endian one.
  const auto first_difference = [&](std::size_t at) -> std::size_t {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    const std::uint64_t diff = x ^ y;
    if (diff == 0) return 8;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                               : std::countl_zero(diff);
    return static_cast<std::size_t>(bits) / 8;
  };
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    const std::size_t same = first_difference(n);
    if (same != 8) return n + same;
  }
  if (n == limit) return n;
  return limit - 8 + first_difference(limit - 8);
}

// The first eight key bytes as a big-endian number, short keys padded with
// zeros: a smaller prefix means a smaller key; equal prefixes decide nothing.
inline std::uint64_t KeyPrefix(std::string_view key) {
  std::uint64_t prefix = 0;
  const std::size_t n = key.size() < 8 ? key.size() : 8;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = prefix << 8 | (i < n ? static_cast<std::uint8_t>(key[i]) : 0u);
  }
  return prefix;
}

}  // namespace norvane::store
