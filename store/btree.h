#pragma once
// The B+ tree of items that the pages of a file form. Leaves hold the items;
// a branch entry is a copy of its child's smallest item with the child's
// number. The empty item (no key, no value) is the first item of the leftmost
// page at every level and is never found, inserted or deleted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/page_source.h"

namespace norvane::store {

class Tree {
 public:
  explicit Tree(PageSource& pages) : pages_(pages) {}

  // A place in a leaf: the page and the item's index there.
  struct Position {
    Page* page = nullptr;
    std::size_t index = 0;
  };

  // The item with `key`; the returned view lives until the next change or
  // find. Without `where`, a leaf the cache holds by its image alone is
  // searched as it is.
  std::optional<ItemView> Find(std::string_view key, Position* where = nullptr);
  // The index of the item with `key` in the leaf `page`, without a descent;
  // false when the page does not hold it.
  static bool FindInLeaf(Page& leaf, std::string_view key, std::size_t& index);
  // The last item whose key is below `key`; null when that is the empty item.
  std::optional<ItemView> FindLastBelow(std::string_view key, Position* where = nullptr);
  // The first item whose key is above `key`.
  std::optional<ItemView> FindNextAbove(std::string_view key, Position* where = nullptr);

  // Brings what finding each of `keys` will read (pages of the path, the
  // item and its bytes) into the processor's caches ahead of the finds. The
  // descents go one level at a time for all keys together, so that their
  // waits for memory overlap; only pages already cached and noted by their
  // parents are visited. Nothing changes.
  void Prefetch(const std::vector<std::string>& keys);

  enum class Seek { kFind, kLastBelow, kNextAbove };
  // Find, FindLastBelow or FindNextAbove as `seek` says.
  std::optional<ItemView> Search(Seek seek, std::string_view key, Position* where = nullptr);

  // Adds `item`; an existing equal key is a consistency failure (706).
  void Insert(ItemView item);
  // Adds `item` unless an item with its key exists; returns that item then
  // (the view lives until the next change), else nothing.
  std::optional<ItemView> InsertUnlessPresent(ItemView item);
  // Inserts `item`, or makes the item with its key `item` (the tree then
  // stands as deleting and inserting would have left it).
  void Put(ItemView item);

  // The place of the item with `key`, followed, when it is the first of its
  // page, by the parent entries that copy it, up to the first entry that is
  // not the first of its page; false when there is no such item.
  bool FindCopies(std::string_view key, std::vector<Position>& copies);

  // Removes the item with `key`; false when there is none.
  bool Delete(std::string_view key);

  // Points the reference to `page` (its parent entry or the root number) at
  // `number`. The parent is found by searching with the page's smallest item.
  void Renumber(Page& page, std::int32_t number);
  // The same for a page that is not the root and need not be in memory: the
  // parent entry for page `old_number` of `level`, whose smallest key is
  // `smallest`, is pointed at `number`.
  void RenumberChild(std::string_view smallest, std::uint8_t level, std::int32_t old_number,
                     std::int32_t number);

  // A fresh tree: a root leaf holding the empty item.
  void CreateRoot();

 private:
  struct Step {
    Page* page;
    std::size_t index;  // the entry followed (branch) or the item found (leaf)
    bool above = false;  // leaf: the key sought is known to sort after that item
  };
  enum class Bound { kAtOrBelow, kBelow };

  // Descends from the root to a leaf, taking at each branch the last entry at
  // or below (or strictly below) `key`; false when there is no tree.
  bool Descend(std::string_view key, Bound bound, std::vector<Step>& path, std::uint8_t stop_level = 0);
  Page& Child(Page& parent, std::size_t index);
  // The item with `key` in the leaf `index` of the level-1 page `parent`.
  std::optional<ItemView> FindInChild(Page& parent, std::size_t index, std::string_view key);
  // Leaves where items went in lately, with the least key known to lie
  // beyond each: a run of inserts into one leaf (items arriving in order)
  // finds it without a descent. A hint holds while its leaf keeps the
  // version it had after the last insert and no page has left since.
  struct LeafHint {
    Page* leaf = nullptr;
    std::uint64_t version = 0;
    std::uint64_t departures = 0;
    std::string lower;     // the key of the leaf's first item
    bool bounded = false;  // false: nothing lies beyond the leaf
    std::string upper;
  };

  Step& LeafForInsert(ItemView item);
  LeafHint* HintFor(ItemView item);
  static bool Takes(const LeafHint& hint, ItemView item, std::uint64_t departures);
  void NoteHint();
  static bool Holds(const Step& leaf, std::string_view key);
  void InsertAtLeaf(Step& leaf, ItemView item);
  void SplitAlongPath(std::size_t depth_count);
  void SplitIfNeeded(Page& page, Page* parent, std::size_t index);
  static bool RangeFits(const Page& page, std::size_t from, std::size_t to);
  static std::size_t SplitPoint(const Page& page);
  Page& SplitOff(Page& page);
  Page& PushRootDown(Page& root);
  static void InsertEntry(Page& parent, std::size_t at, ItemView smallest, std::int32_t child);
  static void RemoveEntry(Page& parent, std::size_t at);

  PageSource& pages_;
  std::vector<Step> path_;
  std::string found_;  // the item Find took from a leaf held by its stored image alone
  std::array<LeafHint, 4> hints_;
  std::size_t next_hint_ = 0;
  LeafHint* insert_hint_ = nullptr;  // the hint of the leaf LeafForInsert gave
};

}  // namespace norvane::store
