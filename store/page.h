#pragma once
// One page of the tree in memory: its decoded items, its level, its full size
// (the measure that decides splitting) and the bookkeeping of the page cache.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "store/item.h"
#include "store/page_items.h"

namespace norvane::store {

inline constexpr std::size_t kUnit = 256;              // pages are sized in these
inline constexpr std::size_t kHeaderBytes = 512;       // the file header
inline constexpr std::size_t kPageHeaderBytes = 13;
inline constexpr int kMaxClass = 59;
inline constexpr std::size_t kMaxPageBytes = kMaxClass * kUnit;  // 15104
inline constexpr std::uint32_t kSplitSize = 15094;
inline constexpr std::uint32_t kSplitSizeManyItems = 4096;
inline constexpr std::size_t kManyItems = 20;

inline std::uint64_t PageOffset(std::int32_t number) {
  return kUnit * static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) + kHeaderBytes;
}

inline constexpr std::uint8_t kPrefixesInexact = 0xFF;
// How many searches of a page go by its keys alone before its prefixes are
// worked out.
inline constexpr std::uint8_t kSearchesByKeys = 3;

// The fields a descent reads come first and share two cache lines: level,
// the cache's used mark and the search prefixes in the first, the child
// pointers in the second; items start the third.
struct alignas(64) Page {
  std::int32_t number = 0;           // negative until the page has a block
  std::uint8_t level = 0;            // 0 leaf; n: children are of level n - 1
  bool used = false;                 // found in the cache since eviction last looked at it
  // For searches that touch the items themselves only when prefixes tie:
  // key bytes all items share, and the KeyPrefix of each item's key after
  // them. Kept in step by the item changes below; built again at the next
  // search when its count differs from the items'. When every key has the
  // same number of bytes after the shared ones, at most eight, the prefixes
  // tell the keys apart by themselves: `prefix_exact_tail` is that number
  // (kPrefixesInexact otherwise).
  std::uint8_t prefix_exact_tail = kPrefixesInexact;
  std::uint8_t searches_by_keys = 0;  // searches made without the prefixes
  std::vector<std::uint64_t> key_prefixes;
  std::string key_shared;
  // Branch pages: the cached child pages by index (null where not yet
  // noted), good while no page has left the cache since they were noted,
  // that is while the cache's departure count is `child_pages_departures`.
  std::vector<Page*> child_pages;
  std::vector<std::int32_t> children;  // branch pages: one child per item
  std::uint64_t child_pages_departures = 0;
  std::uint32_t full_size = kPageHeaderBytes;
  int block_class = 0;               // class of the block it occupies (0: none)
  PageItems items;
  std::uint64_t version = 0;         // changes whenever items come, go or move
  bool dirty = false;
  bool image_current = false;
  std::string image;                 // the encoded image while `image_current`
  // A changed leaf spilled past the data end (store/page_spill.cpp) keeps
  // only this and its place among the changed pages: its image's offset and
  // size there, and its smallest key, through which its parent is found.
  bool spilled = false;
  std::uint32_t spill_size = 0;
  std::uint64_t spill_offset = 0;
  std::string spill_smallest;

  // Page cache bookkeeping.
  std::uint32_t listed_bytes = 0;    // clean pages: the heap bytes counted for their list
  Page* list_prev = nullptr;
  Page* list_next = nullptr;
  std::size_t dirty_slot = 0;        // changed pages: where the cache's array of them holds it

  std::size_t last_insert = 0;       // where InsertItem last put an item
  std::uint32_t run_inserts = 0;     // inserts in a row, each just after the one before

  bool is_leaf() const { return level == 0; }
  // What the page takes of the heap, for the cache's budget: the page, its
  // image, its items with the prefixes and child pointers that searches add
  // to them.
  std::size_t HeapBytes() const {
    std::size_t bytes = sizeof(Page) + image.capacity();
    bytes += items.heap_bytes() + key_shared.size() + children.capacity() * sizeof(std::int32_t);
    bytes += std::max(key_prefixes.capacity(), items.size()) * sizeof(std::uint64_t);
    return bytes + std::max(child_pages.capacity(), children.size()) * sizeof(Page*);
  }
  void InsertItem(std::size_t at, ItemView item) {
    run_inserts = at == last_insert + 1 ? run_inserts + 1 : 0;
    last_insert = at;
    if (KeyPrefixesCurrent() && item.key().starts_with(key_shared)) {
      key_prefixes.insert(key_prefixes.begin() + static_cast<std::ptrdiff_t>(at), PrefixAfterShared(item));
      KeepExactness(item);
    } else {
      ForgetKeyPrefixes();
    }
    // A page taking a run of items doubles its room; others grow by a
    // quarter: a decoded page has no room to spare, and most pages that take
    // an item out of a run take only a few.
    items.insert(at, item, run_inserts != 0);
  }
  void EraseItem(std::size_t at) {
    if (KeyPrefixesCurrent()) key_prefixes.erase(key_prefixes.begin() + static_cast<std::ptrdiff_t>(at));
    items.erase(at);
  }
  void ReplaceItem(std::size_t at, ItemView item) {
    if (KeyPrefixesCurrent() && item.key().starts_with(key_shared)) {
      key_prefixes[at] = PrefixAfterShared(item);
      KeepExactness(item);
    } else {
      ForgetKeyPrefixes();
    }
    items.replace(at, item);
  }
  void ForgetKeyPrefixes() { key_prefixes.clear(); }
  void ForgetChildPages() { child_pages.clear(); }

  const std::vector<std::uint64_t>& KeyPrefixes() {
    if (key_prefixes.size() != items.size()) {
      key_prefixes.clear();
      // Items are in key order: what the first and last share, all share.
      const std::string_view first = items.empty() ? std::string_view() : items.front().key();
      key_shared = first.substr(0, items.empty() ? 0 : SharedLength(first, items.back().key()));
      const std::size_t tail = first.size() - key_shared.size();
      prefix_exact_tail = items.empty() || tail > 8 ? kPrefixesInexact : static_cast<std::uint8_t>(tail);
      for (const ItemView item : items) {
        key_prefixes.push_back(PrefixAfterShared(item));
        KeepExactness(item);
      }
    }
    return key_prefixes;
  }
  void KeepExactness(ItemView item) {
    if (item.key().size() != key_shared.size() + prefix_exact_tail) prefix_exact_tail = kPrefixesInexact;
  }
  // What an item adds to the full size besides its bytes.
  std::uint32_t ItemOverhead() const { return is_leaf() ? 5 : 9; }
  std::uint32_t ItemCost(ItemView item) const {
    return static_cast<std::uint32_t>(item.size()) + ItemOverhead();
  }
  void RecomputeFullSize() {
    full_size = kPageHeaderBytes;
    for (const ItemView item : items) full_size += ItemCost(item);
  }
  bool KeyPrefixesCurrent() const { return key_prefixes.size() == items.size(); }
  std::uint64_t PrefixAfterShared(ItemView item) const {
    return KeyPrefix(item.key().substr(key_shared.size()));
  }
  bool NeedsSplit() const { return NeedsSplitAt(full_size, items.size()); }
  // Whether adding `item` would make the page need a split.
  bool NeedsSplitWith(ItemView item) const {
    return NeedsSplitAt(full_size + ItemCost(item), items.size() + 1);
  }
  static bool NeedsSplitAt(std::uint32_t size, std::size_t count) {
    return size > kSplitSize || (size > kSplitSizeManyItems && count > kManyItems);
  }
};

}  // namespace norvane::store
