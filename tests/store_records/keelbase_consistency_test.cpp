// A consistency failure met by the table code (damage found in a record's
// items, not in the tree's pages) fails the whole file: nothing the stream or
// transaction left pending is committed, and every declaration of the file
// repeats the failure until the file is closed.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "drivers/error_codes.h"
#include "store/record_items.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store::testing {
namespace {

constexpr TableNumber kTable = 1;
constexpr std::uint8_t kKeyFirst = 2;  // unique, so its entries' values are record numbers
// The counter issued 1 to the table: its first two records are 2 and 3.
constexpr std::int32_t kSmith = 2;
constexpr std::int32_t kJones = 3;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Damage planted through the store's own writers, on the closed file.
void Plant(const std::string& path, const std::function<void(PageStore&)>& damage) {
  std::unique_ptr<PageStore> store;
  ASSERT_EQ(PageStore::Open(path, OpenOptions{}, store), 0);
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  damage(*store);
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
}

void LoseDataStatistics(PageStore& store) { ASSERT_TRUE(store.Delete(DataStatisticsKey(kTable))); }

// Smith's entry in KeyFirst gets a value too short for a record number.
void ShortenFirstNameEntry(PageStore& store) {
  Bytes prefix = TablePrefix(kTable);
  prefix.push_back(static_cast<char>(kKeyFirst));
  for (const Item& entry : store.ItemsAfter(prefix, prefix, 100)) {
    if (entry.value() == Bytes("\0\0\0\x02", 4)) {
      store.Put(Item::Make(entry.key(), "\x01"));
      return;
    }
  }
  FAIL() << "no entry of Smith's";
}

class ConsistencyFailureTest : public KeelbaseTest {
 protected:
  // PUT Jones with a new last name.
  void ChangeJones() {
    Run(Operation::kGETfileptr, {kJones});
    ASSERT_EQ(error(), 0);
    Fill(2, "Changed", "Bob");
    Run(Operation::kPUT);
    ASSERT_EQ(error(), 0);
  }
  drivers::FileDeclaration other_;  // a second declaration of the same file
};

TEST_F(ConsistencyFailureTest, CommitsNothingPendingAndRepeatsUntilClosed) {
  struct Case {
    const char* label;
    void (*damage)(PageStore&);
    bool in_transaction;  // LOGOUT before the changes, else STREAM
    bool deleting;  // DELETE Smith, else ADD a new record
  };
  const Case cases[] = {
      {"stream, add without statistics", LoseDataStatistics, false, false},
      {"stream, delete over a damaged entry", ShortenFirstNameEntry, false, true},
      {"transaction, add without statistics", LoseDataStatistics, true, false},
      {"transaction, delete over a damaged entry", ShortenFirstNameEntry, true, true},
  };
  const std::string path = name_ + ".KBF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CreateAndOpen();
    AddPerson(1, "Smith", "Ann");
    AddPerson(2, "Jones", "Bob");
    Run(Operation::kCLOSE);
    Plant(path, c.damage);
    const std::string planted = FileBytes(path);

    Run(Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
    Declare(other_);
    Run(other_, Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
    for (drivers::FileDeclaration* declaration : {&people_, &other_}) {
      Run(*declaration, c.in_transaction ? Operation::kLOGOUT : Operation::kSTREAM);
      ASSERT_EQ(error(), 0);
    }
    ChangeJones();
    if (c.deleting) {
      Run(Operation::kGETfileptr, {kSmith});
      ASSERT_EQ(error(), 0);
      Run(Operation::kDELETE);
    } else {
      Fill(3, "Brown", "Cy");
      Run(Operation::kADD);
    }
    ASSERT_EQ(error(), drivers::error::kFileSystemError);
    const std::string internal = drivers::CurrentError().file_error_code;

    // The other declaration meets the same failure, in the transaction's
    // commit too, which ends the transaction for both.
    if (c.in_transaction) {
      Run(other_, Operation::kCOMMIT);
      EXPECT_EQ(error(), drivers::error::kFileSystemError);
      EXPECT_EQ(drivers::CurrentError().file_error_code, internal);
    }
    Run(other_, Operation::kGETfileptr, {kJones});
    EXPECT_EQ(error(), drivers::error::kFileSystemError);
    EXPECT_EQ(drivers::CurrentError().file_error_code, internal);
    Run(Operation::kCLOSE);
    EXPECT_EQ(error(), 0);
    Run(other_, Operation::kCLOSE);
    EXPECT_EQ(error(), 0);
    EXPECT_TRUE(FileBytes(path) == planted) << "changes were committed after the failure";

    // Closed everywhere, the file opens again as it was left.
    Run(Operation::kOPEN, {0x42});
    ASSERT_EQ(error(), 0);
    Run(Operation::kGETfileptr, {kJones});
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(Last(), "Jones");
    Run(Operation::kCLOSE);
    Run(other_, Operation::kDESTROY);
    std::filesystem::remove(path);  // the damage is the test's own
  }
}

}  // namespace
}  // namespace norvane::store::testing
