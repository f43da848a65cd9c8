// Transactions over two store files: held-back changes, rollback, and the
// commit through the control file.

#include <gtest/gtest.h>

#include <filesystem>

#include "store/record_bytes.h"
#include "store/store_transaction.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

// Keeps two store files open in one directory, so that a transaction over both shares a single
// control file. The first file comes from the base fixture and the second, other_, is declared,
// created and opened on top of it.
class KeelbaseTransactionTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    other_name_ = (directory_ / "OTHER").string();
    Declare(other_);
    other_.name = drivers::Text(other_name_.c_str());
    CreateAndOpen();
    Run(other_, Operation::kCREATE);
    Run(other_, Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
  }
  void TearDown() override {
    Run(other_, Operation::kDESTROY);
    KeelbaseTest::TearDown();
  }
  // The buffer is filled immediately before the ADD, because AddPerson and AddOther use the same
  // Fill to prepare their records.
  void AddOther(std::int32_t id) {
    Fill(id, "Other");
    Run(other_, Operation::kADD);
    ASSERT_EQ(error(), 0);
  }
  std::filesystem::path ControlFile() const { return directory_ / "keelbase.tcf"; }

  std::string other_name_;
  drivers::FileDeclaration other_;
};

TEST_F(KeelbaseTransactionTest, RollbackDropsTheChangesOfEveryMember) {
  AddPerson(1, "Kept");
  Run(Operation::kLOGOUT);
  Run(other_, Operation::kLOGOUT);
  ASSERT_EQ(error(), 0);
  AddPerson(2, "Dropped");
  AddOther(3);
  // CLOSE is refused with 56 while the file belongs to a transaction, and the file stays usable
  // for the ROLLBACK that follows.
  Run(Operation::kCLOSE);
  EXPECT_EQ(error(), 56);
  Run(Operation::kROLLBACK);
  ASSERT_EQ(error(), 0);

  // Person 1 was added before LOGOUT and survives; person 2 and the other file's record 3 are
  // gone, though ROLLBACK was called on one file only.
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
  EXPECT_EQ(Run(other_, Operation::kRECORDSfile), 0);
  Run(other_, Operation::kCLOSE);
  EXPECT_EQ(error(), 0);  // the other member left the transaction too
}

TEST_F(KeelbaseTransactionTest, CommitOfSeveralFilesGoesThroughTheControlFile) {
  Run(Operation::kLOGOUT);
  Run(other_, Operation::kLOGOUT);
  AddPerson(1, "One");
  AddOther(2);
  // COMMIT through either member commits both files.
  Run(other_, Operation::kCOMMIT);
  ASSERT_EQ(error(), 0);
  EXPECT_TRUE(std::filesystem::exists(ControlFile()));

  // Closing and reopening makes the counts below come from what the files hold, not from the state
  // of the open declarations.
  Run(Operation::kCLOSE);
  Run(other_, Operation::kCLOSE);
  ASSERT_EQ(error(), 0);
  Run(Operation::kOPEN, {0x42});
  Run(other_, Operation::kOPEN, {0x42});
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
  EXPECT_EQ(Run(other_, Operation::kRECORDSfile), 1);
}

TEST_F(KeelbaseTransactionTest, CommitOfOneChangedFileNeedsNoControlFile) {
  Run(Operation::kLOGOUT);
  Run(other_, Operation::kLOGOUT);
  // Both files are members, but only this one gets a change.
  AddPerson(1, "One");
  Run(Operation::kCOMMIT);
  ASSERT_EQ(error(), 0);
  EXPECT_FALSE(std::filesystem::exists(ControlFile()));
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
  // Outside a transaction COMMIT does nothing.
  Run(Operation::kCOMMIT);
  EXPECT_EQ(error(), 0);
}

// The recovery check: a pending log marked with a transaction is undecided
// while the transaction is still listed in its control file.
TEST_F(KeelbaseTransactionTest, RecoveryWaitsForTheCommitPoint) {
  const std::string data_file = (directory_ / "DATA.KBF").string();
  std::unique_ptr<PageStore> pending = PageStore::CreateInMemory();
  EXPECT_FALSE(CommitUndecided(*pending, data_file));  // no marker: decided

  Bytes marker;
  // The marker is the transaction number in little-endian order (77 is 4D 00 00 00), then the
  // placeholder and a zero byte. The control file is looked for in the data file's directory.
  PutLittle32(marker, 77);
  marker += std::string(kControlPlaceholder) + '\0';
  pending->Insert(Item::Make(Bytes("\xFF", 1), marker));
  EXPECT_TRUE(CommitUndecided(*pending, data_file));  // no control file: undecided

  std::unique_ptr<PageStore> control;
  OpenOptions options;
  options.create_if_missing = true;
  ASSERT_EQ(PageStore::Open(ControlFile().string(), options, control), 0);
  ASSERT_EQ(control->EnterWriteAccess(), 0);
  Bytes listed;
  // The control file lists the same number as a big-endian key, 00 00 00 4D, with no value.
  PutBig32(listed, 77);
  control->Insert(Item::Make(listed));
  // The check receives only paths, so the listing has to be committed before it can count.
  ASSERT_EQ(control->Commit(), 0);
  EXPECT_TRUE(CommitUndecided(*pending, data_file));  // still listed

  control->Delete(listed);
  ASSERT_EQ(control->Commit(), 0);
  EXPECT_FALSE(CommitUndecided(*pending, data_file));  // past the commit point
  control->LeaveWriteAccess();
}

}  // namespace
}  // namespace norvane::store
