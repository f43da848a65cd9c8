// Changed pages past the dirty budget (a count of pages, or their share of
// the cache's heap bytes) are written past the data end and leave memory
// until the commit. The transaction must read back what it
// wrote, and every committed file must be byte for byte the one a store
// holding all its changes in memory writes.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using State = std::map<std::string, std::string>;
using testing::Key;

// One transaction: it changes the store and the model alike.
using Step = std::function<void(PageStore&, State&)>;

void Put(PageStore& store, State& model, const std::string& key, const std::string& value) {
  store.Put(Item::Make(key, value));
  model[key] = value;
}

std::vector<Step> Steps() {
  return {
      // A new file: every page is new.
      [](PageStore& store, State& model) {
        for (int i = 0; i < 3000; ++i) Put(store, model, Key(i), std::string(40, 'a' + i % 26));
      },
      // Values of the same length change where they stand.
      [](PageStore& store, State& model) {
        for (int i = 0; i < 3000; i += 3) {
          store.UpdateValue(Key(i), [](std::string_view value) { return std::string(value.size(), 'u'); });
          model[Key(i)] = std::string(40, 'u');
        }
      },
      // Growing values: pages split and change class, regions move.
      [](PageStore& store, State& model) {
        for (int i = 0; i < 3000; i += 5) Put(store, model, Key(i), std::string(300, 'g'));
      },
      // Most items go: pages empty and are freed.
      [](PageStore& store, State& model) {
        for (int i = 0; i < 3000; ++i) {
          if (i % 3 == 0) continue;
          store.Delete(Key(i));
          model.erase(Key(i));
        }
      },
      // New keys between the old ones, out of order.
      [](PageStore& store, State& model) {
        for (int i = 0; i < 2000; ++i) {
          const int n = (i * 7919) % 2000;
          Put(store, model, Key(n) + "x", std::string(10 + n % 120, 'n'));
        }
      },
  };
}

// Every item in order, without ending the access.
State Items(PageStore& store) {
  State seen;
  std::string key;
  while (auto item = store.FindNextAbove(key)) {
    key = std::string(item->key());
    seen[key] = std::string(item->value());
  }
  return seen;
}

// What a transaction may keep in memory: changed pages, heap bytes of
// pages clean and changed together.
struct Budgets {
  std::size_t dirty_pages = kDefaultDirtyBudget;
  std::size_t cache_bytes = kDefaultCacheBudget;
};

std::string Describe(const Budgets& budgets) {
  return "budget " + std::to_string(budgets.dirty_pages) + " pages " + std::to_string(budgets.cache_bytes) + " bytes";
}

class PageSpillTest : public testing::StoreTest {
 protected:
  // Runs every step as one commit within `budgets`; returns the file as
  // each commit left it (truncated to its data end).
  std::vector<std::string> CommittedFiles(const Budgets& budgets, bool expect_spill, const std::string& owner) {
    dirty_budget_ = budgets.dirty_pages;
    cache_budget_ = budgets.cache_bytes;
    std::filesystem::remove(path_);
    auto store = OpenStore(platform::kReadWriteDenyNone, owner);
    std::vector<std::string> files;
    State model;
    for (const Step& step : Steps()) {
      const std::string label = Describe(budgets) + " step " + std::to_string(files.size());
      const std::uint64_t committed_size = testing::ReadBytes(path_).size();
      EXPECT_EQ(store->EnterWriteAccess(), 0);
      step(*store, model);
      std::uint64_t size = 0;
      EXPECT_EQ(store->FileSize(size), 0);
      EXPECT_EQ(size > committed_size, expect_spill) << label;
      EXPECT_EQ(Items(*store), model) << label;
      EXPECT_EQ(store->LeaveWriteAccess(), 0) << label;
      EXPECT_EQ(store->Truncate(), 0);
      files.push_back(testing::ReadBytes(path_));
      EXPECT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << label;
    }
    return files;
  }
};

// Pages spill past a count of changed pages, or past their share of a
// budget of heap bytes.
TEST_F(PageSpillTest, SpilledTransactionsCommitTheSameFiles) {
  for (const std::string owner : {"", "owner text"}) {
    const std::vector<std::string> in_memory = CommittedFiles(Budgets{}, false, owner);
    for (const Budgets budgets : {Budgets{2}, Budgets{16}, Budgets{kDefaultDirtyBudget, 64u << 10}}) {
      const std::vector<std::string> spilled = CommittedFiles(budgets, true, owner);
      ASSERT_EQ(spilled.size(), in_memory.size());
      for (std::size_t i = 0; i < spilled.size(); ++i) {
        EXPECT_TRUE(spilled[i] == in_memory[i]) << owner << " " << Describe(budgets) << " step " << i;
      }
    }
  }
}

}  // namespace
}  // namespace norvane::store
