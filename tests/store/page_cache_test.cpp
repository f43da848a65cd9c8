#include <gtest/gtest.h>

#include <functional>

#include "store/page_cache.h"
#include "store/page_image.h"

namespace norvane::store {
namespace {

Page* AddClean(PageCache& cache, std::int32_t number) {
  auto page = std::make_unique<Page>();
  page->number = number;
  return cache.Add(std::move(page));
}

TEST(PageCache, FindsPagesInEveryBucketAndAfterRenumbering) {
  PageCache cache;
  for (std::int32_t n = -150; n < 150; ++n) AddClean(cache, n);
  for (std::int32_t n = -150; n < 150; ++n) ASSERT_NE(cache.Find(n), nullptr) << n;
  Page* page = cache.Find(7);
  cache.Remove(cache.Find(107));  // a page of the same bucket
  // Renumbering keeps the Page object and changes only the number it is found under, so a pointer
  // held by a caller stays good.
  cache.Renumber(page, 1007);
  EXPECT_EQ(cache.Find(7), nullptr);
  EXPECT_EQ(cache.Find(1007), page);
}

// Test pages are empty: each counts the heap bytes of an empty page.
const std::size_t kPageBytes = Page{}.HeapBytes();

TEST(PageCache, CleanPagesStayWithinTheBudgetHoweverSeldomUsed) {
  PageCache cache(150 * kPageBytes);
  for (std::int32_t n = 0; n < 150; ++n) AddClean(cache, n);
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 150u);
  EXPECT_EQ(cache.clean_bytes(), 150 * kPageBytes);
}

TEST(PageCache, BeyondTheBudgetTheOldestUnusedPagesGoFirst) {
  PageCache cache(100 * kPageBytes);
  for (std::int32_t n = 0; n < 120; ++n) AddClean(cache, n);
  // 120 pages against room for 100 means 20 must go. Find counts as a use, so 0-9 become newer
  // than 119.
  for (std::int32_t n = 0; n < 10; ++n) cache.Find(n);  // 10-29 are now the oldest unused
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 100u);
  for (std::int32_t n = 0; n < 10; ++n) EXPECT_NE(cache.Find(n), nullptr) << n;
  for (std::int32_t n = 10; n < 30; ++n) EXPECT_EQ(cache.Find(n), nullptr) << n;
  for (std::int32_t n = 30; n < 120; ++n) EXPECT_NE(cache.Find(n), nullptr) << n;
}

// Trim leaves the pages alone within the budget and, past it, takes them
// down to 15/16 of it at once.
TEST(PageCache, TrimEvictsInBatches) {
  PageCache cache(160 * kPageBytes);
  for (std::int32_t n = 0; n < 160; ++n) AddClean(cache, n);
  cache.Trim();
  EXPECT_EQ(cache.clean_count(), 160u);
  AddClean(cache, 160);
  cache.Trim();
  EXPECT_EQ(cache.clean_count(), 150u);
}

TEST(PageCache, TwentyCleanPagesAlwaysStay) {
  // A budget of 0 would empty the list, but the floor of 20 pages holds: of 0-49 the last added,
  // 30-49, stay.
  PageCache cache(0);
  for (std::int32_t n = 0; n < 50; ++n) AddClean(cache, n);
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 20u);
  EXPECT_NE(cache.Find(30), nullptr);
  EXPECT_EQ(cache.Find(29), nullptr);
}

// The generation tells changes apart from reads and evictions.
TEST(PageCache, TheGenerationChangesWithChangesOnly) {
  PageCache cache(0);
  for (std::int32_t n = 0; n < 30; ++n) AddClean(cache, n);
  const std::uint64_t start = cache.generation();
  cache.Find(3);
  cache.Evict();
  EXPECT_EQ(cache.generation(), start) << "reads and evictions change nothing";
  std::uint64_t last = start;
  // Find(3) made page 3 recent, so eviction left 3 and 11-29, and pages 25, 26 and 27 are still
  // there to be changed.
  for (auto change : std::vector<std::function<void()>>{
           [&] { cache.MarkDirty(cache.Find(25)); }, [&] { cache.Renumber(cache.Find(26), 99); },
           [&] { cache.Remove(cache.Find(27)); }, [&] { cache.Clear(); }}) {
    change();
    EXPECT_GT(cache.generation(), last);
    last = cache.generation();
  }
}

// A page may grow while dirty: it counts with the size it had when listed.
TEST(PageCache, CleanBytesFollowPagesThroughChanges) {
  PageCache cache;
  Page* page = AddClean(cache, 1);
  AddClean(cache, 2);
  cache.MarkDirty(page);
  page->image.assign(4000, 'x');
  EXPECT_EQ(cache.clean_bytes(), kPageBytes);
  cache.MarkClean(page);
  EXPECT_EQ(cache.clean_bytes(), page->HeapBytes() + kPageBytes);
  cache.Remove(page);
  EXPECT_EQ(cache.clean_bytes(), kPageBytes);
}

// A clean leaf read from its block: a thousand bytes of items, its image.
Page* AddRead(PageCache& cache, std::int32_t number, std::uint8_t level = 0) {
  auto page = std::make_unique<Page>();
  page->number = number;
  page->level = level;
  page->items.insert(0, Item::Make(std::string(1000, 'k')));
  if (level != 0) page->children.push_back(1);
  page->RecomputeFullSize();
  EncodePage(*page, page->image);
  SetImageNumber(page->image, number);
  page->image_current = true;
  return cache.Add(std::move(page));
}

// Beyond the budget decoded pages leave first, a leaf with its image going
// to the shelf (which holds its stored bytes alone) and a branch page or a
// page without an image going altogether, until decoded pages are down to
// an eighth of the budget; then the shelf's oldest images go. A page
// leaving makes noted pointers lapse; its items serve the next page decoded.
TEST(PageCache, LeavesGoToTheShelfBeforeTheyLeave) {
  PageCache cache;
  for (std::int32_t n = 0; n < 40; ++n) AddRead(cache, n, n == 0 ? 1 : 0);
  cache.Find(1)->image_current = false;
  const std::size_t decoded = cache.Find(2)->HeapBytes();
  const std::string image = cache.Find(2)->image;
  for (std::int32_t n = 0; n < 40; ++n) cache.Find(n)->used = false;
  cache.set_budget(30 * decoded);
  const std::uint64_t departures = cache.departures();
  cache.Evict();
  EXPECT_GT(cache.departures(), departures) << "pointers noted to pages that left must not be followed";
  EXPECT_LE(cache.held_bytes(), 30 * decoded);
  const std::size_t left = 40 - cache.clean_count();
  ASSERT_GE(left, 3u);
  EXPECT_EQ(cache.shelf().count(), left - 2) << "the branch page and the leaf without an image are gone";
  for (std::int32_t n = 0; n < 40; ++n) {
    EXPECT_EQ(cache.Find(n) == nullptr, n < static_cast<std::int32_t>(left)) << "oldest first: " << n;
    EXPECT_EQ(cache.shelf().Find(n).has_value(), n >= 2 && n < static_cast<std::int32_t>(left)) << n;
  }
  std::string block;
  ASSERT_TRUE(cache.shelf().Take(2, block));
  EXPECT_EQ(block, image) << "the block comes back whole, filler and all";
  EXPECT_LT(cache.shelf().bytes(), (left - 3) * (image.size() + 64));
  std::unique_ptr<Page> spare = cache.TakeSpare();
  EXPECT_GE(spare->items.heap_bytes(), 1000u);

  cache.set_budget(0);
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 20u);
  EXPECT_EQ(cache.shelf().count(), 0u);
}

TEST(PageCache, DirtyPagesAreNeverEvicted) {
  PageCache cache;
  for (std::int32_t n = 0; n < 200; ++n) cache.MarkDirty(AddClean(cache, n));
  cache.Evict();
  EXPECT_EQ(cache.dirty_count(), 200u);
  EXPECT_EQ(cache.DirtyPages().size(), 200u);
  cache.MarkClean(cache.Find(5));
  EXPECT_EQ(cache.clean_count(), 1u);
}

// Dirty pages are measured when the cache is told to: after they changed,
// moved in the array of dirty pages or left it. The clean pages get what
// they leave of the budget, and at least a quarter of it.
TEST(PageCache, DirtyPagesTakeTheirBytesFromTheCleanPages) {
  PageCache cache(100 * kPageBytes);
  std::vector<Page*> dirty;
  for (std::int32_t n = 0; n < 40; ++n) {
    dirty.push_back(AddClean(cache, n));
    cache.MarkDirty(dirty.back());
  }
  cache.MeasureDirty();
  EXPECT_EQ(cache.dirty_bytes(), 40 * kPageBytes);
  EXPECT_EQ(cache.clean_budget(), 60 * kPageBytes);

  // Pages grow after they are marked; the last one moves into the slot of
  // one leaving, grown too.
  for (Page* page : {dirty[3], dirty.back()}) {
    cache.MarkDirty(page);
    page->items.insert(0, Item::Make(std::string(10 * kPageBytes, 'k')));
  }
  const std::size_t grown = dirty[3]->HeapBytes();
  cache.MarkClean(dirty[0]);
  cache.MeasureDirty();
  EXPECT_EQ(cache.dirty_bytes(), 37 * kPageBytes + 2 * grown);
  EXPECT_EQ(cache.clean_budget(), 100 * kPageBytes - cache.dirty_bytes());

  for (Page* page : dirty) {
    page->items.insert(0, Item::Make(std::string(kPageBytes, 'k')));
    cache.Resized(page);
  }
  cache.MeasureDirty();
  EXPECT_GT(cache.dirty_bytes(), 100 * kPageBytes);
  EXPECT_EQ(cache.clean_budget(), 25 * kPageBytes);
  cache.Remove(dirty[5]);
  cache.Clear();
  EXPECT_EQ(cache.dirty_bytes(), 0u);
  EXPECT_EQ(cache.clean_budget(), 100 * kPageBytes);
}

}  // namespace
}  // namespace norvane::store
