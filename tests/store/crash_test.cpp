// Crash safety: a workload of several commits is run again and again with
// the k-th write or flush failing, or the power cut at the k-th write, for
// every k. Afterwards the file must show exactly the last committed state (or,
// when the cut came after the commit point, the state being committed), and
// its structures must be sound. Each test runs with the changed pages held in
// memory and again with a budget of two, so that nearly every operation
// spills pages past the data end and every commit copies spilled images.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "drivers/consistency.h"
#include "platform/fault.h"
#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using State = std::map<std::string, std::string>;
using testing::Key;
using testing::ReadAll;
namespace fault = platform::fault;

constexpr int kRounds = 7;

// Round r changes keys of its own pattern: inserting absent ones, deleting
// or resizing present ones, so pages split, shrink, change class and empty.
State Target(const State& from, int round) {
  State next = from;
  const int count = round == 0 ? 260 : 45;
  for (int i = 0; i < count; ++i) {
    const int n = round == 0 ? i : (i * 37 + round * 53) % 320;
    const std::string key = Key(n);
    auto it = next.find(key);
    if (it == next.end()) {
      next[key] = std::string(static_cast<std::size_t>(20 + (n * 7 + round * 13) % 90), 'a' + round);
    } else if ((n + round) % 3 == 0) {
      it->second = std::string(static_cast<std::size_t>(5 + (n + round) % 200), 'A' + round);
    } else {
      next.erase(it);
    }
  }
  return next;
}

// Brings the store from `from` to `to` and commits; returns the commit's result.
int Apply(PageStore& store, const State& from, const State& to) {
  if (store.EnterWriteAccess() != 0) return -1;
  for (const auto& [key, value] : from) {
    auto it = to.find(key);
    if (it == to.end() || it->second != value) store.Delete(key);
  }
  for (const auto& [key, value] : to) {
    auto it = from.find(key);
    if (it == from.end() || it->second != value) store.Insert(Item::Make(key, value));
  }
  store.IssueNumber();
  return store.LeaveWriteAccess();
}

class CrashTest : public testing::StoreTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    dirty_budget_ = GetParam();
  }

  struct Outcome {
    State committed;               // the last state a commit reported done
    std::optional<State> inflight;  // the state of the commit the fault hit, if it hit one
    bool triggered = false;
  };

  Outcome RunWorkload(const fault::Plan& plan) {
    std::filesystem::remove(path_);
    Outcome outcome;
    auto store = OpenStore(0x42, owner_);
    fault::Arm(plan);
    for (int round = 0; round < kRounds; ++round) {
      const State next = Target(outcome.committed, round);
      const bool before = fault::Triggered();
      int rc = 0;
      try {
        rc = Apply(*store, outcome.committed, next);
      } catch (const drivers::ConsistencyFailure&) {
        rc = -2;
      }
      if (!before && fault::Triggered()) outcome.inflight = next;
      if (rc == 0) outcome.committed = next;
      if (store->failed() || (plan.kind == fault::Kind::kPowerCut && fault::Triggered())) break;
      if (rc != 0) store->Discard();
    }
    outcome.triggered = fault::Triggered();
    store.reset();
    fault::Disarm();
    return outcome;
  }

  // Reopens the file, first only to read (through a pending log), then to
  // write (which repairs), and checks the state and the structures.
  void ExpectSound(const Outcome& outcome, bool exact, const std::string& label) {
    auto reader = OpenStore(0x40, owner_, false);
    ASSERT_NE(reader, nullptr) << label;
    const State read_only = ReadAll(*reader);
    if (exact || !outcome.inflight) {
      EXPECT_EQ(read_only, outcome.committed) << label;
    } else {
      EXPECT_TRUE(read_only == outcome.committed || read_only == *outcome.inflight) << label;
    }
    reader.reset();
    auto writer = OpenStore(0x42, owner_);
    ASSERT_EQ(writer->EnterWriteAccess(), 0) << label;
    EXPECT_EQ(ReadAll(*writer), read_only) << label;
    EXPECT_EQ(writer->CheckConsistency(), std::vector<std::string>{}) << label;
    // The repaired file takes further commits.
    ASSERT_EQ(Apply(*writer, read_only, Target(read_only, kRounds)), 0) << label;
    EXPECT_EQ(writer->CheckConsistency(), std::vector<std::string>{}) << label;
  }

  std::uint64_t CountOperations(bool flushes) {
    fault::Plan never;
    never.at = ~std::uint64_t{0};
    std::filesystem::remove(path_);
    auto store = OpenStore(0x42, owner_);
    fault::Arm(never);
    State committed;
    for (int round = 0; round < kRounds; ++round) {
      const State next = Target(committed, round);
      EXPECT_EQ(Apply(*store, committed, next), 0);
      committed = next;
    }
    const std::uint64_t count = flushes ? fault::FlushesSeen() : fault::WritesSeen();
    fault::Disarm();
    return count;
  }

  void CutAtEveryWrite(std::size_t survivors, std::size_t torn_bytes) {
    const std::uint64_t total = CountOperations(false);
    for (std::uint64_t k = 1; k <= total; ++k) {
      fault::Plan plan;
      plan.kind = fault::Kind::kPowerCut;
      plan.at = k;
      plan.survivors = survivors;
      plan.torn_bytes = torn_bytes;
      const Outcome outcome = RunWorkload(plan);
      ASSERT_TRUE(outcome.triggered);
      ExpectSound(outcome, false,
                  "cut at " + std::to_string(k) + " keeping " + std::to_string(survivors) +
                      " torn " + std::to_string(torn_bytes));
      if (HasFatalFailure()) return;
    }
  }

  std::string owner_;
};

TEST_P(CrashTest, FailedWritesAndFlushesLeaveTheLastCommittedState) {
  for (const fault::Kind kind : {fault::Kind::kFailWrite, fault::Kind::kFailFlush}) {
    const bool flushes = kind == fault::Kind::kFailFlush;
    const std::uint64_t total = CountOperations(flushes);
    ASSERT_GT(total, static_cast<std::uint64_t>(kRounds));
    for (std::uint64_t k = 1; k <= total; ++k) {
      fault::Plan plan;
      plan.kind = kind;
      plan.at = k;
      const Outcome outcome = RunWorkload(plan);
      ASSERT_TRUE(outcome.triggered);
      ExpectSound(outcome, true, (flushes ? "flush " : "write ") + std::to_string(k));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(CrashTest, PowerCutLeavesTheOldOrTheNewState) {
  const struct {
    std::size_t survivors;
    std::size_t torn_bytes;
  } variants[] = {{0, 0}, {1, 0}, {1, 100}, {2, 700}, {1000, 0}};
  for (const auto& variant : variants) {
    CutAtEveryWrite(variant.survivors, variant.torn_bytes);
    if (HasFatalFailure()) return;
  }
}

// A write of the header at offset 0 cut short after the commit point: the
// first bytes are the new header's and the rest the old one's, and its
// regions cannot be; its log bounds hold, and the log holds the new header.
TEST_P(CrashTest, AHeaderTornAfterTheCommitPointLeavesTheNewState) {
  // Every value grows, so the pages move to larger classes and the regions shift.
  State first;
  State second;
  for (int i = 0; i < 300; ++i) {
    first[Key(i)] = std::string(20, 'a');
    second[Key(i)] = std::string(150, 'b');
  }
  std::string old_header;
  std::string with_log;
  {
    auto store = OpenStore(0x42, owner_);
    ASSERT_EQ(Apply(*store, {}, first), 0);
    old_header = testing::ReadBytes(path_).substr(0, kHeaderBytes);
    ASSERT_EQ(Apply(*store, first, second), 0);
    with_log = testing::ReadBytes(path_);  // the log stays at the end until the store closes
  }
  const std::string new_header = with_log.substr(with_log.size() - kHeaderBytes);
  FileHeader logged;
  ASSERT_TRUE(FileHeader::Decode(new_header, logged));
  ASSERT_TRUE(logged.log_pending());
  // The first tear, at a field boundary in the region tables, whose regions cannot be.
  std::optional<std::string> torn;
  for (std::size_t tear = 32; tear < kHeaderBytes && !torn; tear += 4) {
    const std::string mix = new_header.substr(0, tear) + old_header.substr(tear);
    FileHeader mixed;
    if (!FileHeader::Decode(mix, mixed)) torn = mix;
  }
  ASSERT_TRUE(torn.has_value());
  testing::WriteBytes(path_, with_log.replace(0, kHeaderBytes, *torn));
  Outcome outcome;
  outcome.committed = second;
  ExpectSound(outcome, true, "torn header");
}

TEST_P(CrashTest, PowerCutInAnEncipheredFile) {
  owner_ = "owner text";
  CutAtEveryWrite(1, 300);
  if (!HasFatalFailure()) CutAtEveryWrite(1000, 0);
}

INSTANTIATE_TEST_SUITE_P(DirtyBudgets, CrashTest, ::testing::Values(kDefaultDirtyBudget, 2),
                         [](const auto& info) { return info.param == 2 ? std::string("Spilling") : std::string("InMemory"); });

}  // namespace
}  // namespace norvane::store
