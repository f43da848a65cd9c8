#include "store/item_packing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "store/page.h"
#include "store/run_length.h"

namespace norvane::store {
namespace {

constexpr std::uint8_t kTotalFollows = 0x80;
constexpr std::uint8_t kKeyFollows = 0x40;
constexpr std::size_t kMaxShared = 63;
// The largest total length a page could carry.
constexpr std::size_t kMaxPackedLength = kMaxPageBytes;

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

// The flags and lengths of the item at `pos` (the `index`th; `previous` is the
// length of the one before), moving `pos` past them; `total` and
// `key_length` carry over from the item before when not given. False when
// they do not read or do not fit a page. Whether the item's own bytes follow
// is for the caller to see.
bool ReadItemHead(std::string_view packed, std::size_t& pos, std::size_t index, std::size_t previous,
                  std::size_t& total, std::size_t& key_length, std::size_t& shared) {
  if (pos >= packed.size()) return false;
  const auto flags = static_cast<std::uint8_t>(packed[pos++]);
  shared = flags & kMaxShared;
  if (index == 0 && (flags & (kTotalFollows | kKeyFollows)) != (kTotalFollows | kKeyFollows)) return false;
  if ((flags & kTotalFollows) && !GetLength(packed, pos, total)) return false;
  if ((flags & kKeyFollows) && !GetLength(packed, pos, key_length)) return false;
  if (total > kMaxPackedLength || key_length > total || shared > total) return false;
  return index == 0 ? shared == 0 : shared <= previous;
}

}  // namespace

void PackItems(const PageItems& items, std::string& out) {
  // Room for the worst case (every item whole, with both lengths), written
  // through a pointer and cut to size at the end.
  const std::size_t room = 5 * items.size() + items.live_bytes();
  const std::size_t start = out.size();
  out.resize(start + room);
  char* at = out.data() + start;
  ItemView previous;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemView item = items[i];
    std::uint8_t flags = 0;
    std::size_t shared = 0;
    if (i == 0) {
      flags = kTotalFollows | kKeyFollows;
    } else {
      shared = SharedLength(previous.bytes(), item.bytes(), kMaxShared);
      if (item.length != previous.length) flags |= kTotalFollows;
      if (item.key_length != previous.key_length) flags |= kKeyFollows;
    }
    *at++ = static_cast<char>(flags | shared);
    if (flags & kTotalFollows) at = PutLength(item.length, at);
    if (flags & kKeyFollows) at = PutLength(item.key_length, at);
    if (item.length != shared) std::memcpy(at, item.data + shared, item.length - shared);
    at += item.length - shared;
    previous = item;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

bool UnpackItems(std::string_view packed, std::size_t count, PageItems& items) {
  // A reused page's items keep their room.
  items.clear();
  std::size_t pos = 0;
  std::size_t total = 0;
  std::size_t key_length = 0;
  std::size_t shared = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t previous = i == 0 ? 0 : items[i - 1].size();
    if (!ReadItemHead(packed, pos, i, previous, total, key_length, shared)) return false;
    const std::size_t rest = total - shared;
    if (packed.size() - pos < rest) return false;
    char* bytes = items.AppendForOverwrite(total, key_length);  // every byte is copied in below
    if (shared != 0) std::memcpy(bytes, items[i - 1].data, shared);
    if (rest != 0) std::memcpy(bytes + shared, packed.data() + pos, rest);
    if (i != 0 && !KeyAscends(items[i - 1].key(), items[i].key(), shared)) return false;
    pos += rest;
  }
  return pos == packed.size();
}

// Each item's first bytes are rebuilt in turn: its key, and at least the
// bytes the item after may share with it. Two buffers kept from find to
// find, each room for the longest item, take turns holding the item before
// and the item read.
PackedFind FindPackedItem(RunDecoder& packed, std::size_t count, std::string_view key, std::string& scratch,
                          ItemView& found) {
  constexpr std::size_t kLongestHead = 5;  // flags and both lengths
  thread_local std::string buffers[2] = {std::string(kMaxPackedLength, '\0'), std::string(kMaxPackedLength, '\0')};
  char* heads[2] = {buffers[0].data(), buffers[1].data()};
  std::size_t pos = 0;
  std::size_t total = 0;
  std::size_t key_length = 0;
  std::size_t shared = 0;
  std::size_t previous_total = 0;
  std::size_t previous_key = 0;
  std::size_t same = 0;  // leading bytes the last key walked shares with `key`
  for (std::size_t i = 0; i < count; ++i) {
    const char* before = heads[(i + 1) % 2];
    char* head = heads[i % 2];
    if (!packed.DecodeTo(std::min(pos + kLongestHead, packed.plain_size())) ||
        !ReadItemHead(packed.plain(), pos, i, previous_total, total, key_length, shared) ||
        !packed.DecodeTo(pos + total - shared)) {
      return PackedFind::kMalformed;
    }
    const char* own = packed.plain().data() + pos;
    const std::size_t kept = std::min(total, std::max(key_length, kMaxShared));
    std::memcpy(head, before, shared);
    std::memcpy(head + shared, own, kept - shared);
    const std::string_view item_key(head, key_length);
    if (i != 0 && !KeyAscends(std::string_view(before, previous_key), item_key, shared)) {
      return PackedFind::kMalformed;
    }
    // A key that parts from the one before within both keys (it shares
    // fewer bytes with it than the most an item shares) sorts above `key`
    // when it parts before the bytes the one before shares with `key`, and
    // below it when after; only a key parting there is compared.
    const bool parts = i != 0 && shared < kMaxShared && shared < previous_key && shared < key_length;
    int order = 0;
    if (parts && shared != same) {
      order = shared < same ? 1 : -1;
    } else {
      same = parts ? same + SharedLength(item_key.substr(same), key.substr(same)) : SharedLength(item_key, key);
      if (same < key_length && same < key.size()) {
        order = static_cast<std::uint8_t>(item_key[same]) < static_cast<std::uint8_t>(key[same]) ? -1 : 1;
      } else {
        order = key_length < key.size() ? -1 : (key_length > key.size() ? 1 : 0);
      }
    }
    if (order > 0) return PackedFind::kAbsent;
    if (order == 0) {
      scratch.assign(head, kept);
      scratch.append(own + (kept - shared), total - kept);
      found = ItemView{scratch.data(), static_cast<std::uint32_t>(total), static_cast<std::uint16_t>(key_length)};
      return PackedFind::kFound;
    }
    pos += total - shared;
    previous_total = total;
    previous_key = key_length;
  }
  return pos == packed.plain_size() ? PackedFind::kAbsent : PackedFind::kMalformed;
}

}  // namespace norvane::store
