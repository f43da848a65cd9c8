#pragma once
// A position in item order that survives changes of the tree. It keeps a copy
// of its current item and the place where it last found it; when that page
// has changed or left the cache it finds its place again by key.

#include <cstdint>
#include <optional>

#include "store/item.h"

namespace norvane::store {

class PageStore;

class Cursor {
 public:
  explicit Cursor(PageStore& store) : store_(store) {}

  // The item with the remembered key; none when it no longer exists or is
  // the empty item.
  std::optional<Item> Current();
  // Remembers a copy of `item`.
  void SetTo(const Item& item);
  // Inserts `item` and makes it current.
  void InsertHere(const Item& item);
  // Deletes the current item and makes the one before it current.
  void DeleteCurrent();

 private:
  PageStore& store_;
  Item item_;
  std::int32_t page_number_ = 0;
  std::uint64_t page_version_ = 0;  // 0: no remembered place
  std::size_t index_ = 0;
};

}  // namespace norvane::store
