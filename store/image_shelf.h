#pragma once
// The leaves a page cache holds by their stored images alone. A leaf the
// cache has no room to keep decoded waits here as the bytes of its block up
// to its stored size (the filler after them is not kept), in one allocation
// with a few bytes of bookkeeping: a budget holds about four times as many
// leaves this way as decoded, and a find searches the image itself
// (store/stored_items.h). Images leave, oldest unused first, by the same
// clock rule as the cache's decoded pages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/page_table.h"

namespace norvane::store {

class ImageShelf {
 public:
  ImageShelf() = default;
  ~ImageShelf() { Clear(); }
  ImageShelf(const ImageShelf&) = delete;
  ImageShelf& operator=(const ImageShelf&) = delete;

  // The stored image of leaf `number`, marked used; nothing when not shelved.
  // The view holds until the shelf next changes.
  std::optional<std::string_view> Find(std::int32_t number);
  // Brings the start of leaf `number`'s image, when shelved, into the
  // processor's cache, reading nothing of it.
  void Prefetch(std::int32_t number) const;
  // Shelves the image of leaf `number` (its block, or its stored part),
  // which is not shelved yet.
  void Put(std::int32_t number, std::string_view image);
  // Takes leaf `number` off the shelf, its block (filler restored) into
  // `block`; false when it is not shelved.
  bool Take(std::int32_t number, std::string& block);
  void Remove(std::int32_t number);
  // Lets go of the oldest image not used since the clock last passed it;
  // false when the shelf is empty.
  bool EvictOne();
  void Clear();

  std::size_t count() const { return table_.size(); }
  // The heap bytes the images and their bookkeeping take.
  std::size_t bytes() const { return bytes_; }

 private:
  struct Shelved {
    std::int32_t number;
    std::uint32_t size;       // the stored bytes that follow this header
    std::uint32_t clock_slot;
    bool used;
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };

  static std::size_t HeapBytesOf(std::size_t size);
  void Release(Shelved* image);

  PageTable<Shelved> table_;
  // The clock: images in the order they came, with holes where some left.
  std::vector<Shelved*> clock_;
  std::vector<std::uint32_t> holes_;
  std::size_t hand_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace norvane::store
