// Sharing modes and byte-range locks between real processes.

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/os_error.h"
#include "tests/platform/temp_dir.h"

namespace norvane::platform {
namespace {

// A forked process that runs `body` and exits with its result. The body may
// call Ready() to tell the parent it holds what the test needs, then waits
// there until the parent calls Release().
class Child {
 public:
  explicit Child(std::function<int(Child&)> body) {
    EXPECT_EQ(pipe(to_parent_), 0);
    EXPECT_EQ(pipe(to_child_), 0);
    pid_ = fork();
    if (pid_ == 0) _exit(body(*this));
  }
  ~Child() {
    if (pid_ > 0 && !joined_) {
      Release();
      Join();
    }
    for (int fd : {to_parent_[0], to_parent_[1], to_child_[0], to_child_[1]}) close(fd);
  }

  // In the child: signal the parent and wait for its release.
  void Ready() {
    char byte = 1;
    (void)!write(to_parent_[1], &byte, 1);
    (void)!read(to_child_[0], &byte, 1);
  }

  // In the parent.
  void WaitUntilReady() {
    char byte;
    ASSERT_EQ(read(to_parent_[0], &byte, 1), 1);
  }
  void Release() {
    char byte = 1;
    (void)!write(to_child_[1], &byte, 1);
  }
  int Join() {
    int status = 0;
    waitpid(pid_, &status, 0);
    joined_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int to_parent_[2] = {-1, -1};
  int to_child_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool joined_ = false;
};

int OpenResult(const std::string& path, unsigned mode) {
  std::unique_ptr<File> file;
  return File::Open(path, mode, Create::kIfMissing, file);
}

// A child that holds the file open with `mode` (and, optionally, a lock)
// until released.
int HoldOpen(Child& self, const std::string& path, unsigned mode, std::uint64_t lock_at = 0) {
  std::unique_ptr<File> file;
  if (int result = File::Open(path, mode, Create::kIfMissing, file)) return result;
  if (lock_at != 0) {
    if (int result = file->TryLock(lock_at, 1)) return result;
  }
  self.Ready();
  return 0;
}

constexpr std::uint64_t kRecordLock = 0x80000000ull + 1024 + 1 + 77;

class MultiProcessTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_ / "shared.kbf";
};

TEST_F(MultiProcessTest, WriteIsRefusedWhileAnotherProcessDeniesIt) {
  Child child([&](Child& self) { return HoldOpen(self, path_, kAccessRead | kShareDenyWrite); });
  child.WaitUntilReady();
  EXPECT_EQ(OpenResult(path_, kAccessReadWrite | kShareDenyNone), kOsSharingViolation);
  EXPECT_EQ(OpenResult(path_, kAccessRead | kShareDenyAll), kOsSharingViolation);
  EXPECT_EQ(OpenResult(path_, kAccessRead | kShareDenyWrite), kOsOk);
  EXPECT_EQ(OpenResult(path_, kAccessRead | kShareDenyNone), kOsOk);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(OpenResult(path_, kAccessReadWrite | kShareDenyNone), kOsOk);
}

TEST_F(MultiProcessTest, DenyingWritesIsRefusedWhileAnotherProcessWrites) {
  Child child([&](Child& self) { return HoldOpen(self, path_, kAccessReadWrite | kShareDenyNone); });
  child.WaitUntilReady();
  EXPECT_EQ(OpenResult(path_, kAccessRead | kShareDenyWrite), kOsSharingViolation);
  EXPECT_EQ(OpenResult(path_, kAccessReadWrite | kShareDenyNone), kOsOk);
  EXPECT_EQ(DeleteFile(path_), kOsSharingViolation);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(OpenResult(path_, kAccessRead | kShareDenyWrite), kOsOk);
}

TEST_F(MultiProcessTest, AChildIsRefusedWhatTheParentDenies) {
  std::unique_ptr<File> file;
  ASSERT_EQ(File::Open(path_, kAccessReadWrite | kShareDenyAll, Create::kIfMissing, file), kOsOk);
  ASSERT_EQ(file->TryLock(kRecordLock, 1), kOsOk);
  Child open_child([&](Child&) { return OpenResult(path_, kAccessRead | kShareDenyNone); });
  EXPECT_EQ(open_child.Join(), kOsSharingViolation);
  file.reset();
  ASSERT_EQ(File::Open(path_, kAccessReadWrite | kShareDenyNone, Create::kNo, file), kOsOk);
  ASSERT_EQ(file->TryLock(kRecordLock, 1), kOsOk);
  Child lock_child([&](Child&) {
    std::unique_ptr<File> own;
    if (int result = File::Open(path_, kAccessRead | kShareDenyNone, Create::kNo, own)) return result;
    return own->TryLock(kRecordLock, 1);
  });
  EXPECT_EQ(lock_child.Join(), kOsLockViolation);
}

TEST_F(MultiProcessTest, ByteRangeLocksExcludeOtherProcessesUntilReleased) {
  Child child([&](Child& self) {
    return HoldOpen(self, path_, kAccessReadWrite | kShareDenyNone, kRecordLock);
  });
  child.WaitUntilReady();
  std::unique_ptr<File> file;
  ASSERT_EQ(File::Open(path_, kAccessRead | kShareDenyNone, Create::kNo, file), kOsOk);
  EXPECT_EQ(file->TryLock(kRecordLock, 1), kOsLockViolation);
  EXPECT_EQ(file->TryLock(kRecordLock, 1, LockKind::kShared), kOsLockViolation);
  EXPECT_EQ(file->TryLock(kRecordLock + 1, 1), kOsOk);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(file->TryLock(kRecordLock, 1), kOsOk);  // the child's exit released it
}

// Many processes race to open the file for writing while denying writes:
// the check and the registration are one step, so at most one holds it at
// any moment. Each holder proves it is alone by creating a marker file
// exclusively.
TEST_F(MultiProcessTest, ConflictingOpensNeverSucceedTogether) {
  constexpr int kProcesses = 4;
  constexpr int kAttempts = 150;
  std::string marker = dir_ / "holder";
  std::vector<std::unique_ptr<Child>> children;
  for (int i = 0; i < kProcesses; ++i) {
    children.push_back(std::make_unique<Child>([&](Child&) {
      int held = 0;
      // Past the attempts, a process that never got the file keeps trying
      // (a busy machine can starve one of them for a while).
      for (int attempt = 0; attempt < kAttempts || (held == 0 && attempt < 1000 * kAttempts);
           ++attempt) {
        std::unique_ptr<File> file;
        int result = File::Open(path_, kAccessReadWrite | kShareDenyWrite, Create::kIfMissing, file);
        if (result == kOsSharingViolation) continue;
        if (result != kOsOk) return 2;
        int fd = open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) return 1;  // someone else holds it too
        close(fd);
        unlink(marker.c_str());
        ++held;
      }
      return held > 0 ? 0 : 3;
    }));
  }
  for (auto& child : children) EXPECT_EQ(child->Join(), 0);
}

}  // namespace
}  // namespace norvane::platform
