#include <gtest/gtest.h>

#include <map>
#include <random>

#include "drivers/consistency.h"
#include "store/cursor.h"
#include "store/page_store.h"
#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using testing::FailureOf;
using testing::Key;

// An item whose cost on a leaf (length + 5) is exactly `cost`.
Item ItemOfCost(int n, std::size_t cost) {
  const std::string key = Key(n);
  return Item::Make(key, std::string(cost - 5 - key.size(), 'v'));
}

TEST(Tree, SplitsALeafOfMoreThanTwentyItemsAbove4096) {
  auto store = PageStore::CreateInMemory();
  // The empty item (cost 5) and 19 items of cost 300: 20 items, full size 5718.
  for (int i = 0; i < 19; ++i) store->Insert(ItemOfCost(i, 300));
  EXPECT_EQ(store->changed_pages(), 1u);
  store->Insert(ItemOfCost(19, 300));  // the 21st item
  EXPECT_EQ(store->changed_pages(), 3u);  // a root above two leaves
  EXPECT_TRUE(store->CheckConsistency().empty());
}

TEST(Tree, KeepsTwentyItemsUpTo15094) {
  auto store = PageStore::CreateInMemory();
  // 13 + 5 + 19 x 793 = 15085: one page.
  for (int i = 0; i < 19; ++i) store->Insert(ItemOfCost(i, 793));
  EXPECT_EQ(store->changed_pages(), 1u);
  store->Delete(Key(0));
  store->Insert(ItemOfCost(0, 802));  // 15094 exactly
  EXPECT_EQ(store->changed_pages(), 1u);
  store->Delete(Key(0));
  store->Insert(ItemOfCost(0, 803));  // 15095
  EXPECT_EQ(store->changed_pages(), 3u);
  EXPECT_TRUE(store->CheckConsistency().empty());
}

TEST(Tree, TakesTheLargestItemsAndRefusesLarger) {
  auto store = PageStore::CreateInMemory();
  for (int i = 0; i < 40; ++i) {
    store->Insert(Item::Make(Key(i), std::string(kMaxItemLength - Key(i).size(), 'x')));
  }
  EXPECT_TRUE(store->CheckConsistency().empty());
  EXPECT_THROW(store->Insert(Item::Make("big", std::string(kMaxItemLength, 'x'))),
               std::length_error);
  EXPECT_FALSE(store->failed());
}

// Pages in a map, for driving the tree directly.
class MemoryPages : public PageSource {
 public:
  Page& Fetch(std::int32_t number) override { return *pages_.at(number); }
  Page& NewPage(std::uint8_t level) override {
    auto page = std::make_unique<Page>();
    page->number = next_--;
    page->level = level;
    return *(pages_[page->number] = std::move(page));
  }
  void Changed(Page& page) override { page.version = next_version_++; }
  void FreePage(Page& page) override {
    ++departures_;
    pages_.erase(page.number);
  }
  std::uint64_t Departures() const override { return departures_; }
  bool Root(std::int32_t& number) override {
    number = root_;
    return root_ != 0;
  }
  void SetRoot(std::int32_t number) override { root_ = number; }

 private:
  std::map<std::int32_t, std::unique_ptr<Page>> pages_;
  std::int32_t next_ = -1;
  std::int32_t root_ = 0;
  std::uint64_t next_version_ = 1;
  std::uint64_t departures_ = 0;
};

TEST(Tree, ItemsTooLongForTheTreeFailInsteadOfGrowingIt) {
  // Such items come only from a damaged file; the tree must not grow without end.
  MemoryPages pages;
  Tree tree(pages);
  int failure = 0;
  for (int i = 0; i < 100 && failure == 0; ++i) {
    failure = FailureOf([&] { tree.Insert(Item::Make(Key(i), std::string(9000, 'x'))); });
  }
  EXPECT_EQ(failure, 1364);
}

// Items of several kilobytes leave room for two a page. Arriving in order,
// either way, they must still give a tree of logarithmic height: a split
// that left the growing half full would add a level per item and fail at
// the level limit after some eighty items.
TEST(Tree, LongItemsInOrderKeepTheTreeShallow) {
  for (const bool ascending : {true, false}) {
    for (const std::size_t size : {std::size_t{5500}, std::size_t{7000}}) {
      auto store = PageStore::CreateInMemory();
      constexpr int kCount = 400;
      for (int n = 0; n < kCount; ++n) {
        const int i = ascending ? n : kCount - 1 - n;
        ASSERT_EQ(FailureOf([&] { store->Insert(Item::Make(Key(i), std::string(size, 'a' + i % 26))); }), 0)
            << ascending << " " << size << " at " << n;
      }
      ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << ascending << " " << size;
      for (int i = 0; i < kCount; i += 37) {
        EXPECT_EQ(store->Find(Key(i))->value(), std::string(size, 'a' + i % 26)) << i;
      }
    }
  }
}

// A run of items in order, at the end of the tree or ahead of later items,
// leaves its pages two thirds full (14 items of cost 300, where the split
// rule allows 20): 2,000 items take some 143 leaves and 11 branch pages
// above them (whose entries are copies of the leaves' first items), where
// middle splits would take about 200 pages and full pages 106. Each page
// keeps room: six more items among the run's items split nothing.
TEST(Tree, ItemsInOrderLeaveTheirPagesTwoThirdsFull) {
  for (const int later_items : {0, 30}) {
    auto store = PageStore::CreateInMemory();
    for (int i = 0; i < later_items; ++i) store->Insert(Item::Make("z" + Key(i), "later"));
    const std::size_t pages_before = store->changed_pages();
    for (int i = 0; i < 2000; ++i) store->Insert(ItemOfCost(i, 300));
    const std::size_t pages_after_run = store->changed_pages();
    EXPECT_GE(pages_after_run - pages_before, 150u) << later_items;
    EXPECT_LE(pages_after_run - pages_before, 160u) << later_items;
    for (int i = 0; i < 6; ++i) store->Insert(Item::Make(Key(1400 + i) + "m", "among"));
    EXPECT_EQ(store->changed_pages(), pages_after_run) << later_items;
    ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << later_items;
    for (int i = 0; i < later_items; ++i) EXPECT_TRUE(store->Find("z" + Key(i)).has_value()) << i;
  }
}

// An update in place of a page's first item must reach the parent entries
// that copy it, at every level where it is the first.
TEST(Tree, UpdatingFirstItemsInPlaceKeepsTheirParentEntriesCopies) {
  auto store = PageStore::CreateInMemory();
  constexpr int kCount = 3000;  // three levels of pages
  for (int i = 0; i < kCount; ++i) store->Insert(ItemOfCost(i, 300));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(store->UpdateValue(Key(i), [](std::string_view old) { return std::string(old.size(), 'u'); }));
  }
  ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{});
  for (int i = 0; i < kCount; i += 97) EXPECT_EQ(store->Find(Key(i))->value().find_first_not_of('u'), std::string::npos);
}

// An update remembers where its item and the item's copies stand; a later
// update of the same item must notice when the item has since become the
// first of its page, and reach the parent entry that now copies it.
TEST(Tree, UpdatesInPlaceNoticeAnItemBecomingTheFirstOfItsPage) {
  auto store = PageStore::CreateInMemory();
  for (int i = 0; i < 100; ++i) store->Insert(ItemOfCost(i, 300));  // leaves of 20 items
  auto update = [&](char fill) {
    return store->UpdateValue(Key(25), [fill](std::string_view old) { return std::string(old.size(), fill); });
  };
  ASSERT_TRUE(update('a'));
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(store->Delete(Key(i)));  // Key(25) now leads its leaf
  ASSERT_TRUE(update('b'));
  EXPECT_EQ(store->CheckConsistency(), std::vector<std::string>{});
}

TEST(Tree, DeletingTheSmallestItemOfALeafUpdatesItsParentEntry) {
  auto store = PageStore::CreateInMemory();
  for (int i = 0; i < 100; ++i) store->Insert(ItemOfCost(i, 300));
  // Delete the first items of every leaf in turn; the walk checks each parent entry.
  for (int i = 0; i < 100; i += 3) {
    ASSERT_TRUE(store->Delete(Key(i)));
    ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << i;
  }
  for (int i = 0; i < 100; ++i) store->Delete(Key(i));
  EXPECT_EQ(store->changed_pages(), 2u);  // the root and the leftmost leaf with the empty item
  EXPECT_FALSE(store->FindNextAbove("").has_value());
}

TEST(Tree, ALongerParentEntryAfterADeleteSplitsTheParent) {
  auto store = PageStore::CreateInMemory();
  // Leaves start with a short item followed by long ones; deleting the short
  // ones makes the long ones the parent entries.
  for (int i = 0; i < 60; ++i) {
    store->Insert(Item::Make(Key(i) + "a", "s"));
    store->Insert(Item::Make(Key(i) + "b", std::string(7520, 'L')));
  }
  ASSERT_TRUE(store->CheckConsistency().empty());
  for (int i = 0; i < 60; ++i) {
    store->Delete(Key(i) + "a");
    ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << i;
  }
}

TEST(Tree, EmptyItemIsNeverFound) {
  auto store = PageStore::CreateInMemory();
  EXPECT_FALSE(store->Find("").has_value());
  store->Insert(Item::Make("b", "1"));
  EXPECT_FALSE(store->Find("").has_value());
  EXPECT_FALSE(store->FindLastBelow("b").has_value());
  EXPECT_EQ(store->FindLastBelow("c")->key(), "b");
  EXPECT_EQ(store->FindNextAbove("")->key(), "b");
  EXPECT_EQ(store->FindNextAbove("a")->key(), "b");
  EXPECT_FALSE(store->FindNextAbove("b").has_value());
  EXPECT_FALSE(store->Delete(""));
  EXPECT_EQ(store->Find("b")->value(), "1");
}

TEST(Tree, DuplicateKeyFailsTheStore) {
  auto store = PageStore::CreateInMemory();
  store->Insert(Item::Make("k", "1"));
  EXPECT_EQ(FailureOf([&] { store->Insert(Item::Make("k", "2")); }), 706);
  EXPECT_TRUE(store->failed());
  EXPECT_EQ(FailureOf([&] { store->Find("k"); }), 706);
}

TEST(Tree, MatchesAnOrderedMapUnderRandomChanges) {
  auto store = PageStore::CreateInMemory();
  std::map<std::string, std::string> oracle;
  std::mt19937 random(42);
  for (int step = 0; step < 20000; ++step) {
    const std::string key = Key(static_cast<int>(random() % 3000));
    if (random() % 3 != 0) {
      if (oracle.count(key)) continue;
      const std::string value(random() % 400, static_cast<char>('a' + step % 26));
      store->Insert(Item::Make(key, value));
      oracle[key] = value;
    } else {
      ASSERT_EQ(store->Delete(key), oracle.erase(key) == 1);
    }
    const std::string probe = Key(static_cast<int>(random() % 3000));
    auto above = oracle.upper_bound(probe);
    auto next = store->FindNextAbove(probe);
    ASSERT_EQ(next.has_value(), above != oracle.end());
    if (next) {
      ASSERT_EQ(next->key(), above->first);
    }
    auto below = oracle.lower_bound(probe);
    auto previous = store->FindLastBelow(probe);
    ASSERT_EQ(previous.has_value(), below != oracle.begin());
    if (previous) {
      ASSERT_EQ(previous->key(), std::prev(below)->first);
    }
  }
  for (const auto& [key, value] : oracle) ASSERT_EQ(store->Find(key)->value(), value);
  EXPECT_TRUE(store->CheckConsistency().empty());
}

TEST(Cursor, FollowsItsItemThroughChanges) {
  auto store = PageStore::CreateInMemory();
  for (int i = 0; i < 200; i += 2) store->Insert(ItemOfCost(i, 100));
  Cursor cursor(*store);
  cursor.SetTo(ItemOfCost(50, 100));
  EXPECT_EQ(cursor.Current()->key(), Key(50));
  for (int i = 1; i < 200; i += 2) store->Insert(ItemOfCost(i, 100));  // splits around it
  EXPECT_EQ(cursor.Current()->key(), Key(50));
  cursor.DeleteCurrent();
  EXPECT_EQ(cursor.Current()->key(), Key(49));
  cursor.InsertHere(Item::Make(Key(49) + "x", "v"));
  EXPECT_EQ(cursor.Current()->value(), "v");
  store->Delete(Key(49) + "x");
  EXPECT_FALSE(cursor.Current().has_value());
  cursor.SetTo(ItemOfCost(0, 100));
  cursor.DeleteCurrent();
  EXPECT_FALSE(cursor.Current().has_value());  // the empty item went before it
}

}  // namespace
}  // namespace norvane::store
