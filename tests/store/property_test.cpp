// Random inserts, replacements, updates and deletes against an ordered map, each step
// checking the three searches, with commits, discards and reopenings in
// between: 200,000 steps in the optimised build, fewer
// under the sanitizers. NORVANE_STORE_PROPERTY_STEPS sets the count. The
// run is made with the usual cache and with one that keeps next to no clean
// page, so that pages leave the cache after every operation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using testing::Key;
using State = std::map<std::string, std::string>;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultSteps = 12000;
#else
constexpr int kDefaultSteps = 200000;
#endif

int Steps() {
  const char* text = std::getenv("NORVANE_STORE_PROPERTY_STEPS");
  return text ? std::atoi(text) : kDefaultSteps;
}

using LongTransactionTest = testing::StoreTest;

class PropertyTest : public testing::StoreTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void ExpectEqual(PageStore& store, const State& expected, const std::string& when) {
    const State seen = testing::ReadAll(store);
    ASSERT_EQ(seen.size(), expected.size()) << when;
    ASSERT_TRUE(seen == expected) << when;
  }

  // The three searches for `key` give what the map gives.
  static void ExpectSearchesAgree(PageStore& store, const State& expected, const std::string& key,
                                  int step) {
    auto as_pair = [](const std::optional<Item>& item) {
      return item ? std::optional<std::pair<std::string, std::string>>(
                        {std::string(item->key()), std::string(item->value())})
                  : std::nullopt;
    };
    auto entry = [&](State::const_iterator it) {
      return it == expected.end() ? std::nullopt
                                  : std::optional<std::pair<std::string, std::string>>(*it);
    };
    const auto exact = expected.find(key);
    const auto above = expected.upper_bound(key);
    const auto at_or_above = expected.lower_bound(key);
    const auto below = at_or_above == expected.begin() ? expected.end() : std::prev(at_or_above);
    ASSERT_EQ(as_pair(store.Find(key)), entry(exact)) << key << " at " << step;
    ASSERT_EQ(as_pair(store.FindNextAbove(key)), entry(above)) << key << " at " << step;
    ASSERT_EQ(as_pair(store.FindLastBelow(key)), entry(below)) << key << " at " << step;
  }
};

std::string RandomValue(std::mt19937& random) {
  // Mostly small values, some large enough to need pages of many units.
  const std::size_t size = random() % 10 == 0 ? random() % 5000 : random() % 120;
  std::string value(size, static_cast<char>('a' + random() % 26));
  if (size > 8) value[size / 2] = static_cast<char>(random());
  return value;
}

TEST_P(PropertyTest, MatchesAnOrderedMapAcrossCommitsAndReopenings) {
  cache_budget_ = GetParam();
  std::mt19937 random(20261218);
  auto store = OpenStore();
  State committed;
  State current;
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  const int steps = Steps();
  for (int step = 1; step <= steps; ++step) {
    const std::string key = Key(static_cast<int>(random() % 4000));
    // Readied before it changes: the find after the change must not start
    // from where this descent ended when the pages moved since.
    store->Prefetch({key});
    auto it = current.find(key);
    if (it == current.end()) {
      const std::string value = RandomValue(random);
      if (random() % 2 == 0) {
        store->Insert(Item::Make(key, value));
      } else {
        ASSERT_EQ(store->InsertUnlessPresent(Item::Make(key, value)), std::nullopt) << step;
      }
      current[key] = value;
    } else if (random() % 4 == 0) {
      // Replacing, with a value of the same length (in place) or another.
      std::string value = RandomValue(random);
      if (random() % 2 == 0) value.assign(it->second.size(), static_cast<char>('A' + random() % 26));
      store->Put(Item::Make(key, value));
      it->second = value;
    } else if (random() % 8 == 0) {
      std::optional<Item> existing = store->InsertUnlessPresent(Item::Make(key, "other"));
      ASSERT_TRUE(existing) << step;
      ASSERT_EQ(existing->value(), it->second) << step;
    } else {
      ASSERT_TRUE(store->Delete(key));
      current.erase(it);
    }
    ExpectSearchesAgree(*store, current, key, step);
    // Now and then a run of keys in ascending order, as key builds and
    // appended records bring them (they go in through leaf hints).
    if (random() % 64 == 0) {
      const int first = static_cast<int>(random() % 4000);
      for (int n = first; n < first + 40 && n < 4000; ++n) {
        const std::string run_key = Key(n);
        if (current.count(run_key)) continue;
        const std::string value = RandomValue(random);
        store->Insert(Item::Make(run_key, value));
        current[run_key] = value;
      }
      ExpectSearchesAgree(*store, current, Key(first + 20), step);
    }
    // Updates in place of a few keys again and again (their remembered
    // places meet every change to the pages around them).
    if (random() % 3 == 0) {
      const std::string hot = Key(static_cast<int>(random() % 3) * 1999);
      auto found = current.find(hot);
      std::string value = RandomValue(random);
      if (found != current.end() && random() % 4 != 0) {
        value.assign(found->second.size(), static_cast<char>('A' + random() % 26));
      }
      const bool updated = store->UpdateValue(hot, [&](std::string_view) { return value; });
      ASSERT_EQ(updated, found != current.end()) << step;
      if (updated) found->second = value;
    }
    // Just beside an item, on it, and anywhere; readied first, as scans in
    // key order ready the finds of their records (it must change nothing,
    // and it meets pages that have left the cache).
    const std::string probe = Key(static_cast<int>(random() % 4001));
    store->Prefetch({probe, probe + "!", key, Key(static_cast<int>(random() % 4001))});
    ExpectSearchesAgree(*store, current, probe, step);
    ExpectSearchesAgree(*store, current, probe + "!", step);
    ExpectSearchesAgree(*store, current, key, step);
    if (step % 300 == 0) {
      if (random() % 8 == 0) {
        store->Discard();
        current = committed;
      } else {
        ASSERT_EQ(store->LeaveWriteAccess(), 0) << step;
        committed = current;
      }
      if (step % 3000 == 0) {
        store.reset();
        store = OpenStore();
        ExpectEqual(*store, committed, "reopened at " + std::to_string(step));
        ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << step;
      }
      ASSERT_EQ(store->EnterWriteAccess(), 0);
    }
  }
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  ExpectEqual(*store, current, "at the end");
  EXPECT_EQ(store->CheckConsistency(), std::vector<std::string>{});
  ASSERT_EQ(store->Truncate(), 0);
  std::uint64_t size = 0;
  ASSERT_EQ(store->FileSize(size), 0);
  EXPECT_EQ(size, store->header().DataEnd());
}

// Long transactions: 2,000 random puts and deletes between commits (or a
// discard), over few or many keys with small or large values, plain and
// enciphered. Pages empty and blocks move many times within one commit.
// Every other seed keeps only three changed pages in memory, so that changed
// pages spill and come back all the time.
TEST_F(LongTransactionTest, MatchesAnOrderedMap) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr unsigned kSeeds = 3;
#else
  constexpr unsigned kSeeds = 12;
#endif
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::filesystem::remove(path_);
    std::mt19937 random(seed);
    const std::string owner = seed % 3 == 0 ? "owner" : "";
    const int keys = seed % 2 ? 1500 : 300;
    const std::size_t longest = seed % 4 < 2 ? 6000 : 400;
    dirty_budget_ = seed % 2 == 0 ? 3 : kDefaultDirtyBudget;
    auto store = OpenStore(0x42, owner);
    State state;
    for (int round = 0; round < 15; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_EQ(store->EnterWriteAccess(), 0);
      for (int change = 0; change < 2000; ++change) {
        const std::string key = Key(static_cast<int>(random() % keys));
        if (random() % 3 == 0) {
          store->Delete(key);
          state.erase(key);
        } else {
          std::string value(1 + random() % longest, static_cast<char>('a' + random() % 26));
          store->Put(Item::Make(key, value));
          state[key] = std::move(value);
        }
      }
      if (random() % 5 == 0) {
        store->Discard();
        state = testing::ReadAll(*store);
        continue;
      }
      ASSERT_EQ(store->LeaveWriteAccess(), 0);
      ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{});
      if (round % 5 == 4) {
        store.reset();
        store = OpenStore(0x42, owner, false);
      }
      ASSERT_TRUE(testing::ReadAll(*store) == state);
    }
  }
}

// The usual budget holds the whole tree decoded; a budget of none sends
// every leaf to the shelf and out after every operation; a small one keeps
// the cache crowded, so that finds search images that stay on the shelf
// (and through noted places) while the pages around them change.
constexpr std::size_t kCrowdedBudget = 256 << 10;
INSTANTIATE_TEST_SUITE_P(CacheBudgets, PropertyTest, ::testing::Values(kDefaultCacheBudget, 0, kCrowdedBudget),
                         [](const auto& info) {
                           return info.param == 0 ? "EveryPageLeaves" : info.param == kCrowdedBudget ? "Crowded" : "Usual";
                         });

}  // namespace
}  // namespace norvane::store
