// Deferred builds: with progress events on, a build waits for BUILDevent
// and then reports its progress through the runtime's notifier.

#include <gtest/gtest.h>

#include <vector>

#include "store/store_build_events.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kKeyId = 0 };

class KeelbaseDeferredBuildTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    CreateAndOpen();
    Run(Operation::kCLOSE);
    Run(Operation::kOPEN, {0x12});
    for (std::int32_t id = 1; id <= 20; ++id) {
      Fill(id, "Appended");
      Run(Operation::kAPPEND);
    }
    SetBuildNotifier([this](drivers::FileDeclaration&, BuildNotice notice, int percent) {
      notices_.push_back(notice);
      if (notice == BuildNotice::kKeyProgress) {
        percents_.push_back(percent);
        Run(Operation::kRECORDSfile);
        during_build_ = error();
      }
      return notice != BuildNotice::kKeyProgress || percent < cancel_at_;
    });
    Run(Operation::kSET_PROPERTY, {}, {"29446", "1"});
  }
  void TearDown() override {
    SetBuildNotifier(nullptr);
    KeelbaseTest::TearDown();
  }

  std::vector<BuildNotice> notices_;
  std::vector<int> percents_;
  int during_build_ = 0;
  int cancel_at_ = 1000;
};

TEST_F(KeelbaseDeferredBuildTest, BuildWaitsForTheEventAndReportsProgress) {
  RunKey(Operation::kBUILDkey, kKeyId);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(notices_, (std::vector<BuildNotice>{BuildNotice::kRequested}));
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 0);

  Run(Operation::kBUILDevent);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 20);
  EXPECT_EQ(notices_.back(), BuildNotice::kDone);
  EXPECT_EQ(percents_.back(), 100);
  EXPECT_EQ(during_build_, 92);  // other operations wait for the build
  // The request used up the progress events: the next build runs at once.
  notices_.clear();
  RunKey(Operation::kBUILDkey, kKeyId);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(KeelbaseDeferredBuildTest, CancelledBuildReports93) {
  cancel_at_ = 50;
  RunKey(Operation::kBUILDkey, kKeyId);
  Run(Operation::kBUILDevent);
  EXPECT_EQ(error(), 93);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 0);
}

// The old entries go only as the new ones are put in, so a full build
// cancelled while it reads the records leaves the key as it was.
TEST_F(KeelbaseDeferredBuildTest, CancelledFullBuildLeavesTheKeyAsItWas) {
  RunKey(Operation::kBUILDkey, kKeyId);
  Run(Operation::kBUILDevent);
  ASSERT_EQ(error(), 0);
  Run(Operation::kSET_PROPERTY, {}, {"29446", "1"});
  Run(Operation::kSEND, {}, {"FULLBUILD=on"});
  cancel_at_ = 50;
  RunKey(Operation::kBUILDkey, kKeyId);
  Run(Operation::kBUILDevent);
  EXPECT_EQ(error(), 93);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 20);
  Fill(7, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  EXPECT_EQ(error(), 0);
  Run(Operation::kCLOSE);
}

}  // namespace
}  // namespace norvane::store
