#pragma once
// The items of one page, in key order: their bytes side by side in one
// buffer, and for each item where its bytes lie, how many there are and how
// many of them are key. A page's items thus take little more memory than its
// plain image and lie together; decoding a page fills two blocks instead of
// allocating per item.
//
// Inserting an item appends its bytes; removing or shortening one leaves a
// hole. When the buffer has to grow, the items move into the new one in key
// order, leaving the holes behind.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "store/item.h"

namespace norvane::store {

class PageItems {
 public:
  PageItems() = default;
  PageItems(const PageItems& other) { *this = other; }
  PageItems(PageItems&& other) noexcept { *this = std::move(other); }
  PageItems& operator=(const PageItems& other);
  PageItems& operator=(PageItems&& other) noexcept;
  explicit PageItems(const std::vector<Item>& items);

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  ItemView operator[](std::size_t at) const {
    const Slot& slot = slots_[at];
    return {bytes_.get() + slot.offset, slot.length, slot.key_length};
  }
  ItemView front() const { return (*this)[0]; }
  ItemView back() const { return (*this)[size() - 1]; }
  // Where the item's place in the list lies: for prefetching, which then
  // needs no load.
  const void* PlaceOf(std::size_t at) const { return slots_.data() + at; }
  std::vector<Item> ToItems() const;

  class Iterator {
   public:
    Iterator(const PageItems& items, std::size_t at) : items_(&items), at_(at) {}
    ItemView operator*() const { return (*items_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const PageItems* items_;
    std::size_t at_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

  // Puts `item` at index `at`. `item` may lie in these items. A page taking
  // a run of items (`generous`) doubles its room when it must grow; others
  // grow it by a quarter.
  void insert(std::size_t at, ItemView item, bool generous = false);
  void erase(std::size_t at);
  // Makes the item at `at` `item`, in its place when it is no longer.
  void replace(std::size_t at, ItemView item);
  // Writes `value`, as long as the value there, over the value at `at`.
  void OverwriteValue(std::size_t at, std::string_view value);
  // Moves the items from `from` on to the end of `to`.
  void MoveTailTo(std::size_t from, PageItems& to);
  // Empties the list; its room stays for the next items.
  void clear();
  void reserve(std::size_t count, std::size_t bytes);
  // Gathers the items into buffers just large enough for them.
  void shrink_to_fit();
  std::size_t capacity() const { return slots_.capacity(); }
  std::size_t live_bytes() const { return used_ - holes_; }
  // What the items take of the heap: both buffers, room included.
  std::size_t heap_bytes() const { return slots_.capacity() * sizeof(Slot) + capacity_; }
  // What shrink_to_fit would give back.
  std::size_t spare_bytes() const { return heap_bytes() - slots_.size() * sizeof(Slot) - live_bytes(); }

  // Appends an item of `length` bytes, the first `key_length` of them key,
  // and returns where its bytes go: the caller writes every one of them
  // before it appends again. For decoding, which knows the order already.
  char* AppendForOverwrite(std::size_t length, std::size_t key_length) {
    if (used_ + length > capacity_) Room(length, false);
    slots_.push_back({static_cast<std::uint32_t>(used_), static_cast<std::uint16_t>(length),
                      static_cast<std::uint16_t>(key_length)});
    char* at = bytes_.get() + used_;
    used_ += length;
    return at;
  }

 private:
  struct Slot {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t key_length;
  };

  // Makes room for `more` bytes at the end of the buffer.
  void Room(std::size_t more, bool generous);
  void Regather(std::size_t capacity);
  std::uint32_t Append(std::string_view bytes);

  std::vector<Slot> slots_;
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0;      // bytes of the buffer taken, holes included
  std::size_t capacity_ = 0;  // bytes of the buffer
  std::size_t holes_ = 0;     // bytes taken that no item holds
};

}  // namespace norvane::store
