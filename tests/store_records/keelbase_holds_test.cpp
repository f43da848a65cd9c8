// Holds, watches, saved positions, BLOBs and properties of the store driver.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

// Runs driver statements for holds, locks, watches, saved states, BLOBs and properties, and checks
// the error or text they leave behind. Contention comes either from a forked HoldingProcess that
// keeps a lock while the test goes on, or from a second FileDeclaration opened on the same table
// in this process. A HOLD or WATCH comes before the read it applies to, so the order of statements
// matters. Check error() and text() before the next Run.
enum { kKeyId = 0, kKeyLast = 1 };
enum { kPhoto = 2 };  // memo numbers count from 1 over all memos

// A child process that runs `hold` (taking a record or table lock) and keeps
// what it took until the object goes away.
class HoldingProcess {
 public:
  // Blocks until the child has reported, so holding() is settled when construction ends. If a pipe
  // cannot be made, pid_ and release_ stay -1 and the destructor does nothing.
  explicit HoldingProcess(const std::function<bool()>& hold) {
    int to_child[2], to_parent[2];
    if (::pipe(to_child) != 0 || ::pipe(to_parent) != 0) return;
    pid_ = ::fork();
    // The child must close its own copy of the write end of to_child, or its last read would never
    // see end of file after the parent closes release_.
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(to_parent[0]);
      char done = hold() ? 'h' : 'x';
      (void)!::write(to_parent[1], &done, 1);
      (void)!::read(to_child[0], &done, 1);  // returns when the parent lets go
      ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(to_parent[1]);
    release_ = to_child[1];
    char signal = 0;
    // If the child dies before reporting, or the fork fails, no write end is left open, so the
    // read returns 0 and holding_ stays false.
    holding_ = ::read(to_parent[0], &signal, 1) == 1 && signal == 'h';
    ::close(to_parent[0]);
  }
  // The close has to come first: it ends the child's blocking read. Waiting first would hang,
  // because the child exits only after that read returns.
  ~HoldingProcess() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

TEST_F(KeelbaseTest, RecordHeldByAnotherProcessCannotBeHeldOrChanged) {
  CreateAndOpen();
  AddPerson(1, "Smith");
  const std::int32_t record = Run(Operation::kPOINTERfile);
  // Closed before the fork, so the child does not start with a copy of an open table.
  Run(Operation::kCLOSE);
  {
    HoldingProcess holder([&] { return HoldInChild(Operation::kGETfileptr, record); });
    ASSERT_TRUE(holder.holding());
    Run(Operation::kOPEN, {0x42});
    // The hold takes effect on the GET that follows, so it is the error after that GET that is
    // checked.
    Run(Operation::kHOLDfilesec, {1});
    Run(Operation::kGETfileptr, {record});
    EXPECT_EQ(error(), 43);

    drivers::FileDeclaration reader;
    Declare(reader);
    Run(reader, Operation::kOPEN, {0x42});
    Run(reader, Operation::kGETfileptr, {record});  // without a hold the read works
    ASSERT_EQ(error(), 0);
    Fill(1, "Changed");
    Run(reader, Operation::kPUT);
    EXPECT_EQ(error(), 5);
    Run(reader, Operation::kGETfileptr, {record});
    Run(reader, Operation::kDELETE);
    EXPECT_EQ(error(), 33);
    Run(reader, Operation::kDESTROY);
  }
  // Once the holder is gone the record can be held here.
  Run(Operation::kGETfileptr, {record});
  EXPECT_EQ(error(), 0);
  // Still the old name: neither the refused PUT nor the refused DELETE touched the record.
  EXPECT_EQ(Last(), "Smith");
}

// Declarations of one file in one process share its store and its locks:
// a record one of them holds cannot be changed through another.
TEST_F(KeelbaseTest, RecordHeldThroughAnotherDeclarationCannotBeChanged) {
  CreateAndOpen();
  AddPerson(1, "Smith");
  const std::int32_t record = Run(Operation::kPOINTERfile);
  Run(Operation::kHOLDfile);
  Run(Operation::kGETfileptr, {record});
  ASSERT_EQ(error(), 0);

  drivers::FileDeclaration other;
  Declare(other);
  Run(other, Operation::kOPEN, {0x42});
  Run(other, Operation::kGETfileptr, {record});
  ASSERT_EQ(error(), 0);
  Fill(1, "Changed");
  Run(other, Operation::kPUT);
  EXPECT_EQ(error(), 5);
  Run(other, Operation::kGETfileptr, {record});
  Run(other, Operation::kDELETE);
  EXPECT_EQ(error(), 33);

  Run(Operation::kRELEASE);
  Run(other, Operation::kGETfileptr, {record});
  Fill(1, "Changed");
  Run(other, Operation::kPUT);
  EXPECT_EQ(error(), 0) << "released, the record can be changed";
  Run(other, Operation::kDESTROY);
}

TEST_F(KeelbaseTest, TableLockedByAnotherProcessTimesOut) {
  CreateAndOpen();
  Run(Operation::kCLOSE);
  {
    HoldingProcess holder([&] { return HoldInChild(Operation::kLOCKfile, 0); });
    ASSERT_TRUE(holder.holding());
    Run(Operation::kOPEN, {0x42});
    Run(Operation::kLOCKfilesec, {1});
    EXPECT_EQ(error(), 32);
  }
  // The holder's destructor has already waited for the child to end, so the lock is gone and this
  // attempt must succeed.
  Run(Operation::kLOCKfilesec, {1});
  EXPECT_EQ(error(), 0);
  Run(Operation::kLOCKfile);  // a second lock is a silent no-op
  EXPECT_EQ(error(), 0);
  Run(Operation::kUNLOCK);
  EXPECT_EQ(error(), 0);
}

TEST_F(KeelbaseTest, ProcessesAddingAtOnceKeepTableAndKeysWhole) {
  CreateAndOpen();
  Run(Operation::kCLOSE);
  constexpr int kChildren = 2, kEach = 40;
  std::vector<pid_t> children;
  for (int c = 1; c <= kChildren; ++c) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      drivers::FileDeclaration adder;
      Declare(adder);
      Run(adder, Operation::kOPEN, {0x42});
      bool ok = error() == 0;
      for (int i = 0; i < kEach && ok; ++i) {
        // Child 1 adds ids 1000 to 1039 and child 2 adds 2000 to 2039, so no ADD can fail because
        // of a repeated id.
        Fill(c * 1000 + i, "Concurrent");
        Run(adder, Operation::kADD);
        ok = error() == 0;
      }
      Run(adder, Operation::kCLOSE);
      ::_exit(ok && error() == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Run(Operation::kOPEN, {0x42});
  // The record count, the id key's count and a full walk must all give 2 * 40 = 80; an entry
  // missing from the key would show in the walk.
  EXPECT_EQ(Run(Operation::kRECORDSfile), kChildren * kEach);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), kChildren * kEach);
  int walked = 0;
  RunKey(Operation::kSETkey, kKeyId);
  while (Run(Operation::kNEXT), error() == 0) ++walked;
  EXPECT_EQ(walked, kChildren * kEach);
}

TEST_F(KeelbaseTest, WatchedRecordChangedElsewhereIsNotOverwritten) {
  CreateAndOpen();
  AddPerson(1, "Smith");
  const std::int32_t record = Run(Operation::kPOINTERfile);
  drivers::FileDeclaration other;
  Declare(other);
  Run(other, Operation::kOPEN, {0x42});

  // Must precede the GET: the watch belongs to that read, and the later PUT gets 89 because the
  // other declaration changed the record in between.
  Run(Operation::kWATCH);
  Run(Operation::kGETfileptr, {record});
  Run(other, Operation::kGETfileptr, {record});
  Fill(1, "Other");
  Run(other, Operation::kPUT);
  ASSERT_EQ(error(), 0);

  Fill(1, "Mine");
  Run(Operation::kPUT);
  EXPECT_EQ(error(), 89);
  Run(Operation::kGETfileptr, {record});
  EXPECT_EQ(Last(), "Other");
  // Without a watch the change goes through.
  Fill(1, "Mine");
  Run(Operation::kPUT);
  EXPECT_EQ(error(), 0);
  Run(other, Operation::kDESTROY);
}

TEST_F(KeelbaseTest, BlobContentsTravelWithTheRecord) {
  CreateAndOpen();
  Fill(1, "Smith");
  Run(Operation::kBLOB_TAKE, {kPhoto, 0, 9}, {"0123456789"});
  // Both ends of the range count, so 600 to 603 is 4 bytes. The size becomes 604, one past the
  // last byte, although only 14 bytes were given.
  Run(Operation::kBLOB_TAKE, {kPhoto, 600, 603}, {"tail"});
  Run(Operation::kGetMemoProperty, {kPhoto}, {"31899"});
  EXPECT_EQ(text(), "1");
  Run(Operation::kADD);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kBLOB_SIZE, {kPhoto}), 604);
  Run(Operation::kGetMemoProperty, {kPhoto}, {"31899"});
  EXPECT_EQ(text(), "0");  // ADD clears the touched marks
  const std::int32_t record = Run(Operation::kPOINTERfile);

  // Empties the BLOB in memory only. No PUT follows, so the next GET brings the stored 604 bytes
  // back.
  Run(Operation::kSetMemoProperty, {kPhoto}, {"31929", "0"});
  EXPECT_EQ(Run(Operation::kBLOB_SIZE, {kPhoto}), 0);
  Run(Operation::kGETfileptr, {record});
  EXPECT_EQ(Run(Operation::kBLOB_SIZE, {kPhoto}), 604);
  Run(Operation::kBLOB_YIELD, {kPhoto, 2, 4});
  EXPECT_EQ(text(), "234");
  // The end lies past the last byte, 603, so the result stops there with 4 bytes.
  Run(Operation::kBLOB_YIELD, {kPhoto, 600, 900});
  EXPECT_EQ(text(), "tail");
}

TEST_F(KeelbaseTest, SavedPositionComesBack) {
  CreateAndOpen();
  for (std::int32_t id = 1; id <= 4; ++id) AddPerson(id, "P");
  RunKey(Operation::kSETkey, kKeyId);
  Run(Operation::kNEXT);
  // Saved while the sequence stands on id 1. After moving on to id 3, the restore must bring back
  // both the buffer and the place in key order, so the following NEXT gives 2, not 4.
  const std::int32_t handle = Run(Operation::kGETSTATE);
  Run(Operation::kNEXT);
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kRESTORESTATE, {handle});
  EXPECT_EQ(record_.id, 1);
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 2);
  Run(Operation::kFREESTATE, {handle});
  EXPECT_EQ(error(), 0);
}

TEST_F(KeelbaseTest, PropertiesDescribeTheTable) {
  CreateAndOpen();
  struct Case {
    const char* property;
    // 0 asks about the table as a whole. Among the cases, 2 reaches the field PEO:Id and -1 the
    // memo PEO:NOTES.
    std::int64_t index;
    const char* expected;
  } cases[] = {
      {"29453", 0, "KEELBASE"}, {"29455", 0, "4"},       {"29456", 0, "1"},
      {"29457", 0, "1"},        {"31745", 2, "LONG"},    {"31745", 3, "STRING"},
      {"31929", 3, "12"},       {"29463", 2, "PEO:Id"},  {"29458", 1, "3"},
      {"29463", -1, "PEO:NOTES"}, {"31929", -1, "600"},
  };
  for (const Case& c : cases) {
    Run(Operation::kGET_PROPERTY, {c.index}, {c.property});
    EXPECT_EQ(text(), c.expected) << c.property << " " << c.index;
  }
  RunKey(Operation::kGETPROPERTYkey, kKeyLast, {}, {"29467"});
  EXPECT_EQ(text(), "1");
  RunKey(Operation::kGETPROPERTYkey, kKeyLast, {1}, {"29471"});
  EXPECT_EQ(text(), "3");
  RunKey(Operation::kGETPROPERTYkey, kKeyId, {}, {"31745"});
  EXPECT_EQ(text(), "KEY");
}

}  // namespace
}  // namespace norvane::store
