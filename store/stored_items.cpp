#include "store/stored_items.h"

#include <algorithm>

#include "store/item_packing.h"
#include "store/little_endian.h"
#include "store/page_image.h"
#include "store/run_length.h"

namespace norvane::store {
namespace {

using little_endian::Get16;
using namespace image_field;

// The packed items of a leaf's image, as stored (compressed or not).
std::string_view PackedStream(std::string_view image) {
  return image.substr(kChildren, Get16(image, kStoredSize) - kChildren);
}

}  // namespace

std::unique_ptr<StoredItems> StoredItems::Of(std::string_view image) {
  auto index = std::make_unique<StoredItems>();
  if (!index->Read(image)) index.reset();
  return index;
}

bool StoredItems::Read(std::string_view image) {
  keys_.clear();
  entries_.clear();
  if (image.size() < kPageHeaderBytes || image[kLevel] != 0) return false;
  const std::size_t stored_size = Get16(image, kStoredSize);
  const std::size_t plain_size = Get16(image, kPlainSize);
  const std::size_t count = Get16(image, kItemCount);
  if (count == 0 || stored_size < kChildren || stored_size > plain_size || stored_size > image.size()) {
    return false;
  }
  const std::string_view stream = PackedStream(image);
  const std::size_t packed_size = plain_size - kChildren;
  compressed_ = stored_size < plain_size;
  // Kept from page to page, so that indexing allocates nothing once warm.
  thread_local std::string plain;
  thread_local std::vector<PackedItem> places;
  std::string_view packed = stream;
  thread_local std::vector<RunGroup> groups;
  groups.clear();
  if (compressed_) {
    plain.clear();
    if (!DecompressRuns(stream, packed_size, plain)) return false;
    packed = plain;
    RunGroups(stream, packed_size, groups);
    if (groups.empty() || groups.front().plain != 0) return false;
  }
  if (!ReadPackedItems(packed, count, places)) return false;
  std::size_t key_bytes = 0;
  for (const PackedItem& place : places) key_bytes += place.key_length;
  if (key_bytes + count * sizeof(Entry) > image.size()) return false;

  std::string& keys = keys_;
  keys.reserve(key_bytes);
  entries_.reserve(count);
  std::size_t group = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PackedItem& place = places[i];
    if (place.shared > place.key_length) return false;
    // The key: the bytes shared with the item before (its key, then maybe
    // the first bytes of its value), then the item's own.
    const std::size_t begin = keys.size();
    if (i != 0) {
      const PackedItem& before = places[i - 1];
      const std::size_t from_key = std::min(place.shared, before.key_length);
      keys.append(keys, begin - before.key_length, from_key);
      const std::size_t before_value_at = before.at + before.key_length - before.shared;
      keys.append(packed.substr(before_value_at, place.shared - from_key));
    }
    keys.append(packed.substr(place.at, place.key_length - place.shared));
    if (i != 0 && CompareKeys(KeyAt(i - 1), std::string_view(keys).substr(begin)) >= 0) return false;
    const std::size_t value_at = place.at + place.key_length - place.shared;
    // Values come in ascending order: so do the groups they begin in.
    while (group + 1 < groups.size() && groups[group + 1].plain <= value_at) ++group;
    const RunGroup from = groups.empty() ? RunGroup{} : groups[group];
    entries_.push_back({static_cast<std::uint16_t>(keys.size()),
                               static_cast<std::uint16_t>(place.length - place.key_length),
                               static_cast<std::uint16_t>(value_at), static_cast<std::uint16_t>(from.stream),
                               static_cast<std::uint16_t>(from.plain)});
  }
  return true;
}

std::string_view StoredItems::KeyAt(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : entries_[index - 1].key_end;
  return std::string_view(keys_).substr(begin, entries_[index].key_end - begin);
}

std::optional<ItemView> StoredItems::Find(std::string_view image, std::string_view key,
                                          std::string& scratch) const {
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (CompareKeys(KeyAt(middle), key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == entries_.size() || KeyAt(low) != key) return std::nullopt;
  const Entry& entry = entries_[low];
  const std::string_view stream = PackedStream(image);
  scratch.assign(key);
  if (compressed_) {
    DecompressPart(stream, {entry.group_stream, entry.group_plain}, entry.value_at, entry.value_length, scratch);
  } else {
    scratch.append(stream.substr(entry.value_at, entry.value_length));
  }
  return ItemView{scratch.data(), static_cast<std::uint32_t>(scratch.size()),
                  static_cast<std::uint16_t>(key.size())};
}

std::size_t StoredItems::heap_bytes() const {
  return sizeof(StoredItems) + keys_.capacity() + entries_.capacity() * sizeof(Entry);
}

}  // namespace norvane::store
