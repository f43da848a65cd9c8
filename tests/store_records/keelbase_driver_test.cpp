// The store driver end to end on real files: tables created and opened,
// records added, read by key and pointer, walked in key and number order,
// changed and deleted, with their key entries and memos.

#include <gtest/gtest.h>

#include <vector>

#include "drivers/error_codes.h"
#include "platform/fault.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kKeyId = 0, kKeyLast = 1, kKeyFirst = 2 };

TEST_F(KeelbaseTest, RecordsSurviveCloseAndReopen) {
  CreateAndOpen();
  AddPerson(1, "Smith", "Ann");
  AddPerson(2, "Jones", "Bob");
  EXPECT_EQ(Run(Operation::kRECORDSfile), 2);
  Run(Operation::kCLOSE);
  ASSERT_EQ(error(), 0);

  Run(Operation::kOPEN, {0x40});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 2);
  Fill(2, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Last(), "Jones");
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyLast), 2);
}

TEST_F(KeelbaseTest, FirstTableAndRecordNumbersShareTheCounter) {
  CreateAndOpen();
  AddPerson(7, "Smith");
  // The table took number 1, so the first record is number 2.
  EXPECT_EQ(Run(Operation::kPOINTERfile), 2);
  Run(Operation::kNAME);
  EXPECT_EQ(text(), std::filesystem::absolute(name_ + ".KBF").string());
}

TEST_F(KeelbaseTest, KeyOrderWalksWithNextAndPrevious) {
  CreateAndOpen();
  AddPerson(3, "smith", "Cy");
  AddPerson(1, "Jones", "Al");
  AddPerson(2, "SMITH", "Bo");
  AddPerson(4, "Adams", "Di");

  std::vector<std::int32_t> order;
  RunKey(Operation::kSETkey, kKeyLast);
  while (Run(Operation::kNEXT), error() == 0) order.push_back(record_.id);
  EXPECT_EQ(error(), 33);
  // NOCASE: smith and SMITH are equal and then ordered by record number.
  EXPECT_EQ(order, (std::vector<std::int32_t>{4, 1, 3, 2}));

  order.clear();
  RunKey(Operation::kSETkey, kKeyId);
  while (Run(Operation::kPREVIOUS), error() == 0) order.push_back(record_.id);
  EXPECT_EQ(order, (std::vector<std::int32_t>{4, 3, 2, 1}));

  // SETkeykey on a DUP key lands on the lowest-numbered of the equal values.
  Fill(0, "Smith");
  RunKey(Operation::kSETkeykey, kKeyLast);
  Run(Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 3);  // added first, so the lower record number
}

TEST_F(KeelbaseTest, RecordOrderAndPointers) {
  CreateAndOpen();
  AddPerson(10, "A");
  const std::int32_t first = Run(Operation::kPOINTERfile);
  AddPerson(20, "B");
  AddPerson(30, "C");
  const std::int32_t last = Run(Operation::kPOINTERfile);

  Run(Operation::kSETfile);
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 10);
  EXPECT_EQ(Run(Operation::kBOF), 1);
  EXPECT_EQ(Run(Operation::kEOF), 0);

  // A pointer beyond the last record: NEXT reads the last record.
  Run(Operation::kSETfileptr, {last + 100});
  Run(Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 30);

  Run(Operation::kGETfileptr, {first});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 10);
  Run(Operation::kGETfileptr, {last + 1});
  EXPECT_EQ(error(), 35);

  Run(Operation::kNEXT);  // no sequence set
  EXPECT_EQ(error(), 33);
}

// A pointer names a record only as a number from 1 to the largest 32-bit
// one: a larger one is not cut down to the record its low bits name.
TEST_F(KeelbaseTest, PointersOutsideRecordNumbersNameNoRecord) {
  CreateAndOpen();
  AddPerson(10, "A");
  const std::int64_t first = Run(Operation::kPOINTERfile);
  for (const std::int64_t pointer : {std::int64_t{0}, std::int64_t{-1}, (std::int64_t{1} << 32) + first}) {
    SCOPED_TRACE(pointer);
    Run(Operation::kGETfileptr, {pointer});
    EXPECT_EQ(error(), drivers::error::kRecordNotFound);
    Fill(10, "Overwritten");
    Run(Operation::kPUTfileptr, {pointer});
    EXPECT_EQ(error(), drivers::error::kRecordNotAvailable);
  }
  Run(Operation::kGETfileptr, {first});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Last(), "A");
}

TEST_F(KeelbaseTest, DuplicatesAreRefusedAndLeaveNothingBehind) {
  CreateAndOpen();
  AddPerson(1, "Smith", "Ann");
  Fill(1, "Other", "Zed");
  EXPECT_EQ(Run(Operation::kDUPLICATE), 0);  // the current record itself does not count
  AddPerson(5, "Five", "Eve");
  Fill(1, "Other", "Zed");
  EXPECT_EQ(Run(Operation::kDUPLICATE), 1);
  EXPECT_EQ(RunKey(Operation::kDUPLICATEkey, kKeyId), 1);
  EXPECT_EQ(RunKey(Operation::kDUPLICATEkey, kKeyLast), 0);
  Run(Operation::kADD);
  EXPECT_EQ(error(), 40);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 2);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyLast), 2);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyFirst), 2);

  // OPT: blank first names take no entry, so two of them are allowed.
  AddPerson(2, "Blank");
  AddPerson(3, "Blanker");
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyFirst), 2);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 4);

  // A failed ADD still consumed its record number.
  const std::int32_t before = Run(Operation::kPOINTERfile);
  Fill(1, "Again");
  Run(Operation::kADD);
  EXPECT_EQ(error(), 40);
  AddPerson(4, "Next");
  EXPECT_EQ(Run(Operation::kPOINTERfile), before + 2);
}

TEST_F(KeelbaseTest, PutChangesKeysAndDeleteRemovesThem) {
  CreateAndOpen();
  AddPerson(1, "Smith", "Ann");
  AddPerson(2, "Jones", "Bob");

  Fill(1, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  Fill(1, "Zed", "Ann");
  Run(Operation::kPUT);
  ASSERT_EQ(error(), 0);
  Fill(0, "smith");
  RunKey(Operation::kGETfilekey, kKeyLast);
  EXPECT_EQ(error(), 35);  // the old value left the key
  Fill(0, "ZED");
  RunKey(Operation::kGETfilekey, kKeyLast);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 1);

  // Changing to a value another record holds fails and changes nothing.
  Fill(2, "Zed", "Ann");
  Run(Operation::kPUT);
  EXPECT_EQ(error(), 40);
  Fill(1, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  EXPECT_EQ(Last(), "Zed");

  Run(Operation::kDELETE);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 1);
  Fill(1, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  EXPECT_EQ(error(), 35);
  Run(Operation::kPUT);
  EXPECT_EQ(error(), 33);
}

TEST_F(KeelbaseTest, MemosAreStoredWithTheirRecord) {
  CreateAndOpen();
  std::memset(notes_, 'n', 300);
  std::memset(notes_ + 300, ' ', 300);
  AddPerson(1, "Smith");
  const std::int32_t record = Run(Operation::kPOINTERfile);
  std::memset(notes_, 'x', sizeof notes_);

  Run(Operation::kGETfileptr, {record});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(std::string(notes_, 300), std::string(300, 'n'));
  EXPECT_EQ(std::string(notes_ + 300, 300), std::string(300, ' '));

  std::memset(notes_, ' ', sizeof notes_);
  Run(Operation::kPUT);
  std::memset(notes_, 'x', sizeof notes_);
  Run(Operation::kGETfileptr, {record});
  EXPECT_EQ(std::string(notes_, 600), std::string(600, ' '));

  // NOMEMO: the next read leaves the memo buffer alone.
  std::memset(notes_, 'k', sizeof notes_);
  Run(Operation::kNOMEMO);
  Run(Operation::kGETfileptr, {record});
  EXPECT_EQ(notes_[0], 'k');
}

// Each record reads back its own MEMO and BLOB, every piece of both, in
// whichever order the records are read.
TEST_F(KeelbaseTest, EachRecordReadsBothItsMemos) {
  constexpr std::int64_t kPhoto = 2;  // memo numbers count from 1 over all memos
  CreateAndOpen();
  for (std::int32_t id = 1; id <= 2; ++id) {
    const char mark = static_cast<char>('0' + id);
    std::memset(notes_, mark, 500);
    Fill(id, "Smith");
    Run(Operation::kSetMemoProperty, {kPhoto}, {"31929", "0"});
    Run(Operation::kBLOB_TAKE, {kPhoto, 0, 299 + id}, {std::string(300 + id, mark)});
    Run(Operation::kADD);
    ASSERT_EQ(error(), 0);
  }
  for (Operation step : {Operation::kNEXT, Operation::kPREVIOUS}) {
    RunKey(Operation::kSETkey, kKeyId);
    int read = 0;
    while (Run(step), error() == 0) {
      ++read;
      const char mark = static_cast<char>('0' + record_.id);
      EXPECT_EQ(std::string(notes_, 600), std::string(500, mark) + std::string(100, ' '));
      EXPECT_EQ(Run(Operation::kBLOB_SIZE, {kPhoto}), 300 + record_.id);
      Run(Operation::kBLOB_YIELD, {kPhoto, 0, 400});
      EXPECT_EQ(text(), std::string(300 + record_.id, mark));
    }
    EXPECT_EQ(read, 2);
  }
}

TEST_F(KeelbaseTest, ClearBlanksTheRecordAndItsMemos) {
  Fill(5, "Smith", "Ann");
  std::memset(notes_, 'n', sizeof notes_);
  Run(Operation::kCLEAR, {0});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 0);
  EXPECT_EQ(std::string(record_.last, 12), std::string(12, ' '));
  EXPECT_EQ(std::string(notes_, 600), std::string(600, ' '));
  Run(Operation::kCLEAR, {1});
  EXPECT_EQ(record_.id, -1);
  EXPECT_EQ(notes_[0], '\xFF');
}

TEST_F(KeelbaseTest, OpenErrors) {
  Run(Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 2);
  Run(Operation::kCREATE);
  Run(Operation::kOPEN, {0x01});
  EXPECT_EQ(error(), 5);

  // A declaration whose structure differs from the stored table: 47.
  drivers::FileDeclaration other;
  Declare(other);
  other.keys.pop_back();
  Run(other, Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 47);

  drivers::FileDeclaration without_create;
  Declare(without_create);
  without_create.attributes = 0;
  Run(without_create, Operation::kCREATE);
  EXPECT_EQ(error(), 54);
}

TEST_F(KeelbaseTest, ANameMayRunThroughADirectoryWhoseNameHasTheSeparator) {
  std::filesystem::create_directory(directory_ / "!OLD");
  const std::string name = directory_.string() + "\\!OLD\\SALES\\!x";
  people_.name = drivers::Text(name.c_str());
  CreateAndOpen();
  EXPECT_TRUE(std::filesystem::exists(directory_ / "!OLD" / "SALES.KBF"));
  Run(Operation::kNAME);
  EXPECT_EQ(text(), std::filesystem::absolute(directory_ / "!OLD" / "SALES.KBF").string() + "\\!X");
}

TEST_F(KeelbaseTest, TablesOfOneFileAreKeptApart) {
  drivers::FileDeclaration customers;
  Declare(customers);
  const std::string customer_name = name_ + "\\!customer";
  customers.name = drivers::Text(customer_name.c_str());
  CreateAndOpen();
  Run(customers, Operation::kCREATE);
  ASSERT_EQ(error(), 0);
  Run(customers, Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  AddPerson(1, "Smith");
  Fill(1, "Customer");
  Run(customers, Operation::kADD);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
  EXPECT_EQ(Run(customers, Operation::kRECORDSfile), 1);
  Run(customers, Operation::kNAME);
  EXPECT_NE(text().find("\\!CUSTOMER"), std::string::npos);
  // The table names of the file in name order.
  Run(Operation::kSEND, {}, {"PNM="});
  EXPECT_EQ(text(), "CUSTOMER");
  Run(Operation::kSEND, {}, {"PNM=CUSTOMER"});
  EXPECT_EQ(text(), "UNNAMED");
  Run(Operation::kSEND, {}, {"PNM=UNNAMED"});
  EXPECT_EQ(text(), "");
  Run(customers, Operation::kDESTROY);
}

// A CLOSE whose commit fails reports the failure, drops the changes and
// still closes the declaration, so that it can be opened again.
TEST_F(KeelbaseTest, CloseWhoseCommitFailsStillCloses) {
  CreateAndOpen();
  AddPerson(1, "Kept");
  Run(Operation::kSTREAM);
  AddPerson(2, "Dropped");
  platform::fault::Arm({platform::fault::Kind::kFailWrite, 1});
  Run(Operation::kCLOSE);
  EXPECT_NE(error(), 0);
  platform::fault::Disarm();
  Run(Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
}

// In stream mode a failing operation can be the one whose commit comes due:
// when that commit fails too, the pending changes are lost, and the caller
// must hear of the commit's failure, not only of its own.
TEST_F(KeelbaseTest, AStreamCommitThatFailsIsReportedWhenItsOperationFailedToo) {
  CreateAndOpen();
  Run(Operation::kSTREAM);
  AddPerson(1, "Pending");
  platform::fault::Arm({platform::fault::Kind::kFailWrite, 1});
  int reported = drivers::error::kDuplicateKey;
  for (int attempt = 0; attempt < 10000 && reported == drivers::error::kDuplicateKey; ++attempt) {
    Fill(1, "Again", "");
    Run(Operation::kADD);
    reported = error();
  }
  const bool commit_failed = platform::fault::Triggered();
  platform::fault::Disarm();
  ASSERT_TRUE(commit_failed) << "no commit came due";
  EXPECT_NE(reported, drivers::error::kDuplicateKey);
  EXPECT_NE(reported, 0);
}

}  // namespace
}  // namespace norvane::store
