#pragma once
// The pages of one open file held in memory, found by page number.
// Clean pages are on a list in the order they came in and are evicted, the
// oldest unused first, when together they exceed a budget of plain page
// bytes; dirty pages are on a list of their own and stay until a commit
// writes them.

#include <cstdint>
#include <memory>
#include <vector>

#include "store/page.h"
#include "store/page_table.h"

namespace norvane::store {

// The plain bytes of clean pages a cache keeps by default: enough for the
// working set of a file of a few hundred thousand records.
inline constexpr std::size_t kDefaultCleanBudget = 32u << 20;
// For a larger file the budget grows with the file, up to this: the records
// and keys a scan of the whole file meets then stay in memory.
inline constexpr std::size_t kLargestCleanBudget = 256u << 20;

class PageCache {
 public:
  explicit PageCache(std::size_t clean_budget = kDefaultCleanBudget) : clean_budget_(clean_budget) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The cached page `number`, marked as used; nullptr when not cached.
  Page* Find(std::int32_t number);
  // Takes a page in (clean or dirty as its mark says) and stamps it.
  Page* Add(std::unique_ptr<Page> page);
  // An empty page to fill: one that eviction gave up, whose items keep
  // their room (decoding into them allocates nothing), else a new one.
  std::unique_ptr<Page> TakeSpare();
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
  void Evict();
  void set_clean_budget(std::size_t bytes) { clean_budget_ = bytes; }
  std::size_t clean_budget() const { return clean_budget_; }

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

 private:
  struct List {
    Page* head = nullptr;  // least recently used first
    Page* tail = nullptr;
    std::size_t count = 0;
    std::size_t bytes = 0;  // full sizes of the pages when listed
    void PushBack(Page* page);
    void Unlink(Page* page);
  };

  static constexpr std::size_t kSpares = 4;

  std::unique_ptr<Page> Unlink(Page* page);
  void AddDirty(Page* page);
  void RemoveDirty(Page* page);

  PageTable table_;
  List clean_;
  // The changed pages in an array, not a list: a commit goes through them
  // several times, and reading an array's pointers does not wait for each
  // page's memory in turn.
  std::vector<Page*> dirty_;
  std::size_t clean_budget_;
  std::uint64_t generation_ = 0;
  std::uint64_t departures_ = 0;
  std::vector<std::unique_ptr<Page>> spares_;
};

}  // namespace norvane::store
