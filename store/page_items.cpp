/*
 * Keeps a page's items as a table of slots over one byte buffer. Order lives in the slots alone:
 * new bytes go to the end wherever the item is inserted, and bytes given up are only counted as
 * holes. When the buffer runs short, Room picks a new size and Regather copies the live bytes
 * across, after which ItemViews taken earlier dangle.
 */
#include "store/page_items.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace norvane::store {

PageItems::PageItems(const std::vector<Item>& items) {
  std::size_t bytes = 0;
  for (const Item& item : items) bytes += item.size();
  reserve(items.size(), bytes);
  for (const Item& item : items) insert(size(), item);
}

PageItems& PageItems::operator=(const PageItems& other) {
  if (this == &other) return *this;
  clear();
  reserve(other.size(), other.live_bytes());
  for (const ItemView item : other) insert(size(), item);
  return *this;
}

// The source ends as a valid empty list: with its buffer gone, a capacity left above zero would
// let a later insert write through a null pointer.
PageItems& PageItems::operator=(PageItems&& other) noexcept {
  if (this == &other) return *this;
  slots_ = std::move(other.slots_);
  bytes_ = std::move(other.bytes_);
  used_ = std::exchange(other.used_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  holes_ = std::exchange(other.holes_, 0);
  other.slots_.clear();
  return *this;
}

std::vector<Item> PageItems::ToItems() const {
  std::vector<Item> items;
  items.reserve(size());
  for (const ItemView item : *this) items.push_back(Item::Of(item));
  return items;
}

void PageItems::insert(std::size_t at, ItemView item, bool generous) {
  // A place holds lengths of up to 65535 bytes; the tree takes far shorter
  // items, so this guards against a fault elsewhere cutting one short.
  if (item.length > UINT16_MAX) throw std::length_error("item too long for a page");
  if (slots_.size() == slots_.capacity()) {
    // From 40 full slots this goes to 54, or to 84 when generous.
    slots_.reserve(slots_.size() + (generous ? slots_.size() : slots_.size() / 4) + 4);
  }
  std::string copy;  // the item's bytes, when growing the buffer would move them
  if (used_ + item.length > capacity_) {
    const std::less<const char*> before;  // ordered even across blocks
    // Regather frees the old buffer, so an item lying in it is copied out first.
    if (!before(item.data, bytes_.get()) && before(item.data, bytes_.get() + capacity_)) {
      copy.assign(item.bytes());
      item.data = copy.data();
    }
    Room(item.length, generous);
  }
  const Slot slot{Append(item.bytes()), static_cast<std::uint16_t>(item.length), item.key_length};
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), slot);
}

void PageItems::erase(std::size_t at) {
  holes_ += slots_[at].length;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(at));
}

void PageItems::replace(std::size_t at, ItemView item) {
  Slot& slot = slots_[at];
  if (item.length <= slot.length) {
    // The new bytes may overlap the old, hence memmove. Shortening 30 bytes to 20 adds 10 to the
    // holes.
    if (item.length != 0) std::memmove(bytes_.get() + slot.offset, item.data, item.length);
    holes_ += slot.length - item.length;
    slot.length = static_cast<std::uint16_t>(item.length);
    slot.key_length = item.key_length;
    return;
  }
  // Inserting first keeps the old item in place if the insertion throws. `slot` may dangle from
  // here on.
  insert(at + 1, item);
  erase(at);
}

void PageItems::OverwriteValue(std::size_t at, std::string_view value) {
  const Slot& slot = slots_[at];
  if (!value.empty()) std::memmove(bytes_.get() + slot.offset + slot.key_length, value.data(), value.size());
}

void PageItems::MoveTailTo(std::size_t from, PageItems& to) {
  std::size_t bytes = 0;
  for (std::size_t i = from; i < size(); ++i) bytes += slots_[i].length;
  // Used bytes count with their holes, since insert appends behind them; with this much reserved,
  // the loop never regathers. `to` must be another list, or the loop would chase its own growing
  // size.
  to.reserve(to.size() + size() - from, to.used_ + bytes);
  for (std::size_t i = from; i < size(); ++i) to.insert(to.size(), (*this)[i]);
  holes_ += bytes;
  slots_.resize(from);
}

void PageItems::clear() {
  slots_.clear();
  used_ = 0;
  holes_ = 0;
}

void PageItems::reserve(std::size_t count, std::size_t bytes) {
  slots_.reserve(count);
  if (bytes > capacity_) Regather(bytes);
}

void PageItems::shrink_to_fit() {
  slots_.shrink_to_fit();
  Regather(live_bytes());
}

void PageItems::Room(std::size_t more, bool generous) {
  // With 1000 live bytes and 50 more, the new buffer gets 1364 bytes, or 2114 when generous. Holes
  // do not count, so a buffer full of them can come out smaller than before.
  const std::size_t growth = generous ? live_bytes() : live_bytes() / 4;
  Regather(live_bytes() + more + growth + 64);
}

// Copies the items, in key order and without holes, into a new buffer of
// `capacity` bytes (at least what they take).
void PageItems::Regather(std::size_t capacity) {
  capacity = std::max(capacity, live_bytes());
  std::unique_ptr<char[]> bytes(new char[capacity]);
  std::size_t used = 0;
  for (Slot& slot : slots_) {
    if (slot.length != 0) std::memcpy(bytes.get() + used, bytes_.get() + slot.offset, slot.length);
    slot.offset = static_cast<std::uint32_t>(used);
    used += slot.length;
  }
  bytes_ = std::move(bytes);
  used_ = used;
  capacity_ = capacity;
  holes_ = 0;
}

std::uint32_t PageItems::Append(std::string_view bytes) {
  const auto offset = static_cast<std::uint32_t>(used_);
  // An empty item can arrive before there is a buffer, and memcpy must not be given a null pointer
  // even for zero bytes.
  if (!bytes.empty()) std::memcpy(bytes_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return offset;
}

}  // namespace norvane::store
