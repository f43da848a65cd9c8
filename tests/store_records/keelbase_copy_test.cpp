// COPY, RENAME, REMOVE and EMPTY of whole tables and files.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kKeyId = 0, kKeyLast = 1 };

// FillTable leaves the people table closed with three records, and the tests then run COPY, RENAME
// and REMOVE on the closed declaration. Declarations made through DeclareAs use the fixture's
// record_ and notes_ buffers too, so a read through any of them shows up in record_.id and Last().
class KeelbaseCopyTest : public KeelbaseTest {
 protected:
  // A declaration of the people layout under another name.
  void DeclareAs(drivers::FileDeclaration& file, std::string& name, const std::string& text) {
    name = text;
    Declare(file);
    // Declare sets the name to the fixture's own file, so the new name has to go in after it.
    file.name = drivers::Text(name.c_str());
  }
  std::string Path(const char* name) const { return (directory_ / name).string(); }

  void FillTable() {
    CreateAndOpen();
    AddPerson(1, "Smith");
    AddPerson(2, "Jones");
    AddPerson(3, "Smith");
    Run(Operation::kCLOSE);
  }
};

TEST_F(KeelbaseCopyTest, CopiedTableIsRenumberedAboveTheDestinationCounter) {
  drivers::FileDeclaration target;
  std::string target_name;
  // The part before the backslash and exclamation mark is the file, the part after it the table
  // inside that file.
  DeclareAs(target, target_name, Path("OTHER") + "\\!copy");
  Run(target, Operation::kCREATE);
  Run(target, Operation::kOPEN, {0x42});
  Fill(9, "Existing");
  for (int i = 0; i < 5; ++i) {
    Fill(100 + i, "Existing");
    Run(target, Operation::kADD);
  }
  // In this new file the table takes number 1 and the five records 2 to 6, so this is 6. The
  // source records have numbers 2 to 4, so a copy that kept them would fail the check against
  // highest below.
  const std::int32_t highest = Run(target, Operation::kPOINTERfile);
  Run(target, Operation::kCLOSE);

  FillTable();
  Run(Operation::kCOPY, {}, {target_name});
  ASSERT_EQ(error(), 0);

  Run(target, Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(target, Operation::kRECORDSfile), 3);  // the copy replaced the old table
  Fill(2, "");
  Run(target, Operation::kGETfilekey, {}, {}, &target.keys[kKeyId]);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Last(), "Jones");
  EXPECT_GT(Run(target, Operation::kPOINTERfile), highest);
  // Equal DUP values keep their order.
  Fill(0, "Smith");
  Run(target, Operation::kSETkeykey, {}, {}, &target.keys[kKeyLast]);
  Run(target, Operation::kNEXT);
  EXPECT_EQ(record_.id, 1);
  Run(target, Operation::kNEXT);
  EXPECT_EQ(record_.id, 3);
  // TearDown destroys the state of people_ only, so each test ends its other open declarations
  // itself.
  Run(target, Operation::kDESTROY);

  Run(Operation::kOPEN, {0x42});
  EXPECT_EQ(Run(Operation::kRECORDSfile), 3);  // the source is untouched
}

TEST_F(KeelbaseCopyTest, RenameWithinTheFileKeepsTheTable) {
  FillTable();
  Run(Operation::kRENAME, {}, {name_ + "\\!renamed"});
  ASSERT_EQ(error(), 0);
  Run(Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 2);

  drivers::FileDeclaration renamed;
  std::string renamed_name;
  // The new name was given in lower case; opening it in upper case shows that table names match
  // regardless of case.
  DeclareAs(renamed, renamed_name, name_ + "\\!RENAMED");
  Run(renamed, Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(renamed, Operation::kRECORDSfile), 3);
  Run(renamed, Operation::kDESTROY);
}

TEST_F(KeelbaseCopyTest, WholeFilesAreCopiedByTheFileSystem) {
  FillTable();
  Run(Operation::kCOPY, {}, {Path("BACKUP")});
  ASSERT_EQ(error(), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("BACKUP.KBF")));

  std::filesystem::create_directory(Path("SAVED"));
  // The target is an existing directory, so the file moves into it under its own name.
  Run(Operation::kRENAME, {}, {Path("SAVED")});
  ASSERT_EQ(error(), 0);
  EXPECT_TRUE(std::filesystem::exists(directory_ / "SAVED" / "PEOPLE.KBF"));
  EXPECT_FALSE(std::filesystem::exists(name_ + ".KBF"));
}

TEST_F(KeelbaseCopyTest, RemoveDeletesTheFileWithItsLastTable) {
  drivers::FileDeclaration second;
  std::string second_name;
  DeclareAs(second, second_name, name_ + "\\!second");
  FillTable();
  Run(second, Operation::kCREATE);
  Run(Operation::kREMOVE);
  ASSERT_EQ(error(), 0);
  EXPECT_TRUE(std::filesystem::exists(name_ + ".KBF"));
  // Error 2 here means the table is missing, since the file itself was just seen to exist.
  Run(Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 2);
  Run(second, Operation::kREMOVE);
  ASSERT_EQ(error(), 0);
  EXPECT_FALSE(std::filesystem::exists(name_ + ".KBF"));
}

TEST_F(KeelbaseCopyTest, AddToATableRemovedMeanwhileIsDenied) {
  FillTable();
  drivers::FileDeclaration open_elsewhere;
  Declare(open_elsewhere);
  Run(open_elsewhere, Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  Run(Operation::kREMOVE);  // the file stays: another declaration uses it
  ASSERT_EQ(error(), 0);
  Fill(9, "Late");
  Run(open_elsewhere, Operation::kADD);
  EXPECT_EQ(error(), 5);
  Run(open_elsewhere, Operation::kDESTROY);
  Run(Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 2);
}

TEST_F(KeelbaseCopyTest, EmptyLeavesAnEmptyTable) {
  FillTable();
  // Mode 0x12 opens the file exclusively, unlike the shared 0x42 of the other tests.
  Run(Operation::kOPEN, {0x12});
  Run(Operation::kEMPTY);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kRECORDSfile), 0);
  // Key entries are counted apart from records, so entries left behind would show here.
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 0);
  AddPerson(1, "Again");  // the same key value is free again
  EXPECT_EQ(Run(Operation::kRECORDSfile), 1);
}

}  // namespace
}  // namespace norvane::store
