/*
 * Drives the file layer against real files in a directory made for the test: offset reads and
 * writes, create and access modes, copy, rename and delete, temporary files, path names, sharing
 * modes and byte-range locks. Effects on disk are set up and checked through standard streams,
 * which bypass the layer and its sharing rules. Sharing and lock conflicts are staged between two
 * opens in this one process, so they must be tracked by open and not by process. Refusals are
 * matched to exact result codes, and several are followed by a close or unlock and a retry that
 * succeeds.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.h"
#include "platform/temporary_files.h"
#include "tests/platform/temp_dir.h"

namespace norvane::platform {
namespace {

using testing::TempDir;

// A file that cannot be opened also reads as "", so an empty result does not prove that the file
// exists.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed before
// the function returns.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class FileTest : public ::testing::Test {
 protected:
  // Uses EXPECT because ASSERT needs a function returning void; a failed open is recorded and the
  // caller then gets whatever pointer Open left, null by default.
  std::unique_ptr<File> OpenOrFail(const std::string& name, unsigned mode, Create create = Create::kNo) {
    std::unique_ptr<File> file;
    EXPECT_EQ(File::Open(name, mode, create, file), kOsOk) << name;
    return file;
  }
  // Each test gets its own fixture and so an empty directory. As a base class member it outlives
  // the files a derived fixture holds open.
  TempDir dir_;
};

TEST_F(FileTest, WritesAndReadsAtOffsetsAndGrowsTheFile) {
  auto file = OpenOrFail(dir_ / "data.bin", kAccessReadWrite, Create::kAlways);
  ASSERT_TRUE(file);
  // Writing 3 bytes at offset 10 of an empty file gives size 13, and the skipped bytes 0 to 9 read
  // back as zeros.
  ASSERT_EQ(file->Write(10, "abc", 3), kOsOk);
  std::uint64_t size = 0;
  ASSERT_EQ(file->Size(size), kOsOk);
  EXPECT_EQ(size, 13u);

  char buffer[20] = {};
  std::size_t got = 0;
  ASSERT_EQ(file->Read(8, buffer, sizeof buffer, got), kOsOk);
  EXPECT_EQ(got, 5u);  // short at the end of the file
  // The explicit length is needed because the expected text starts with NULs, where a plain
  // literal would end at once.
  EXPECT_EQ(std::string(buffer, got), std::string("\0\0abc", 5));
  // Starting past the end is a success with zero bytes, not an error.
  ASSERT_EQ(file->Read(100, buffer, sizeof buffer, got), kOsOk);
  EXPECT_EQ(got, 0u);

  // Cutting at 11 keeps the ten zeros and the first written byte, 'a'.
  ASSERT_EQ(file->SetSize(11), kOsOk);
  ASSERT_EQ(file->Flush(), kOsOk);
  EXPECT_EQ(Contents(dir_ / "data.bin"), std::string(10, '\0') + "a");
}

// More pieces than one system transfer takes, empty ones among them, land
// as their joined bytes would.
TEST_F(FileTest, GatheredWritesLandAsTheirPiecesJoined) {
  auto file = OpenOrFail(dir_ / "gathered.bin", kAccessReadWrite, Create::kAlways);
  ASSERT_TRUE(file);
  std::vector<std::string> texts;
  // Every seventh piece, starting with the first, is empty: 358 of the 2500.
  for (int i = 0; i < 2500; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
  // The views point into texts, which must stay unchanged while pieces is in use.
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& text : texts) joined += text;
  ASSERT_EQ(file->WriteGathered(3, pieces), kOsOk);
  EXPECT_EQ(Contents(dir_ / "gathered.bin"), std::string(3, '\0') + joined);

  auto reader = OpenOrFail(dir_ / "gathered.bin", kAccessRead | kShareDenyNone);
  EXPECT_EQ(reader->WriteGathered(0, pieces), kOsAccessDenied);
}

TEST_F(FileTest, CreateModes) {
  std::string path = dir_ / "f.txt";
  std::unique_ptr<File> file;
  EXPECT_EQ(File::Open(path, kAccessRead, Create::kNo, file), kOsFileNotFound);
  // Read directly after the failed open, before another call can replace the recorded error.
  EXPECT_EQ(LastOsError(), kOsFileNotFound);
  // Create::kIfMissing makes the file but not its directory, and the code tells a missing
  // directory from a missing file.
  EXPECT_EQ(File::Open(dir_ / "missing/f.txt", kAccessRead, Create::kIfMissing, file), kOsPathNotFound);

  WriteText(path, "keep");
  file = OpenOrFail(path, kAccessReadWrite, Create::kIfMissing);
  // Closed explicitly before the file is opened again: assigning to file would release the old
  // open only after the new one had been tried.
  file.reset();
  EXPECT_EQ(Contents(path), "keep");
  file = OpenOrFail(path, kAccessReadWrite, Create::kAlways);
  file.reset();
  EXPECT_EQ(Contents(path), "");
}

TEST_F(FileTest, AccessModesAreEnforced) {
  std::string path = dir_ / "f.txt";
  WriteText(path, "text");
  // Both opens deny nothing, so the writer can be opened while the reader is still held and only
  // the access mode causes the refusals.
  auto reader = OpenOrFail(path, kAccessRead | kShareDenyNone);
  EXPECT_EQ(reader->Write(0, "x", 1), kOsAccessDenied);
  EXPECT_EQ(reader->SetSize(0), kOsAccessDenied);
  auto writer = OpenOrFail(path, kAccessWrite | kShareDenyNone);
  char c;
  std::size_t got;
  EXPECT_EQ(writer->Read(0, &c, 1, got), kOsAccessDenied);
  std::unique_ptr<File> file;
  EXPECT_EQ(File::Open(path, 3, Create::kNo, file), kOsInvalidAccess);
  EXPECT_EQ(File::Open(dir_.path(), kAccessRead, Create::kNo, file), kOsAccessDenied);
}

TEST_F(FileTest, CopyRenameAndDelete) {
  std::string a = dir_ / "a.txt", b = dir_ / "b.txt", c = dir_ / "c.txt";
  WriteText(a, std::string(200000, 'x') + "end");  // more than one copy block
  WriteText(b, "old contents of b");
  ASSERT_EQ(CopyFile(a, b), kOsOk);
  EXPECT_EQ(Contents(b), Contents(a));
  // The source is read denying writes while the target is written denying all, so a file copied
  // onto itself conflicts with itself.
  EXPECT_EQ(CopyFile(a, a), kOsSharingViolation);
  // The missing source must be noticed before the target is created, which the next check
  // confirms.
  EXPECT_EQ(CopyFile(dir_ / "none", c), kOsFileNotFound);
  EXPECT_FALSE(FileExists(c));

  ASSERT_EQ(RenameFile(b, c), kOsOk);
  EXPECT_FALSE(FileExists(b));
  EXPECT_EQ(Contents(c), Contents(a));
  WriteText(b, "b");
  ASSERT_EQ(RenameFile(b, c), kOsOk);  // replaces the target
  EXPECT_EQ(Contents(c), "b");
  EXPECT_EQ(RenameFile(b, c), kOsFileNotFound);

  ASSERT_EQ(DeleteFile(c), kOsOk);
  EXPECT_FALSE(FileExists(c));
  EXPECT_EQ(DeleteFile(c), kOsFileNotFound);
  EXPECT_EQ(DeleteFile(dir_ / "no/dir"), kOsPathNotFound);
  EXPECT_EQ(DeleteFile(dir_.path()), kOsAccessDenied);
}

TEST_F(FileTest, OpenFilesCannotBeDeletedRenamedOrOverwrittenByCopy) {
  std::string a = dir_ / "a.txt", b = dir_ / "b.txt";
  WriteText(a, "a");
  WriteText(b, "b");
  {
    auto open_a = OpenOrFail(a, kAccessRead | kShareDenyNone);
    EXPECT_EQ(DeleteFile(a), kOsSharingViolation);
    // A rename is refused when either end is open: here the source, in the next line the target.
    // Denying nothing does not permit it.
    EXPECT_EQ(RenameFile(a, dir_ / "x"), kOsSharingViolation);
    EXPECT_EQ(RenameFile(b, a), kOsSharingViolation);
    EXPECT_EQ(CopyFile(b, a), kOsSharingViolation);  // the copy writes denying all
    EXPECT_EQ(CopyFile(a, b), kOsOk);                // reading an open file is fine
  }
  {
    auto writing_a = OpenOrFail(a, kAccessReadWrite | kShareDenyNone);
    EXPECT_EQ(CopyFile(a, b), kOsSharingViolation);  // the copy reads denying writes
  }
  EXPECT_EQ(DeleteFile(a), kOsOk);
  // This is the text from the one copy that succeeded; the copy refused later left it alone.
  EXPECT_EQ(Contents(b), "a");
}

TEST_F(FileTest, TemporaryFilesAreUniqueAndEmpty) {
  const char* old = std::getenv("TMPDIR");
  // Copied because the setenv calls below may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir_.path().c_str(), 1);
  std::string first, second, bare;
  // The calls up to the restore use EXPECT, since a failing ASSERT would return and leave TMPDIR
  // changed for later tests.
  EXPECT_EQ(CreateTempFile("ZEL", ".WMF", first), kOsOk);
  // The dot is optional in the suffix: "WMF" must give the same .WMF extension as ".WMF" does.
  EXPECT_EQ(CreateTempFile("ZEL", "WMF", second), kOsOk);
  EXPECT_EQ(CreateTempFile("ZEL", "", bare), kOsOk);
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  std::string failed;
  EXPECT_EQ(CreateTempFile("ZEL", ".WMF", failed), kOsPathNotFound);
  // An unset variable is unset again rather than set to an empty string.
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }

  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    std::filesystem::path p(path);
    EXPECT_EQ(p.parent_path(), dir_.path());
    EXPECT_EQ(p.filename().string().rfind("ZEL", 0), 0u) << path;
    EXPECT_EQ(p.extension(), ".WMF");
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(Contents(path), "");
  }
  EXPECT_EQ(std::filesystem::path(bare).extension(), "");
}

// What a program that ends at once leaves: none of its temporary files,
// not even one still open; a temporary file renamed to a name of its own
// and a file it named itself stay.
TEST_F(FileTest, DeletingTheTemporaryFilesLeavesTheRenamedAndTheNamed) {
  std::string open, closed, deleted, renamed;
  for (std::string* path : {&open, &closed, &deleted, &renamed})
    ASSERT_EQ(CreateTempFile("nvw", "", *path, dir_.path()), kOsOk);
  // Stays open across DeleteTemporaryFiles, which must remove the name even though DeleteFile
  // would report a sharing violation.
  auto held = OpenOrFail(open, kAccessReadWrite | kShareDenyAll);
  EXPECT_EQ(DeleteFile(deleted), kOsOk);
  EXPECT_EQ(RenameFile(renamed, dir_ / "kept.bin"), kOsOk);
  WriteText(dir_ / "named.bin", "named");
  DeleteTemporaryFiles();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    left.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kept.bin", "named.bin"}));
}

TEST_F(FileTest, NamesAndExistence) {
  std::filesystem::create_directory(dir_ / "sub");
  WriteText(dir_ / "sub/f.txt", "");
  EXPECT_TRUE(FileExists(dir_.path() + "\\sub\\f.txt"));
  EXPECT_FALSE(FileExists(dir_ / "sub"));
  EXPECT_TRUE(DirectoryExists(dir_ / "sub"));
  EXPECT_FALSE(DirectoryExists(dir_ / "sub/f.txt"));
  // The dot parts are resolved from the text: f.txt exists only in sub, yet the name without it is
  // returned.
  EXPECT_EQ(FullPathName(dir_.path() + "\\sub\\..\\.\\f.txt"), dir_ / "f.txt");
  EXPECT_EQ(FullPathName(".\\x.txt"), (std::filesystem::current_path() / "x.txt").string());
  EXPECT_EQ(FullPathName(dir_.path() + "\\sub\\"), dir_ / "sub");
  std::string current = std::filesystem::current_path().string();
  // An empty name, a bare drive and a single dot all mean the current directory.
  EXPECT_EQ(FullPathName(""), current);
  EXPECT_EQ(FullPathName("C:"), current);
  EXPECT_EQ(FullPathName("."), current);
  EXPECT_EQ(ShortPathName(dir_ / "sub"), dir_ / "sub");
}

// The modes of two opens in the order they are made, and the result of the second.
struct ShareCase {
  unsigned first;
  unsigned second;
  int expected;
};

TEST_F(FileTest, SharingModesBetweenOpensInOneProcess) {
  constexpr unsigned R = kAccessRead, W = kAccessWrite, RW = kAccessReadWrite;
  // Conflicts count in both directions: the second open's access against what the first denies,
  // and the first's access against what the second denies. So RW denying none followed by R
  // denying writes is refused, because the first already writes.
  const ShareCase cases[] = {
      {R | kShareDenyNone, RW | kShareDenyNone, kOsOk},
      {R, RW, kOsOk},  // 0x00 denies nothing
      {R | kShareDenyWrite, R | kShareDenyWrite, kOsOk},
      {R | kShareDenyWrite, W | kShareDenyNone, kOsSharingViolation},
      {RW | kShareDenyNone, R | kShareDenyWrite, kOsSharingViolation},
      {W | kShareDenyWrite, R | kShareDenyNone, kOsOk},
      {W | kShareDenyWrite, R | kShareDenyWrite, kOsSharingViolation},
      {R | kShareDenyAll, R | kShareDenyNone, kOsSharingViolation},
      {R | kShareDenyNone, R | kShareDenyAll, kOsSharingViolation},
      {W | kShareDenyNone, W | kShareDenyAll, kOsSharingViolation},
      {R | kShareDenyRead, W | kShareDenyNone, kOsSharingViolation},  // 0x30 denies all
      {W | kShareDenyNone, R | kShareDenyRead, kOsSharingViolation},
      {R | 0x100 | kShareDenyNone, RW | 0x42, kOsOk},  // other bits are ignored
  };
  std::string path = dir_ / "shared.bin";
  for (const ShareCase& c : cases) {
    // Written anew for each case, since a successful Create::kAlways in the previous round emptied
    // the file.
    WriteText(path, "data");
    auto first = OpenOrFail(path, c.first);
    std::unique_ptr<File> second;
    EXPECT_EQ(File::Open(path, c.second, Create::kAlways, second), c.expected)
        << std::hex << c.first << " then " << c.second;
    EXPECT_EQ(second != nullptr, c.expected == kOsOk);
    if (c.expected != kOsOk) {
      EXPECT_EQ(Contents(path), "data");  // a refused Create::kAlways empties nothing
      first.reset();
      EXPECT_EQ(File::Open(path, c.second, Create::kNo, second), kOsOk);  // free once closed
    }
  }
}

class LockTest : public FileTest {
 protected:
  // The first open creates the file and must come before the second, which opens only an existing
  // one. Both deny nothing, leaving the locks as the only source of conflict.
  void SetUp() override {
    path_ = dir_ / "locks.bin";
    first_ = OpenOrFail(path_, kAccessReadWrite | kShareDenyNone, Create::kAlways);
    second_ = OpenOrFail(path_, kAccessRead | kShareDenyNone);
  }
  std::string path_;
  std::unique_ptr<File> first_, second_;
};

// The sum is 0x1800003F0, which needs more than 32 bits; the ull suffixes keep the arithmetic in
// 64.
constexpr std::uint64_t kFarAway = 0x80000000ull + 1024 + 0xFFFFFFF0ull;  // record locks of the store

TEST_F(LockTest, ExclusiveLocksExcludeOtherOpensEvenInOneProcess) {
  ASSERT_EQ(first_->TryLock(kFarAway, 1), kOsOk);
  EXPECT_EQ(second_->TryLock(kFarAway, 1), kOsLockViolation);
  EXPECT_EQ(second_->TryLock(kFarAway, 1, LockKind::kShared), kOsLockViolation);
  EXPECT_EQ(second_->TryLock(kFarAway + 1, 1), kOsOk);  // a read-only open locks exclusively too
  EXPECT_EQ(first_->Unlock(kFarAway, 1), kOsOk);
  EXPECT_EQ(second_->TryLock(kFarAway, 1), kOsOk);
  std::uint64_t size = 1;
  ASSERT_EQ(first_->Size(size), kOsOk);
  EXPECT_EQ(size, 0u);  // locks beyond the end do not grow the file
}

// A test of a range sees the locks of other opens and the open's own, and
// takes nothing.
TEST_F(LockTest, TestLockSeesEveryHolderAndTakesNothing) {
  EXPECT_EQ(second_->TestLock(kFarAway, 1), kOsOk);
  EXPECT_EQ(first_->TryLock(kFarAway, 1), kOsOk) << "the test took nothing";
  EXPECT_EQ(second_->TestLock(kFarAway, 1), kOsLockViolation);
  EXPECT_EQ(first_->TestLock(kFarAway, 1), kOsLockViolation) << "its own lock is in the way";
  EXPECT_EQ(second_->TestLock(kFarAway + 1, 1), kOsOk);
  ASSERT_EQ(first_->Unlock(kFarAway, 1), kOsOk);
  EXPECT_EQ(second_->TestLock(kFarAway, 1), kOsOk);
  // A range of no bytes is an error, not a free range.
  EXPECT_EQ(second_->TestLock(kFarAway, 0), kOsInvalidParameter);
}

TEST_F(LockTest, SharedLocksCoexist) {
  // The first open shares bytes 100 to 109 and the second 105 to 114. Asking for 110 to 119 then
  // meets only the second's own lock, so it succeeds once that is released.
  ASSERT_EQ(first_->TryLock(100, 10, LockKind::kShared), kOsOk);
  EXPECT_EQ(second_->TryLock(105, 10, LockKind::kShared), kOsOk);
  EXPECT_EQ(second_->TryLock(109, 1), kOsLockViolation);
  EXPECT_EQ(second_->TryLock(110, 10), kOsLockViolation);  // its own shared lock is in the way
  EXPECT_EQ(second_->Unlock(105, 10), kOsOk);
  EXPECT_EQ(second_->TryLock(110, 10), kOsOk);
}

TEST_F(LockTest, AnOpensOwnLocksAreNotReentrant) {
  ASSERT_EQ(first_->TryLock(0, 4), kOsOk);
  // Bytes 2 to 5 overlap the held 0 to 3, and the holder is refused like a stranger, whatever the
  // kind of lock.
  EXPECT_EQ(first_->TryLock(2, 4), kOsLockViolation);
  EXPECT_EQ(first_->TryLock(3, 1, LockKind::kShared), kOsLockViolation);
  // Two shared locks over one byte: releasing one keeps the byte locked.
  ASSERT_EQ(first_->TryLock(10, 2, LockKind::kShared), kOsOk);
  // The locks cover 10 to 11 and 11 to 12. Releasing the first frees byte 10, while byte 11 stays
  // held by the second.
  ASSERT_EQ(first_->TryLock(11, 2, LockKind::kShared), kOsOk);
  ASSERT_EQ(first_->Unlock(10, 2), kOsOk);
  EXPECT_EQ(second_->TryLock(10, 1), kOsOk);
  EXPECT_EQ(second_->TryLock(11, 1), kOsLockViolation);
  ASSERT_EQ(first_->Unlock(11, 2), kOsOk);
  EXPECT_EQ(second_->TryLock(11, 2), kOsOk);
}

TEST_F(LockTest, InvalidRangesAndUnlocks) {
  EXPECT_EQ(first_->TryLock(5, 0), kOsInvalidParameter);
  EXPECT_EQ(first_->TryLock(1ull << 62, 1), kOsInvalidParameter);  // the layer's own area
  // The start is allowed but the second byte falls on 1 << 62, so the end of the range must be
  // checked as well.
  EXPECT_EQ(first_->TryLock((1ull << 62) - 1, 2), kOsInvalidParameter);
  // Offset plus length wraps round to 1 in 64 bits, so a check of the plain sum would let this
  // range through.
  EXPECT_EQ(first_->TryLock(~0ull, 2), kOsInvalidParameter);
  EXPECT_EQ(first_->Unlock(5, 1), kOsLockViolation);
  ASSERT_EQ(first_->TryLock(5, 4), kOsOk);
  EXPECT_EQ(first_->Unlock(5, 2), kOsLockViolation);  // not the range that was locked
  // The refused partial unlock released nothing, so byte 5 is still held.
  EXPECT_EQ(second_->TryLock(5, 1), kOsLockViolation);
}

TEST_F(LockTest, ClosingReleasesTheLocks) {
  ASSERT_EQ(first_->TryLock(kFarAway, 1024), kOsOk);
  // No Unlock comes first: closing the open is what must release the range.
  first_.reset();
  EXPECT_EQ(second_->TryLock(kFarAway, 1024), kOsOk);
}

}  // namespace
}  // namespace norvane::platform
