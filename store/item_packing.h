#pragma once
// Shared-prefix packing of a page's items. Each item is compared with the one
// before it in the page: a flags byte (bit 7 total length follows, bit 6 key
// length follows, bits 0-5 leading bytes shared with the previous item), the
// lengths when they differ from the previous item's (always for the first),
// then the bytes that are not shared.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/page_items.h"
#include "store/run_length.h"

namespace norvane::store {

// Appends the packed form of `items` (in key order) to `out`.
void PackItems(const PageItems& items, std::string& out);

// Rebuilds exactly `count` items from `packed`, which they must fill exactly,
// their keys strictly ascending. Returns false when the data is malformed.
bool UnpackItems(std::string_view packed, std::size_t count, PageItems& items);

// What FindPackedItem finds.
enum class PackedFind { kFound, kAbsent, kMalformed };

// Looks for the item with `key` among the `count` packed items that `packed`
// decodes, without unpacking them: walks them in key order, decoding as it
// goes, each key rebuilt from the bytes it shares with the item before,
// until one reaches `key`. kFound
// copies the item into `scratch`, which `found` then shows. kMalformed when
// the items walked do not read as UnpackItems would take them (the walk
// stops at the first key above `key`, so damage after it goes unseen).
PackedFind FindPackedItem(RunDecoder& packed, std::size_t count, std::string_view key, std::string& scratch,
                          ItemView& found);

}  // namespace norvane::store
