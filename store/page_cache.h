#pragma once
// The pages of one open file held in memory, found by page number.
// Clean pages are on a list in the order they came in and, while together
// with the leaves held by their images alone (the shelf) they take more of
// the heap than a budget, the oldest unused decoded pages leave first, a
// leaf with its stored image going to the shelf; once decoded pages are down
// to an eighth of the budget, the shelf's oldest unused images go. Dirty
// pages are on a list of their own and stay until a commit writes them.
// Clean and dirty pages share one budget of heap bytes: the clean pages
// and the shelf get what the dirty ones leave.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/image_shelf.h"
#include "store/page.h"
#include "store/page_table.h"

namespace norvane::store {

// The heap bytes of pages, clean and changed together, a cache keeps by
// default. A leaf held by its image alone takes about a quarter of the room
// it takes decoded: this holds the leaves of a file of a million people
// (40 MiB on disk) by their images, while the store's memory stays below
// 48 MiB in every workload the benchmark runs.
inline constexpr std::size_t kDefaultCacheBudget = 40u << 20;

class PageCache {
 public:
  explicit PageCache(std::size_t budget = kDefaultCacheBudget) : budget_(budget), clean_budget_(budget) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The cached page `number`, marked as used; nullptr when not cached
  // (a leaf on the shelf is not).
  Page* Find(std::int32_t number);
  // Takes a page in (clean or dirty as its mark says) and stamps it.
  Page* Add(std::unique_ptr<Page> page);
  // An empty page to fill: one that eviction gave up, else a new one, with
  // items that a page gave up and that keep their room (decoding into them
  // allocates nothing).
  std::unique_ptr<Page> TakeSpare();
  // The leaves held by their images alone. A page number is either in the
  // cache or on the shelf, never both.
  ImageShelf& shelf() { return shelf_; }
  void Remove(Page* page);
  // Notes that a changed page has let its items go (it keeps its place
  // among the changed pages): pointers noted to pages lapse, as when a page
  // leaves.
  void Hollowed() { ++departures_; }
  void Renumber(Page* page, std::int32_t number);
  void MarkDirty(Page* page);
  void MarkClean(Page* page);
  // Drops every page, dirty ones included.
  void Clear();
  // Applies the eviction rule to the clean pages.
  void Evict() { EvictDownTo(clean_budget_); }
  // Once the clean pages and the shelf take more than the budget, evicts
  // down to 15/16 of it: a page leaving makes every noted pointer to a page
  // lapse, and evicting in batches lets those hold for many operations
  // between.
  void Trim() {
    if (held_bytes() > clean_budget_) EvictDownTo(clean_budget_ - clean_budget_ / 16);
  }
  // Whether the clean pages and the shelf fill most of the budget (7/8 of
  // it): leaves are then best held by their images alone, and decoded only
  // to be walked or changed.
  bool Crowded() const { return held_bytes() >= clean_budget_ - clean_budget_ / 8; }
  // The heap bytes clean and dirty pages share. The clean pages and the
  // shelf may take what the dirty ones leave of it, and at least a quarter
  // of it.
  void set_budget(std::size_t bytes) {
    budget_ = bytes;
    ShareBudget();
  }
  std::size_t budget() const { return budget_; }
  std::size_t clean_budget() const { return clean_budget_; }
  // Notes that a dirty page's heap bytes may have changed (it was spilled or
  // refilled); MeasureDirty counts them again.
  void Resized(const Page* page) {
    if (page->dirty) NoteToMeasure(page->dirty_slot);
  }
  // Counts again the heap bytes of the dirty pages marked or resized since
  // it last ran, and gives the clean pages what the dirty ones leave.
  void MeasureDirty();
  // The same once a few dozen pages are to be measured: measuring reads
  // parts of a page a change need not touch, and the pages an operation
  // changes are mostly the ones the operations before it changed.
  void MeasureDirtyInBatches() {
    if (remeasure_.size() >= kMeasureBatch) MeasureDirty();
  }
  // The heap bytes of the dirty pages as last measured.
  std::size_t dirty_bytes() const { return dirty_bytes_; }
  std::size_t dirty_bytes(const Page& page) const { return dirty_measured_[page.dirty_slot]; }

  std::vector<Page*> DirtyPages() const;
  std::size_t dirty_count() const { return dirty_.size(); }
  // Changes whenever a page is marked changed, renumbered or removed, or
  // the cache is cleared.
  std::uint64_t generation() const { return generation_; }
  // Changes whenever a page leaves the cache (removed, evicted or cleared),
  // so that pointers to cached pages noted under the same count still hold.
  std::uint64_t departures() const { return departures_; }
  std::size_t clean_count() const { return clean_.count; }
  std::size_t clean_bytes() const { return clean_.bytes; }
  // The heap bytes of the clean pages and the shelf.
  std::size_t held_bytes() const { return clean_.bytes + shelf_.bytes(); }

 private:
  struct List {
    Page* head = nullptr;  // least recently used first
    Page* tail = nullptr;
    std::size_t count = 0;
    std::size_t bytes = 0;  // heap bytes of the pages when listed
    void PushBack(Page* page);
    void Unlink(Page* page);
  };

  // Evicted pages kept to be filled again: at least a few, else as many
  // as the room Trim leaves below the budget holds.
  static constexpr std::size_t kSpares = 4;
  static constexpr std::size_t kSpareItems = 16;
  static constexpr std::size_t kMeasureBatch = 64;

  void EvictDownTo(std::size_t bytes);
  void EvictOldestDecoded();
  std::unique_ptr<Page> Unlink(Page* page);
  void KeepSpareItems(PageItems& items);
  void KeepSpare(std::unique_ptr<Page> page);
  void AddDirty(Page* page);
  void RemoveDirty(Page* page);
  // A page changed by one operation is mostly marked several times over.
  void NoteToMeasure(std::size_t slot) {
    if (remeasure_.empty() || remeasure_.back() != slot) remeasure_.push_back(slot);
  }
  void ShareBudget() { clean_budget_ = std::max(budget_ / 4, budget_ - std::min(budget_, dirty_bytes_)); }

  PageTable<Page> table_;
  ImageShelf shelf_;
  List clean_;
  // The changed pages in an array, not a list: a commit goes through them
  // several times, and reading an array's pointers does not wait for each
  // page's memory in turn.
  std::vector<Page*> dirty_;
  // The heap bytes of each dirty page as last measured, by slot, and their
  // sum: apart from the pages, which a measure would otherwise read a line
  // more of.
  std::vector<std::size_t> dirty_measured_;
  std::size_t dirty_bytes_ = 0;
  // Slots of dirty_ whose pages are to be measured again (a page changes
  // after it is marked; a slot is noted again whenever its page moves).
  std::vector<std::size_t> remeasure_;
  std::size_t budget_;
  std::size_t clean_budget_;
  std::uint64_t generation_ = 0;
  std::uint64_t departures_ = 0;
  std::vector<std::unique_ptr<Page>> spares_;
  std::size_t spare_bytes_ = 0;
  std::vector<PageItems> spare_items_;
};

}  // namespace norvane::store
