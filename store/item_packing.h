#pragma once
// Shared-prefix packing of a page's items. Each item is compared with the one
// before it in the page: a flags byte (bit 7 total length follows, bit 6 key
// length follows, bits 0-5 leading bytes shared with the previous item), the
// lengths when they differ from the previous item's (always for the first),
// then the bytes that are not shared.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/page_items.h"

namespace norvane::store {

// Appends the packed form of `items` (in key order) to `out`.
void PackItems(const PageItems& items, std::string& out);

// Rebuilds exactly `count` items from `packed`, which they must fill exactly,
// their keys strictly ascending. Returns false when the data is malformed.
bool UnpackItems(std::string_view packed, std::size_t count, PageItems& items);

// One of packed items where it lies: how many leading bytes it shares with
// the item before, its lengths, and where its own bytes (the rest) begin.
struct PackedItem {
  std::size_t shared = 0;
  std::size_t length = 0;
  std::size_t key_length = 0;
  std::size_t at = 0;
};

// Reads where the `count` items of `packed` lie, without copying them, with
// the checks UnpackItems makes of their lengths and bounds (not of the order
// of their keys). Returns false when the data is malformed.
bool ReadPackedItems(std::string_view packed, std::size_t count, std::vector<PackedItem>& items);

}  // namespace norvane::store
