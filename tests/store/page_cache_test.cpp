#include <gtest/gtest.h>

#include "store/page_cache.h"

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
  cache.Renumber(page, 1007);
  EXPECT_EQ(cache.Find(7), nullptr);
  EXPECT_EQ(cache.Find(1007), page);
}

TEST(PageCache, EvictionStopsBelowTwentyCleanPages) {
  PageCache cache;
  for (std::int32_t n = 0; n < 150; ++n) AddClean(cache, n);
  cache.Evict();
  // Pages used only when loaded go, oldest first, while 20 or more remain.
  EXPECT_EQ(cache.clean_count(), 19u);
  EXPECT_EQ(cache.Find(130), nullptr);
  EXPECT_NE(cache.Find(131), nullptr);
}

TEST(PageCache, AboveAHundredCleanPagesEvenBusyPagesGo) {
  PageCache cache;
  for (std::int32_t n = 0; n < 120; ++n) AddClean(cache, n);
  for (int round = 0; round < 20; ++round) {
    for (std::int32_t n = 0; n < 120; ++n) cache.Find(n);  // all busy, page 0 least recently
  }
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 99u);
  EXPECT_EQ(cache.Find(20), nullptr);
  EXPECT_NE(cache.Find(21), nullptr);
}

TEST(PageCache, RecentlyUsedPagesStayAndOnceUsedPagesGo) {
  PageCache cache;
  for (std::int32_t n = 0; n < 30; ++n) AddClean(cache, n);
  // Pages 0-9 stay in use; 10-29 were used once, long ago.
  for (int round = 0; round < 50; ++round) {
    for (std::int32_t n = 0; n < 10; ++n) cache.Find(n);
  }
  cache.Evict();
  EXPECT_EQ(cache.clean_count(), 19u);
  for (std::int32_t n = 0; n < 10; ++n) EXPECT_NE(cache.Find(n), nullptr);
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

}  // namespace
}  // namespace norvane::store
