#pragma once
// The items of a leaf that the page cache holds by its stored image alone,
// found by key without decoding the page: the keys side by side and, for
// each item, where its value lies among the image's packed items (and, when
// those are compressed, the group of the stream to decode it from). A find
// decodes the one value it returns.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"
#include "store/page_items.h"

namespace norvane::store {

class StoredItems {
 public:
  // The index of the leaf whose image (as its block holds it) is `image`,
  // read from the image alone; null when it would not pay (its keys and
  // places take more room than the image) or cannot be made (a value
  // beginning with bytes it shares with the item before, or an image that
  // does not decode, which decoding the page then reports).
  static std::unique_ptr<StoredItems> Of(std::string_view image);
  // The same into this index, whose room is kept; false where Of gives null.
  bool Read(std::string_view image);

  // The item with `key` in the leaf whose image is `image`, its bytes
  // written into `scratch`, which the view shows.
  std::optional<ItemView> Find(std::string_view image, std::string_view key, std::string& scratch) const;
  std::size_t heap_bytes() const;

 private:
  struct Entry {
    std::uint16_t key_end;       // where the item's key ends in keys_
    std::uint16_t value_length;
    std::uint16_t value_at;      // where the value begins among the plain packed items
    std::uint16_t group_stream;  // compressed images: the group to decode it from
    std::uint16_t group_plain;
  };

  std::string_view KeyAt(std::size_t index) const;

  std::string keys_;
  std::vector<Entry> entries_;
  bool compressed_ = false;
};

}  // namespace norvane::store
