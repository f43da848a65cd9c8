/*
 * Tests fault injection under the file layer: a chosen write or flush that fails, and a power cut
 * that loses writes not yet flushed. Arm sets one plan shared by the open files, and their writes
 * and flushes are counted from there. Under a power cut plan, writes and size changes are held
 * back until a flush, the cut or Disarm settles them. The tests therefore compare return codes,
 * the contents seen through the file layer and the bytes on disk. A random test at the end checks
 * the same rules against a simple model.
 */
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>
#include <string>

#include "platform/file.h"
#include "platform/os_error.h"
#include "tests/platform/temp_dir.h"

namespace norvane::platform {
namespace {

class FaultTest : public ::testing::Test {
 protected:
  // The plan is not tied to the fixture, so it is ended even after a failed ASSERT. TearDown runs
  // before dir_ is destroyed, which matters because Disarm can still write pending data into it.
  void TearDown() override { fault::Disarm(); }

  std::unique_ptr<File> Open(const std::string& name, unsigned mode = kAccessReadWrite | kShareDenyNone) {
    std::unique_ptr<File> file;
    EXPECT_EQ(File::Open(dir_ / name, mode, Create::kIfMissing, file), kOsOk) << name;
    return file;
  }

  // What reached the disk, read past the file layer.
  std::string OnDisk(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // What the file layer shows through `file`.
  static std::string Seen(File& file) {
    std::uint64_t size = 0;
    EXPECT_EQ(file.Size(size), kOsOk);
    std::string data(size, '\0');
    std::size_t got = 0;
    EXPECT_EQ(file.Read(0, data.data(), data.size(), got), kOsOk);
    EXPECT_EQ(got, size);
    return data;
  }

  static int Put(File& file, std::uint64_t offset, const std::string& text) {
    return file.Write(offset, text.data(), text.size());
  }

  // `at` numbers the writes from 1 since Arm, with 0 for no cut; `survivors` pending writes are
  // kept, oldest first; a `torn_bytes` above 0 shortens the last of them to at most that length.
  static fault::Plan PowerCut(std::uint64_t at, std::size_t survivors, std::size_t torn_bytes = 0) {
    return {fault::Kind::kPowerCut, at, survivors, torn_bytes};
  }

  testing::TempDir dir_;
};

TEST_F(FaultTest, FailsTheChosenWriteOnly) {
  auto file = Open("f");
  fault::Arm({fault::Kind::kFailWrite, 2});
  EXPECT_EQ(Put(*file, 0, "aa"), kOsOk);
  EXPECT_FALSE(fault::Triggered());
  EXPECT_EQ(Put(*file, 2, "bb"), kOsWriteFault);
  EXPECT_EQ(LastOsError(), kOsWriteFault);
  EXPECT_TRUE(fault::Triggered());
  EXPECT_EQ(Put(*file, 4, "cc"), kOsOk);
  EXPECT_EQ(fault::WritesSeen(), 3u);
  EXPECT_EQ(OnDisk("f"), std::string("aa\0\0cc", 6));  // written at once, the failed one not at all
}

TEST_F(FaultTest, FailsTheChosenFlushOnly) {
  auto file = Open("f");
  fault::Arm({fault::Kind::kFailFlush, 2});
  EXPECT_EQ(Put(*file, 0, "x"), kOsOk);
  EXPECT_EQ(file->Flush(), kOsOk);
  EXPECT_EQ(file->Flush(), kOsWriteFault);
  EXPECT_TRUE(fault::Triggered());
  EXPECT_EQ(file->Flush(), kOsOk);
  EXPECT_EQ(fault::FlushesSeen(), 3u);
  EXPECT_EQ(fault::WritesSeen(), 1u);
}

TEST_F(FaultTest, ADryRunCountsTheWritesAndFlushesOfEveryFile) {
  auto a = Open("a");
  auto b = Open("b");
  // Number 0 matches no write, so the plan counts and fails nothing.
  fault::Arm({fault::Kind::kFailWrite, 0});
  Put(*a, 0, "1");
  Put(*b, 0, "2");
  Put(*a, 1, "");
  a->Flush();
  a.reset();  // the copy reads denying writes
  ASSERT_EQ(CopyFile(dir_ / "a", dir_ / "c"), kOsOk);  // one write and one flush of its own
  EXPECT_EQ(fault::WritesSeen(), 4u);
  EXPECT_EQ(fault::FlushesSeen(), 2u);
  EXPECT_FALSE(fault::Triggered());
  fault::Arm({fault::Kind::kFailWrite, 0});
  EXPECT_EQ(fault::WritesSeen(), 0u);  // counting starts again at every Arm
}

TEST_F(FaultTest, PendingWritesAreSeenByEveryOpenAndReachTheDiskAtFlush) {
  auto file = Open("f");
  // Written before Arm, so it goes straight to the disk and is the base for the pending changes.
  ASSERT_EQ(Put(*file, 0, "0123456789"), kOsOk);
  fault::Arm(PowerCut(0, 0));
  ASSERT_EQ(Put(*file, 2, "ab"), kOsOk);
  ASSERT_EQ(Put(*file, 12, "end"), kOsOk);
  ASSERT_EQ(Put(*file, 3, "X"), kOsOk);
  // ab makes 01ab456789, end at 12 leaves zeros in bytes 10 and 11, and the later X replaces the
  // b.
  const std::string expected("01aX456789\0\0end", 15);
  EXPECT_EQ(Seen(*file), expected);
  auto other = Open("f", kAccessRead | kShareDenyNone);
  EXPECT_EQ(Seen(*other), expected);
  char buffer[4];
  std::size_t got = 0;
  ASSERT_EQ(file->Read(11, buffer, sizeof buffer, got), kOsOk);
  EXPECT_EQ(std::string(buffer, got), std::string("\0end", 4));
  EXPECT_EQ(OnDisk("f"), "0123456789");

  ASSERT_EQ(other->Flush(), kOsOk);  // any open flushes the file
  EXPECT_EQ(OnDisk("f"), expected);
}

TEST_F(FaultTest, PendingSizeChangesApplyInOrder) {
  auto file = Open("f");
  ASSERT_EQ(Put(*file, 0, "abcdefgh"), kOsOk);
  fault::Arm(PowerCut(0, 0));
  ASSERT_EQ(file->SetSize(2), kOsOk);
  ASSERT_EQ(Put(*file, 5, "Z"), kOsOk);
  EXPECT_EQ(Seen(*file), std::string("ab\0\0\0Z", 6));  // cut bytes do not come back
  ASSERT_EQ(file->SetSize(4), kOsOk);
  EXPECT_EQ(Seen(*file), std::string("ab\0\0", 4));
  EXPECT_EQ(OnDisk("f"), "abcdefgh");
  fault::Disarm();  // no cut came: everything is written back
  EXPECT_EQ(OnDisk("f"), std::string("ab\0\0", 4));
}

TEST_F(FaultTest, APowerCutKeepsAPrefixOfThePendingWritesAcrossFiles) {
  auto a = Open("a");
  auto b = Open("b");
  fault::Arm(PowerCut(5, 2, 3));
  ASSERT_EQ(Put(*a, 0, "first"), kOsOk);     // write 1: survives
  ASSERT_EQ(Put(*b, 0, "second"), kOsOk);    // write 2: survives torn to 3 bytes
  ASSERT_EQ(Put(*a, 5, "third"), kOsOk);     // write 3: lost
  ASSERT_EQ(Put(*b, 6, "fourth"), kOsOk);    // write 4: lost
  EXPECT_EQ(OnDisk("a"), "");
  EXPECT_EQ(fault::PendingAtCut(), 0u);
  EXPECT_EQ(Put(*a, 10, "fifth"), kOsGeneralFailure);  // the cut, not performed
  EXPECT_TRUE(fault::Triggered());
  // Counts the writes held back and not the fifth, which was refused.
  EXPECT_EQ(fault::PendingAtCut(), 4u);
  EXPECT_EQ(OnDisk("a"), "first");
  EXPECT_EQ(OnDisk("b"), "sec");
}

TEST_F(FaultTest, FlushedWritesSurviveTheCutAndOthersDoNot) {
  auto a = Open("a");
  auto b = Open("b");
  fault::Arm(PowerCut(4, 0));
  ASSERT_EQ(Put(*a, 0, "A1"), kOsOk);
  ASSERT_EQ(Put(*b, 0, "B1"), kOsOk);
  ASSERT_EQ(a->Flush(), kOsOk);  // only a's writes become real
  ASSERT_EQ(Put(*a, 2, "A2"), kOsOk);
  // Write 4 triggers the cut. A2 and B1 are pending then and the plan keeps no survivors, so both
  // are lost.
  EXPECT_EQ(Put(*b, 2, "B2"), kOsGeneralFailure);
  EXPECT_EQ(OnDisk("a"), "A1");
  EXPECT_EQ(OnDisk("b"), "");
}

TEST_F(FaultTest, ASizeChangeSurvivesOnlyBetweenSurvivingWrites) {
  auto file = Open("f");
  ASSERT_EQ(Put(*file, 0, "abcdef"), kOsOk);
  fault::Arm(PowerCut(4, 2));
  ASSERT_EQ(Put(*file, 0, "1"), kOsOk);
  ASSERT_EQ(file->SetSize(3), kOsOk);  // between two survivors: survives
  ASSERT_EQ(Put(*file, 1, "2"), kOsOk);
  ASSERT_EQ(file->SetSize(1), kOsOk);  // after the last survivor: lost
  ASSERT_EQ(Put(*file, 9, "3"), kOsOk);
  EXPECT_EQ(Put(*file, 9, "4"), kOsGeneralFailure);
  // Only writes use up survivors: abcdef becomes 1bcdef, the size change makes 1bc, and the second
  // write makes 12c.
  EXPECT_EQ(OnDisk("f"), "12c");
}

TEST_F(FaultTest, AfterTheCutEverythingFailsAndOldOpensStayDead) {
  auto file = Open("f", kAccessReadWrite | kShareDenyAll);
  // Takes a lock under a mode that denies sharing, so that the reopening below can show that both
  // are gone.
  ASSERT_EQ(file->TryLock(0x80000000ull + 1023, 1), kOsOk);
  fault::Arm(PowerCut(1, 0));
  EXPECT_EQ(Put(*file, 0, "lost"), kOsGeneralFailure);
  char c;
  std::size_t got;
  std::uint64_t size;
  EXPECT_EQ(file->Read(0, &c, 1, got), kOsGeneralFailure);
  EXPECT_EQ(file->Flush(), kOsGeneralFailure);
  EXPECT_EQ(file->SetSize(0), kOsGeneralFailure);
  EXPECT_EQ(file->Size(size), kOsGeneralFailure);
  std::unique_ptr<File> reopened;
  EXPECT_EQ(File::Open(dir_ / "f", kAccessRead, Create::kNo, reopened), kOsGeneralFailure);
  EXPECT_EQ(DeleteFile(dir_ / "f"), kOsGeneralFailure);

  fault::Disarm();
  EXPECT_EQ(Put(*file, 0, "late"), kOsGeneralFailure);  // still the crashed process's open
  // Its sharing registration and locks went with the machine.
  reopened = Open("f", kAccessReadWrite | kShareDenyAll);
  // `file` still exists with its deny-all mode, so this open could not succeed if its registration
  // had outlived the cut.
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->TryLock(0x80000000ull + 1023, 1), kOsOk);
  EXPECT_EQ(Seen(*reopened), "");
  EXPECT_EQ(Put(*reopened, 0, "new"), kOsOk);
  EXPECT_EQ(OnDisk("f"), "new");
}

TEST_F(FaultTest, WritesOfClosedFilesStayPendingUntilFlushedThroughAnotherOpen) {
  auto file = Open("f");
  fault::Arm(PowerCut(0, 0));
  ASSERT_EQ(Put(*file, 0, "kept"), kOsOk);
  file.reset();
  auto again = Open("f");
  EXPECT_EQ(Seen(*again), "kept");
  EXPECT_EQ(OnDisk("f"), "");
  ASSERT_EQ(again->Flush(), kOsOk);
  EXPECT_EQ(OnDisk("f"), "kept");
}

// A model of the disk and the pending writes, kept with plain strings.
class DiskModel {
 public:
  // For a resize, `offset` holds the new size and `data` stays empty.
  struct Change {
    int file;
    bool resize;
    std::size_t offset;
    std::string data;
  };

  void Add(Change change) { pending_.push_back(std::move(change)); }

  void Flush(int file) {
    for (const Change& change : pending_) {
      if (change.file == file) Apply(disk_[file], change, change.data.size());
    }
    // Dropped only after the loop has applied them in order; changes of the other file stay
    // pending.
    std::erase_if(pending_, [&](const Change& change) { return change.file == file; });
  }

  std::string View(int file) const {
    std::string view = disk_[file];
    for (const Change& change : pending_) {
      if (change.file == file) Apply(view, change, change.data.size());
    }
    return view;
  }

  // Walks the changes of both files in order and counts writes alone, so a resize before the last
  // survivor is applied and one after it is not. With 2 survivors and 3 torn bytes, a second write
  // of "second" is cut to "sec". With fewer writes pending than survivors, everything is applied
  // whole; with 0 survivors nothing is, not even a leading resize.
  void Cut(std::size_t survivors, std::size_t torn_bytes) {
    std::size_t kept = 0;
    for (const Change& change : pending_) {
      if (kept == survivors) break;
      std::size_t length = change.data.size();
      if (!change.resize && ++kept == survivors && torn_bytes > 0) length = std::min(length, torn_bytes);
      Apply(disk_[change.file], change, length);
    }
    pending_.clear();
  }

  const std::string& Disk(int file) const { return disk_[file]; }

 private:
  // A write beyond the end first fills the gap with zeros, as the file layer's view does. `length`
  // may be shorter than the data for a torn write, whose first bytes are kept.
  static void Apply(std::string& text, const Change& change, std::size_t length) {
    if (change.resize) {
      text.resize(change.offset, '\0');
      return;
    }
    if (text.size() < change.offset + length) text.resize(change.offset + length, '\0');
    text.replace(change.offset, length, change.data, 0, length);
  }

  std::string disk_[2];
  std::vector<Change> pending_;
};

// Random writes, size changes and flushes on two files, cut at a random
// write: every read on the way and the disk after the cut match the model.
TEST_F(FaultTest, PowerCutsMatchAModelOfTheDisk) {
  std::mt19937 random(20261218);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int run = 0; run < 100; ++run) {
    // New names for each run, because the files of earlier runs stay in the directory.
    std::string names[2] = {"a" + std::to_string(run), "b" + std::to_string(run)};
    std::unique_ptr<File> files[2] = {Open(names[0]), Open(names[1])};
    DiskModel model;
    // The cut comes at write 1 to 12 with 0 to 7 survivors, so sometimes more may survive than are
    // pending; 0 torn bytes leaves the last survivor whole.
    std::uint64_t cut_at = 1 + below(12);
    std::size_t survivors = below(8);
    std::size_t torn_bytes = below(4);
    fault::Arm(PowerCut(cut_at, survivors, torn_bytes));
    for (std::uint64_t writes = 0; !fault::Triggered();) {
      int f = static_cast<int>(below(2));
      std::size_t choice = below(10);
      // Of ten choices, seven write, two change the size and one flushes, so changes pile up
      // between flushes. Offsets up to 39 and sizes up to 47 let overlaps, gaps and shortened
      // files occur.
      if (choice < 7) {
        std::string data(1 + below(12), static_cast<char>('A' + below(26)));
        std::size_t offset = below(40);
        int result = Put(*files[f], offset, data);
        // The write that meets the cut is not performed, so it is left out of the model.
        if (++writes == cut_at) {
          ASSERT_EQ(result, kOsGeneralFailure);
          break;
        }
        ASSERT_EQ(result, kOsOk);
        model.Add({f, false, offset, data});
      } else if (choice < 9) {
        std::size_t size = below(48);
        ASSERT_EQ(files[f]->SetSize(size), kOsOk);
        model.Add({f, true, size, {}});
      } else {
        ASSERT_EQ(files[f]->Flush(), kOsOk);
        model.Flush(f);
      }
      ASSERT_EQ(Seen(*files[f]), model.View(f)) << "run " << run;
    }
    model.Cut(survivors, torn_bytes);
    for (int f = 0; f < 2; ++f) EXPECT_EQ(OnDisk(names[f]), model.Disk(f)) << "run " << run << " file " << f;
    // Opens fail after a cut until Disarm, and the next run begins with two of them.
    fault::Disarm();
  }
}

}  // namespace
}  // namespace norvane::platform
