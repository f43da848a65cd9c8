// Dynamic indexes: an INDEX without components given its order (and a
// filter) when it is built, kept in memory while the file is open.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"
#include "expr/binding.h"
#include "expr/record_filter.h"
#include "store/record_filter.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kDynamic = 3 };

class KeelbaseDynamicIndexTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    views::InstallRecordFilters();
    CreateAndOpen();
    AddPerson(1, "Smith");
    AddPerson(2, "Adams");
    AddPerson(3, "Smith");
    AddPerson(4, "Brown");
  }
  std::vector<std::int32_t> Walk(Operation step = Operation::kNEXT) {
    std::vector<std::int32_t> ids;
    RunKey(Operation::kSETkey, kDynamic);
    while (Run(step), error() == 0) ids.push_back(record_.id);
    return ids;
  }
};

TEST_F(KeelbaseDynamicIndexTest, OrderIsGivenByTheBuild) {
  RunKey(Operation::kSETkey, kDynamic);
  EXPECT_EQ(error(), 46);  // not built yet
  RunKey(Operation::kBUILDdyn, kDynamic, {}, {" last, -PEO:Id"});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{2, 4, 3, 1}));
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kDynamic), 4);

  // Changes do not reach the index; the file's keys are untouched by it.
  AddPerson(5, "Aaron");
  EXPECT_EQ(Walk().size(), 4u);
  Fill(4, "Brown");
  record_.first[0] = 'X';
  RunKey(Operation::kGETfilekey, kDynamic);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.first[0], ' ');  // read from the file

  // After the file is closed the index must be built again.
  Run(Operation::kCLOSE);
  Run(Operation::kOPEN, {0x42});
  RunKey(Operation::kSETkey, kDynamic);
  EXPECT_EQ(error(), 46);
}

// The index keeps the entry of a record deleted after the build: reads in
// its order pass over it, and still hold and fill in the records they read.
TEST_F(KeelbaseDynamicIndexTest, ReadsPassOverRecordsDeletedSinceTheBuild) {
  Fill(3, "");
  RunKey(Operation::kGETfilekey, 0);
  std::memcpy(notes_, "Noted", 5);
  Run(Operation::kPUT);
  ASSERT_EQ(error(), 0);
  RunKey(Operation::kBUILDdyn, kDynamic, {}, {" last, -PEO:Id"});
  Fill(4, "");
  RunKey(Operation::kGETfilekey, 0);
  Run(Operation::kDELETE);
  ASSERT_EQ(error(), 0);

  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(Walk(Operation::kPREVIOUS), (std::vector<std::int32_t>{1, 3, 2}));

  std::memset(notes_, ' ', sizeof notes_);
  RunKey(Operation::kSETkey, kDynamic);
  Run(Operation::kNEXT);
  Run(Operation::kHOLDfile);
  Run(Operation::kNEXT);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 3);
  EXPECT_EQ(std::string(notes_, 6), "Noted ");
  Run(Operation::kGET_PROPERTY, {0}, {"29445"});
  EXPECT_EQ(text(), "1");
  Run(Operation::kSKIP, {1});  // passes over record 4 to record 1
  EXPECT_EQ(Run(Operation::kEOF), 1);
}

TEST_F(KeelbaseDynamicIndexTest, UnknownFieldNamesAreRefused) {
  RunKey(Operation::kBUILDdyn, kDynamic, {}, {"Last,Nickname"});
  EXPECT_EQ(error(), 76);
  RunKey(Operation::kBUILDdyn, kDynamic, {}, {""});
  EXPECT_EQ(error(), 76);
}

TEST_F(KeelbaseDynamicIndexTest, FilterDecidesEachRecord) {
  views::BIND("PEO:Id", views::ValueRef(views::VarType::kLong, &record_.id, 4));
  Fill(77, "Buffer");
  RunKey(Operation::kBUILDdynfilter, kDynamic, {}, {"Id", "PEO:Id > 2"});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 77);  // the record buffer is as it was
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{3, 4}));
  views::ClearScope();
}

TEST_F(KeelbaseDynamicIndexTest, FilterWithoutAnExpressionCompilerIsUnsupported) {
  SetRecordFilterCompiler(nullptr);
  RunKey(Operation::kBUILDdynfilter, kDynamic, {}, {"Id", "1"});
  EXPECT_EQ(error(), 80);
  RunKey(Operation::kBUILDdynfilter, kDynamic, {}, {"Id", ""});  // no filter: no compiler needed
  EXPECT_EQ(error(), 0);
}

}  // namespace
}  // namespace norvane::store
