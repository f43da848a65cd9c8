#pragma once
// Finding one item of a leaf in the leaf's stored image, without decoding
// the page: the packed items are decompressed, when they are compressed,
// into a buffer kept from find to find and walked in key order
// (FindPackedItem) until one reaches the key sought. A page cache holds most
// leaves of a large file by their images alone (store/image_shelf.h), and a
// find costs about what decoding the page would, with nothing allocated.

#include <string>
#include <string_view>

#include "store/item.h"
#include "store/item_packing.h"

namespace norvane::store {

// Looks for `key` in the leaf whose stored image (its block, or the block's
// stored part) is `image`. kFound writes the item into `scratch`, which
// `found` then shows. kMalformed when the image is not a leaf's or does not
// read: the page is then to be decoded, which reports the damage.
PackedFind FindStoredItem(std::string_view image, std::string_view key, std::string& scratch, ItemView& found);

}  // namespace norvane::store
