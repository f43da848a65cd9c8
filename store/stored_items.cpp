/*
 * Checks the header of a leaf's stored image, then has FindPackedItem walk the packed items
 * through a decoder kept per thread.
 */
#include "store/stored_items.h"

#include "store/little_endian.h"
#include "store/page_image.h"
#include "store/run_length.h"

namespace norvane::store {

using little_endian::Get16;
using namespace image_field;

PackedFind FindStoredItem(std::string_view image, std::string_view key, std::string& scratch, ItemView& found) {
  if (image.size() < kPageHeaderBytes || image[kLevel] != 0) return PackedFind::kMalformed;
  const std::size_t stored_size = Get16(image, kStoredSize);
  const std::size_t plain_size = Get16(image, kPlainSize);
  const std::size_t count = Get16(image, kItemCount);
  // Both sizes include the kChildren bytes before the items, so these tests keep the subtractions
  // below from wrapping around. Equal sizes mean the items are not compressed.
  if (count == 0 || stored_size < kChildren || stored_size > plain_size || stored_size > image.size()) {
    return PackedFind::kMalformed;
  }
  thread_local RunDecoder packed;
  packed.Start(image.substr(kChildren, stored_size - kChildren), plain_size - kChildren, stored_size < plain_size);
  return FindPackedItem(packed, count, key, scratch, found);
}

}  // namespace norvane::store
