#pragma once
// The pages of one open file held in memory, found by page number through 100
// hash buckets (page number modulo 100; each bucket hashes again, so that a
// transaction with thousands of changed pages still finds them at once).
// Clean pages are on a recency list and are evicted, least recently used
// first, when together they exceed a budget of plain page bytes; dirty pages
// are on a list of their own and stay until a commit writes them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "store/page.h"

namespace norvane::store {

// The plain bytes of clean pages a cache keeps by default: enough for the
// working set of a file of a few hundred thousand records.
inline constexpr std::size_t kDefaultCleanBudget = 8u << 20;

class PageCache {
 public:
  explicit PageCache(std::size_t clean_budget = kDefaultCleanBudget) : clean_budget_(clean_budget) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The cached page `number`, stamped as used; nullptr when not cached.
  Page* Find(std::int32_t number);
  // Takes a page in (clean or dirty as its mark says) and stamps it.
  Page* Add(std::unique_ptr<Page> page);
  // An empty page to fill: one that eviction gave up, whose items keep
  // their room (decoding into them allocates nothing), else a new one.
  std::unique_ptr<Page> TakeSpare();
  void Remove(Page* page);
  void Renumber(Page* page, std::int32_t number);
  void MarkDirty(Page* page);
  void MarkClean(Page* page);
  // Drops every page, dirty ones included.
  void Clear();
  // Applies the eviction rule to the clean pages.
  void Evict();

  std::vector<Page*> DirtyPages() const;
  std::size_t dirty_count() const { return dirty_.count; }
  std::size_t clean_count() const { return clean_.count; }
  std::size_t clean_bytes() const { return clean_.bytes; }

 private:
  static constexpr int kBuckets = 100;
  struct List {
    Page* head = nullptr;  // least recently used first
    Page* tail = nullptr;
    std::size_t count = 0;
    std::size_t bytes = 0;  // full sizes of the pages when listed
    void PushBack(Page* page);
    void Unlink(Page* page);
  };

  static constexpr std::size_t kSpares = 4;

  static int Bucket(std::int32_t number);
  std::unique_ptr<Page> Unlink(Page* page);
  void MoveToRecentEnd(Page* page);
  void Unhash(Page* page);
  void Hash(Page* page);
  List& ListOf(Page* page) { return page->dirty ? dirty_ : clean_; }

  std::unordered_map<std::int32_t, Page*> buckets_[kBuckets];
  List clean_;
  List dirty_;
  std::size_t clean_budget_;
  std::vector<std::unique_ptr<Page>> spares_;
};

}  // namespace norvane::store
