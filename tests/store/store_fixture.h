#pragma once
// Shared helpers of the store tests: a temporary directory per test, opening
// stores in it, and reading the raw bytes of a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "store/page_store.h"

namespace norvane::store::testing {

inline std::string Key(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "k%08d", n);
  return text;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The internal number of the consistency failure `operation` throws; 0 for none.
inline int FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const drivers::ConsistencyFailure& failure) {
    return failure.number();
  }
  return 0;
}

// Every item of the store in order, as key to value; ends the access.
inline std::map<std::string, std::string> ReadAll(PageStore& store) {
  std::map<std::string, std::string> seen;
  std::string key;
  while (auto item = store.FindNextAbove(key)) {
    key = std::string(item->key());
    seen[key] = std::string(item->value());
  }
  store.EndAccess();
  return seen;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/data.kbf";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Opens (creating when missing) the test file shared, read/write.
  std::unique_ptr<PageStore> OpenStore(unsigned mode = platform::kReadWriteDenyNone, const std::string& owner = "",
                                       bool create = true, int* rc_out = nullptr) {
    OpenOptions options;
    options.mode = mode;
    options.create_if_missing = create;
    options.owner = owner;
    options.cache_budget = cache_budget_;
    options.dirty_budget = dirty_budget_;
    std::unique_ptr<PageStore> store;
    const int rc = PageStore::Open(path_, options, store);
    if (rc_out) *rc_out = rc;
    else EXPECT_EQ(rc, 0);
    return store;
  }

  // Inserts items first..last-1 with values of `value_size` bytes and commits.
  static void Fill(PageStore& store, int first, int last, std::size_t value_size = 20) {
    ASSERT_EQ(store.EnterWriteAccess(), 0);
    for (int i = first; i < last; ++i) {
      store.Insert(Item::Make(Key(i), std::string(value_size, static_cast<char>('a' + i % 26))));
    }
    ASSERT_EQ(store.LeaveWriteAccess(), 0);
  }

  std::string dir_;
  std::string path_;
  std::size_t cache_budget_ = kDefaultCacheBudget;  // for the stores OpenStore opens
  std::size_t dirty_budget_ = kDefaultDirtyBudget;
};

}  // namespace norvane::store::testing
