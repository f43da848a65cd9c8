#include "store/page_table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "store/page.h"

namespace norvane::store {
namespace {

// Random inserts and erases of dense, sparse and negative numbers (long runs
// of colliding slots, growth, erasures inside runs) always find exactly the
// pages a plain map holds.
TEST(PageTable, FindsWhatAMapHoldsThroughInsertsAndErases) {
  std::mt19937 random(7);
  PageTable<Page> table;
  std::map<std::int32_t, std::unique_ptr<Page>> model;
  auto some_number = [&] {
    switch (random() % 3) {
      case 0: return static_cast<std::int32_t>(random() % 3000);
      case 1: return -static_cast<std::int32_t>(random() % 500) - 1;
      default: return static_cast<std::int32_t>(random() % 64) * 1024;
    }
  };
  for (int step = 0; step < 20000; ++step) {
    const std::int32_t number = some_number();
    auto found = model.find(number);
    if (found == model.end()) {
      auto page = std::make_unique<Page>();
      page->number = number;
      table.Insert(page.get());
      model.emplace(number, std::move(page));
    } else if (random() % 2 == 0) {
      table.Erase(number);
      model.erase(found);
    }
    if (step % 997 == 0) {
      for (std::int32_t n = -600; n < 3100; ++n) {
        auto it = model.find(n);
        ASSERT_EQ(table.Find(n), it == model.end() ? nullptr : it->second.get()) << n;
      }
    }
  }
  EXPECT_EQ(table.size(), model.size());
  for (const auto& [number, page] : model) EXPECT_EQ(table.Find(number), page.get());
  table.Erase(123456);  // absent: nothing happens
  EXPECT_EQ(table.size(), model.size());
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.Find(model.begin()->first), nullptr);
  table.Insert(model.begin()->second.get());
  EXPECT_EQ(table.Find(model.begin()->first), model.begin()->second.get());
}

}  // namespace
}  // namespace norvane::store
