#include "store/item_packing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace norvane::store {
namespace {

constexpr std::uint8_t kTotalFollows = 0x80;
constexpr std::uint8_t kKeyFollows = 0x40;
constexpr std::size_t kMaxShared = 63;
// The largest total length a page of 15104 bytes could carry.
constexpr std::size_t kMaxPackedLength = 15104;

char* PutLength(std::size_t value, char* out) {
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>(value >> 8);
  return out + 2;
}

bool GetLength(std::string_view in, std::size_t& pos, std::size_t& value) {
  if (in.size() - pos < 2) return false;
  value = static_cast<std::uint8_t>(in[pos]) | (static_cast<std::uint8_t>(in[pos + 1]) << 8);
  pos += 2;
  return true;
}

// Whether `before` sorts strictly before `after`, which agree on their
// first `same` bytes: the byte after those mostly decides it alone.
bool KeyAscends(std::string_view before, std::string_view after, std::size_t same) {
  same = std::min({same, before.size(), after.size()});
  if (same < before.size() && same < after.size() && before[same] != after[same]) {
    return static_cast<std::uint8_t>(before[same]) < static_cast<std::uint8_t>(after[same]);
  }
  return CompareKeys(before.substr(same), after.substr(same)) < 0;
}

}  // namespace

void PackItems(const std::vector<Item>& items, std::string& out) {
  // Room for the worst case (every item whole, with both lengths), written
  // through a pointer and cut to size at the end.
  std::size_t room = 0;
  for (const Item& item : items) room += 5 + item.size();
  const std::size_t start = out.size();
  out.resize(start + room);
  char* at = out.data() + start;
  const Item* previous = nullptr;
  for (const Item& item : items) {
    std::uint8_t flags = 0;
    std::size_t shared = 0;
    if (previous == nullptr) {
      flags = kTotalFollows | kKeyFollows;
    } else {
      shared = SharedLength(previous->bytes, item.bytes, kMaxShared);
      if (item.size() != previous->size()) flags |= kTotalFollows;
      if (item.key_length != previous->key_length) flags |= kKeyFollows;
    }
    *at++ = static_cast<char>(flags | shared);
    if (flags & kTotalFollows) at = PutLength(item.size(), at);
    if (flags & kKeyFollows) at = PutLength(item.key_length, at);
    std::memcpy(at, item.bytes.data() + shared, item.size() - shared);
    at += item.size() - shared;
    previous = &item;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

bool UnpackItems(std::string_view packed, std::size_t count, std::vector<Item>& items) {
  // Items already there (a reused page's) keep their room.
  items.resize(count);
  std::size_t pos = 0;
  std::size_t total = 0;
  std::size_t key_length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (pos >= packed.size()) return false;
    const auto flags = static_cast<std::uint8_t>(packed[pos++]);
    const std::size_t shared = flags & kMaxShared;
    if (i == 0 && (flags & (kTotalFollows | kKeyFollows)) != (kTotalFollows | kKeyFollows)) return false;
    if ((flags & kTotalFollows) && !GetLength(packed, pos, total)) return false;
    if ((flags & kKeyFollows) && !GetLength(packed, pos, key_length)) return false;
    if (total > kMaxPackedLength || key_length > total || shared > total) return false;
    if (i == 0 ? shared != 0 : shared > items[i - 1].size()) return false;
    const std::size_t rest = total - shared;
    if (packed.size() - pos < rest) return false;
    Item& item = items[i];
    item.bytes.resize_for_overwrite(total);  // every byte is copied in below
    if (shared != 0) std::memcpy(item.bytes.data(), items[i - 1].bytes.data(), shared);
    std::memcpy(item.bytes.data() + shared, packed.data() + pos, rest);
    item.key_length = static_cast<std::uint16_t>(key_length);
    if (i != 0 && !KeyAscends(items[i - 1].key(), item.key(), shared)) return false;
    pos += rest;
  }
  return pos == packed.size();
}

}  // namespace norvane::store
