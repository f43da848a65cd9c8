// Several processes on one store file: readers see every commit whole and
// only after it, commits wait for readers, writers take turns, and a commit
// interrupted after its commit point is read through its log and finished by
// the next writer.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "tests/store/store_fixture.h"
#include "platform/file.h"

namespace norvane::store {
namespace {

using testing::Key;

std::string Number(int n) { return std::to_string(n); }

class MultiProcessTest : public testing::StoreTest {
 protected:
  // Runs `body` in a child process; its result becomes the exit status.
  pid_t Spawn(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      int status = 1;
      try {
        status = body();
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }
  std::unique_ptr<PageStore> OpenQuiet(unsigned mode = platform::kReadWriteDenyNone,
                                       std::size_t dirty_budget = kDefaultDirtyBudget) {
    OpenOptions options;
    options.mode = mode;
    options.dirty_budget = dirty_budget;
    options.create_if_missing = true;
    std::unique_ptr<PageStore> store;
    return PageStore::Open(path_, options, store) == 0 ? std::move(store) : nullptr;
  }
};

// Commit c adds the items "b<c>-0".."b<c>-29" and sets "count" to c.
TEST_F(MultiProcessTest, ReadersSeeEveryCommitWhole) {
  constexpr int kCommits = 40;
  { auto store = OpenStore(); }
  auto reader = [&] {
    return Spawn([&] {
      auto store = OpenQuiet(0x40);
      if (!store) return 3;
      int last = -1;
      while (last < kCommits) {
        if (store->BeginAccess() != 0) return 4;
        const auto count = store->Find("count");
        const int c = count ? std::stoi(std::string(count->value())) : 0;
        for (int b = 1; b <= c + 1; ++b) {
          for (int i = 0; i < 30; i += 7) {
            const bool present = store->Find("b" + Number(b) + "-" + Number(i)).has_value();
            if (present != (b <= c)) return 5;
          }
        }
        if (c < last) return 6;
        last = c;
        store->EndAccess();
      }
      return 0;
    });
  };
  std::vector<pid_t> readers = {reader(), reader(), reader()};
  const pid_t writer = Spawn([&] {
    auto store = OpenQuiet();
    if (!store) return 3;
    for (int c = 1; c <= kCommits; ++c) {
      if (store->EnterWriteAccess() != 0) return 4;
      for (int i = 0; i < 30; ++i) {
        store->Insert(Item::Make("b" + Number(c) + "-" + Number(i), std::string(40, 'w')));
      }
      store->Delete("count");
      store->Insert(Item::Make("count", Number(c)));
      if (store->LeaveWriteAccess() != 0) return 5;
    }
    return 0;
  });
  EXPECT_EQ(Wait(writer), 0);
  for (pid_t pid : readers) EXPECT_EQ(Wait(pid), 0);
}

TEST_F(MultiProcessTest, ACommitWaitsForTheReaders) {
  auto writer = OpenStore();
  Fill(*writer, 0, 10);
  int to_parent[2];
  int released[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(released), 0);
  const pid_t reader = Spawn([&] {
    auto store = OpenQuiet(0x40);
    if (!store || store->BeginAccess() != 0) return 3;
    const bool before = store->Find(Key(50)).has_value();
    if (write(to_parent[1], "r", 1) != 1) return 4;
    usleep(300 * 1000);
    // Still inside the same access: the writer cannot have committed.
    const bool during = store->Find(Key(50)).has_value();
    if (write(released[1], "e", 1) != 1) return 4;
    store->EndAccess();
    return before || during ? 5 : 0;
  });
  char byte = 0;
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  Fill(*writer, 50, 51);
  pollfd ended = {released[0], POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 0), 1) << "the commit finished while the reader was inside its access";
  EXPECT_EQ(Wait(reader), 0);
  for (int fd : {to_parent[0], to_parent[1], released[0], released[1]}) close(fd);
}

// A reader keeps its slot for a short lease after each read; once it stops
// reading, the slot is given back without any further call of its, and a
// commit elsewhere goes through while the reader stays idle.
TEST_F(MultiProcessTest, AnIdleReaderDoesNotHoldACommitOff) {
  auto writer = OpenStore();
  Fill(*writer, 0, 10);
  int to_parent[2];
  int committed[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(committed), 0);
  const pid_t reader = Spawn([&] {
    auto store = OpenQuiet(0x40);
    if (!store || store->BeginAccess() != 0) return 3;
    const bool before = store->Find(Key(50)).has_value();
    store->EndAccess();
    if (write(to_parent[1], "r", 1) != 1) return 4;
    // Idle until the commit is reported (or long past any lease).
    pollfd done = {committed[0], POLLIN, 0};
    if (poll(&done, 1, 20'000) != 1) return 5;
    const bool after = store->Find(Key(50)).has_value();
    store->EndAccess();
    return !before && after ? 0 : 6;
  });
  char byte = 0;
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  Fill(*writer, 50, 51);
  ASSERT_EQ(write(committed[1], "c", 1), 1);
  EXPECT_EQ(Wait(reader), 0);
  for (int fd : {to_parent[0], to_parent[1], committed[0], committed[1]}) close(fd);
}

// A reader that reads without pause still lets a commit through: its lease
// runs out and it takes its slot afresh behind the committer. (Should it
// keep the slot for good, it gives up after ten seconds and fails.)
TEST_F(MultiProcessTest, AReaderThatNeverPausesDoesNotHoldACommitOff) {
  auto writer = OpenStore();
  Fill(*writer, 0, 10);
  int to_parent[2];
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t reader = Spawn([&] {
    auto store = OpenQuiet(0x40);
    if (!store) return 3;
    if (write(to_parent[1], "r", 1) != 1) return 4;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      const bool seen = store->Find(Key(50)).has_value();
      store->EndAccess();
      if (seen) return 0;
    }
    return 5;
  });
  char byte = 0;
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  Fill(*writer, 50, 51);
  EXPECT_EQ(Wait(reader), 0);
  for (int fd : to_parent) close(fd);
}

TEST_F(MultiProcessTest, WritersTakeTurnsOnTheWriterByte) {
  { auto store = OpenStore(); }
  constexpr int kRounds = 60;
  auto worker = [&](int id) {
    return Spawn([&, id] {
      auto store = OpenQuiet();
      if (!store) return 3;
      for (int r = 0; r < kRounds; ++r) {
        if (store->EnterWriteAccess() != 0) return 4;
        const auto counter = store->Find("counter");
        const int value = counter ? std::stoi(std::string(counter->value())) : 0;
        if (counter) store->Delete("counter");
        store->Insert(Item::Make("counter", Number(value + 1)));
        store->Insert(Item::Make("w" + Number(id) + "-" + Number(r), std::string(100, 'x')));
        if (store->LeaveWriteAccess() != 0) return 5;
      }
      return 0;
    });
  };
  const pid_t a = worker(1);
  const pid_t b = worker(2);
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
  auto store = OpenStore();
  EXPECT_EQ(store->Find("counter")->value(), Number(2 * kRounds));
  EXPECT_TRUE(store->CheckConsistency().empty());
}

// A writer stops right after the commit point (its process ends before
// Phase 2). A reader then sees the new state through the log; the next writer
// copies the log home.
TEST_F(MultiProcessTest, APendingLogIsReadThroughAndThenApplied) {
  {
    auto store = OpenStore();
    Fill(*store, 0, 300);
  }
  const pid_t crashed = Spawn([&] {
    auto store = OpenQuiet();
    if (!store || store->EnterWriteAccess() != 0) return 3;
    for (int i = 0; i < 300; i += 2) store->Delete(Key(i));
    for (int i = 1000; i < 1100; ++i) store->Insert(Item::Make(Key(i), std::string(70, 'n')));
    return store->CommitPhase1() == 0 ? 0 : 4;
  });
  ASSERT_EQ(Wait(crashed), 0);
  FileHeader pending;
  ASSERT_TRUE(FileHeader::Decode(testing::ReadBytes(path_), pending));
  ASSERT_TRUE(pending.log_pending());

  auto expect_new_state = [&](PageStore& store) {
    for (int i = 0; i < 300; ++i) EXPECT_EQ(store.Find(Key(i)).has_value(), i % 2 == 1) << i;
    for (int i = 1000; i < 1100; ++i) EXPECT_TRUE(store.Find(Key(i)).has_value()) << i;
    store.EndAccess();
  };
  const pid_t reader = Spawn([&] {
    auto store = OpenQuiet(0x40);
    if (!store) return 3;
    expect_new_state(*store);
    return ::testing::Test::HasFailure() ? 4 : 0;
  });
  EXPECT_EQ(Wait(reader), 0);
  FileHeader still;
  ASSERT_TRUE(FileHeader::Decode(testing::ReadBytes(path_), still));
  EXPECT_TRUE(still.log_pending()) << "a reader repairs nothing";

  auto writer = OpenStore();
  ASSERT_EQ(writer->EnterWriteAccess(), 0);
  expect_new_state(*writer);
  ASSERT_EQ(writer->LeaveWriteAccess(), 0);
  FileHeader repaired;
  ASSERT_TRUE(FileHeader::Decode(testing::ReadBytes(path_), repaired));
  EXPECT_FALSE(repaired.log_pending());
  EXPECT_TRUE(writer->CheckConsistency().empty());
}

// A writer whose changed pages lie spilled past the data end dies before
// its commit, or just after its commit point: the next reader sees the old
// state or, through the log, the new one, and the next writer repairs.
TEST_F(MultiProcessTest, AWriterDyingWithSpilledPagesLeavesTheOldOrTheNewState) {
  for (const bool reach_commit_point : {false, true}) {
    std::filesystem::remove(path_);
    {
      auto store = OpenStore();
      Fill(*store, 0, 2000, 60);
    }
    const pid_t crashed = Spawn([&] {
      auto store = OpenQuiet(platform::kReadWriteDenyNone, 4);
      std::uint64_t committed_size = 0;
      if (!store || store->FileSize(committed_size) != 0 || store->EnterWriteAccess() != 0) return 3;
      for (int i = 0; i < 2000; i += 2) store->Put(Item::Make(Key(i), std::string(90, 'c')));
      for (int i = 5000; i < 5500; ++i) store->Insert(Item::Make(Key(i), std::string(40, 'n')));
      std::uint64_t size = 0;
      if (store->FileSize(size) != 0 || size <= committed_size) return 4;  // nothing was spilled
      return !reach_commit_point || store->CommitPhase1() == 0 ? 0 : 5;
    });
    ASSERT_EQ(Wait(crashed), 0);

    auto expect_state = [&](PageStore& store) {
      for (int i = 0; i < 2000; i += 97) {
        const auto item = store.Find(Key(i));
        ASSERT_TRUE(item.has_value()) << i;
        EXPECT_EQ(item->value().size(), reach_commit_point && i % 2 == 0 ? 90u : 60u) << i;
      }
      EXPECT_EQ(store.Find(Key(5321)).has_value(), reach_commit_point);
      store.EndAccess();
    };
    const pid_t reader = Spawn([&] {
      auto store = OpenQuiet(0x40);
      if (!store) return 3;
      expect_state(*store);
      return ::testing::Test::HasFailure() ? 4 : 0;
    });
    EXPECT_EQ(Wait(reader), 0) << reach_commit_point;
    auto writer = OpenStore();
    ASSERT_EQ(writer->EnterWriteAccess(), 0);
    expect_state(*writer);
    ASSERT_EQ(writer->LeaveWriteAccess(), 0);
    EXPECT_TRUE(writer->CheckConsistency().empty()) << reach_commit_point;
  }
}

TEST_F(MultiProcessTest, AnUndecidedCommitLosesItsLog) {
  {
    auto store = OpenStore();
    Fill(*store, 0, 50);
  }
  const pid_t crashed = Spawn([&] {
    auto store = OpenQuiet();
    if (!store || store->EnterWriteAccess() != 0) return 3;
    store->Insert(Item::Make("\xFF", "txn"));
    store->Delete(Key(7));
    return store->CommitPhase1() == 0 ? 0 : 4;
  });
  ASSERT_EQ(Wait(crashed), 0);
  bool saw_marker = false;
  OpenOptions options;
  options.transaction_check = [&](PageStore& pending) {
    saw_marker = pending.Find("\xFF").has_value();
    return true;  // undecided
  };
  std::unique_ptr<PageStore> store;
  ASSERT_EQ(PageStore::Open(path_, options, store), 0);
  EXPECT_TRUE(saw_marker);
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  EXPECT_FALSE(store->Find("\xFF").has_value());
  EXPECT_TRUE(store->Find(Key(7)).has_value());
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  FileHeader h;
  ASSERT_TRUE(FileHeader::Decode(testing::ReadBytes(path_), h));
  EXPECT_FALSE(h.log_pending());
}

}  // namespace
}  // namespace norvane::store
