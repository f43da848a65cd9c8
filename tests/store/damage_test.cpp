// Random damage to a committed file: whatever bytes are changed, opening,
// reading, checking and changing the file end in an answer (data, error 36
// or a consistency failure), never in a crash or a hang.

#include <gtest/gtest.h>

#include <random>

#include "drivers/consistency.h"
#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using testing::Key;

class DamageTest : public testing::StoreTest {
 protected:
  // A committed file, and with `pending` a commit stopped after its commit
  // point on top of it.
  std::string MakeFile(bool pending) {
    std::filesystem::remove(path_);
    auto store = OpenStore();
    EXPECT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < 600; ++i) {
      store->Insert(Item::Make(Key(i), std::string(static_cast<std::size_t>(i % 97), 'd')));
    }
    EXPECT_EQ(store->LeaveWriteAccess(), 0);
    EXPECT_EQ(store->Truncate(), 0);
    if (pending) {
      EXPECT_EQ(store->EnterWriteAccess(), 0);
      for (int i = 0; i < 600; i += 4) store->Delete(Key(i));
      EXPECT_EQ(store->CommitPhase1(), 0);
    }
    return testing::ReadBytes(path_);
  }
};

TEST_F(DamageTest, AnyDamageEndsInAnAnswer) {
  for (const bool pending : {false, true}) {
    const std::string good = MakeFile(pending);
    std::mt19937 random(99);
    int refused = 0;
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
      std::string bad = good;
      const int flips = 1 + static_cast<int>(random() % 6);
      for (int f = 0; f < flips; ++f) {
        // Half of the damage goes to the header and the page headers.
        const std::size_t page_head = 512 + 256 * (random() % (bad.size() / 256 - 2)) + random() % 16;
        const std::size_t at = random() % 2 ? random() % bad.size()
                                            : (random() % 2 ? random() % 512 : page_head);
        bad[at] = static_cast<char>(random());
      }
      if (random() % 10 == 0) bad.resize(random() % bad.size());
      testing::WriteBytes(path_, bad);
      int rc = 0;
      auto store = OpenStore(0x42, "", false, &rc);
      if (rc != 0) {
        EXPECT_EQ(rc, 36);
        ++refused;
        continue;
      }
      try {
        testing::ReadAll(*store);
        store->CheckConsistency();
        ASSERT_EQ(store->EnterWriteAccess(), 0);
        store->Delete(Key(static_cast<int>(random() % 600)));
        store->Insert(Item::Make("added" + std::to_string(round), "v"));
        store->LeaveWriteAccess();
        testing::ReadAll(*store);
      } catch (const drivers::ConsistencyFailure&) {
        ++failed;
        EXPECT_TRUE(store->failed());
      }
      store->ReleaseLocks();
    }
    EXPECT_GT(refused + failed, 0) << pending;
  }
}

}  // namespace
}  // namespace norvane::store
