// Key builds: APPEND leaves keys behind with a rebuild mark, BUILDkey and
// BUILDfile bring them up to date from the mark, FULLBUILD from the start.

#include <gtest/gtest.h>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kKeyId = 0, kKeyLast = 1, kKeyFirst = 2 };

class KeelbaseBuildTest : public KeelbaseTest {
 protected:
  void Append(std::int32_t id, const char* last, const char* first = "") {
    Fill(id, last, first);
    Run(Operation::kAPPEND);
    ASSERT_EQ(error(), 0);
  }
  bool Found(std::int32_t id) {
    Fill(id, "");
    RunKey(Operation::kGETfilekey, kKeyId);
    return error() == 0;
  }
};

TEST_F(KeelbaseBuildTest, AppendedRecordsJoinTheKeysAtTheNextBuild) {
  CreateAndOpen();
  AddPerson(1, "Added");
  for (std::int32_t id = 100; id <= 150; ++id) Append(id, "Appended");
  EXPECT_EQ(Run(Operation::kRECORDSfile), 52);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 1);
  EXPECT_FALSE(Found(120));
  Run(Operation::kCLOSE);

  Run(Operation::kBUILDkey, {}, {}, &people_.keys[kKeyId]);  // the closed file is opened for it
  ASSERT_EQ(error(), 0);
  Run(Operation::kOPEN, {0x12});
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 52);
  EXPECT_TRUE(Found(120));
  EXPECT_TRUE(Found(1));
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyLast), 1);  // built only when asked

  Run(Operation::kBUILDfile);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyLast), 52);
  // Walking the rebuilt key in order.
  std::int32_t count = 0;
  RunKey(Operation::kSETkey, kKeyId);
  std::int32_t previous = 0;
  while (Run(Operation::kNEXT), error() == 0) {
    EXPECT_GT(record_.id, previous);
    previous = record_.id;
    ++count;
  }
  EXPECT_EQ(count, 52);
}

TEST_F(KeelbaseBuildTest, DuplicatesFoundByABuildStayOutAndMarkTheKey) {
  CreateAndOpen();
  Run(Operation::kCLOSE);
  Run(Operation::kOPEN, {0x12});
  Append(5, "A");
  Append(5, "B");
  Append(6, "C");
  RunKey(Operation::kBUILDkey, kKeyId);
  EXPECT_EQ(error(), 40);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 2);
  EXPECT_TRUE(Found(6));
  EXPECT_EQ(Last(), "C");

  // FULLBUILD rebuilds from the first record: the same duplicate again.
  Run(Operation::kSEND, {}, {"FULLBUILD=on"});
  EXPECT_EQ(text(), "ON");
  RunKey(Operation::kBUILDkey, kKeyId);
  EXPECT_EQ(error(), 40);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 2);
  Run(Operation::kSEND, {}, {"FULLBUILD"});
  EXPECT_EQ(text(), "OFF");  // a build turns it off
}

TEST_F(KeelbaseBuildTest, BuildNeedsExclusiveWriteAccess) {
  CreateAndOpen();  // shared
  RunKey(Operation::kBUILDkey, kKeyId);
  EXPECT_EQ(error(), 63);
}

}  // namespace
}  // namespace norvane::store
