// Crash safety of key builds: a full build of a key that an earlier build
// left to rebuild commits on its way, every few hundred changed pages. The
// machine stops at each write of the build in turn, keeping none or all of
// the writes not yet flushed. Whatever file that leaves must pass the full
// check, and a build from the key's mark must then complete the key.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "platform/fault.h"
#include "store/record_items.h"
#include "tests/platform/temp_dir.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::FileDeclaration;
using drivers::Operation;
using testing::KeelbaseTest;
namespace fault = platform::fault;

// Wide names make wide key entries, so that a few thousand records change
// enough pages for a build to commit on its way.
constexpr std::size_t kNameSize = 300;
struct NamedRecord {
  std::int32_t id;
  char name[kNameSize];
};
static_assert(sizeof(NamedRecord) == 4 + kNameSize);

constexpr int kAdded = 100;       // in the key from the start
constexpr int kAppended = 5000;  // left for the build
constexpr std::uint8_t kKeyName = 1;
constexpr std::size_t kAllPending = std::numeric_limits<std::size_t>::max();

class BuildCrashTest : public KeelbaseTest {
 protected:
  void SetUp() override {
    KeelbaseTest::SetUp();
    DeclareNamed();
    before_ = directory_ / "before.KBF";
    MakeFileBefore();
  }
  void TearDown() override {
    Run(named_, Operation::kDESTROY);
    std::filesystem::remove(before_);
    KeelbaseTest::TearDown();
  }
  // The build runs again for every write it makes.
  std::filesystem::path TemporaryBase() const override { return MemoryTemporaryBase(); }

  void DeclareNamed() {
    using drivers::FieldDeclaration;
    named_.driver = KeelbaseEntry;
    named_.name = drivers::Text(name_.c_str());
    named_.attributes = drivers::kDeclCreate;
    named_.record_length = sizeof(NamedRecord);
    named_.fields = {
        FieldDeclaration{drivers::FieldType::kGroup, 0, sizeof(NamedRecord), "NAM:Record", "", "", {}, 2},
        FieldDeclaration{drivers::FieldType::kLong, 0, 4, "NAM:Id", "", "", {}},
        FieldDeclaration{drivers::FieldType::kString, 4, kNameSize, "NAM:Name", "", "", {}},
    };
    named_.keys = {
        drivers::KeyDeclaration{"NAM:KeyId", "", drivers::kKeyDeclPrimary, {2}},
        drivers::KeyDeclaration{"NAM:KeyName", "", drivers::kKeyDeclDup, {3}},
    };
    named_.record = reinterpret_cast<char*>(&named_record_);
  }

  // Names in no order of the record numbers, some shared.
  void FillNamed(std::int32_t id) {
    named_record_.id = id;
    std::memset(named_record_.name, ' ', kNameSize);
    const std::string name = "Name " + std::to_string(id * 7919 % 9973);
    std::memcpy(named_record_.name, name.data(), name.size());
  }

  void MakeFileBefore() {
    Run(named_, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Run(named_, Operation::kOPEN, {0x42});
    for (std::int32_t id = 1; id <= kAdded; ++id) {
      FillNamed(id);
      Run(named_, Operation::kADD);
      ASSERT_EQ(error(), 0);
    }
    Run(named_, Operation::kSTREAM);
    for (std::int32_t id = kAdded + 1; id <= kAdded + kAppended; ++id) {
      FillNamed(id);
      Run(named_, Operation::kAPPEND);
      ASSERT_EQ(error(), 0);
    }
    Run(named_, Operation::kCLOSE);
    ASSERT_EQ(error(), 0);
    std::filesystem::rename(name_ + ".KBF", before_);
  }

  std::int32_t KeyEntries() { return Run(named_, Operation::kRECORDSkey, {}, {}, &named_.keys[kKeyName]); }

  // A full build of the name key from the file before, under `plan`; the
  // key's entries as the build's own process sees them at its end.
  void FullBuild(const fault::Plan& plan) {
    std::filesystem::copy_file(before_, name_ + ".KBF", std::filesystem::copy_options::overwrite_existing);
    Run(named_, Operation::kOPEN, {0x22});
    ASSERT_EQ(error(), 0);
    Run(named_, Operation::kSEND, {}, {"FULLBUILD=ON"});
    fault::Arm(plan);
    Run(named_, Operation::kBUILDkey, {}, {}, &named_.keys[kKeyName]);
    fault::Disarm();
    Run(named_, Operation::kCLOSE);
  }

  // The file the cut left holds together; a build from the key's mark
  // completes the key (every record in it, no mark left). Returns the key's
  // entries before that build.
  std::int32_t ExpectCompletedByABuild(const std::string& label) {
    ExpectSoundFile(name_ + ".KBF");
    Run(named_, Operation::kOPEN, {0x22});
    EXPECT_EQ(error(), 0) << label;
    const std::int32_t left = KeyEntries();
    Run(named_, Operation::kBUILDkey, {}, {}, &named_.keys[kKeyName]);
    EXPECT_EQ(error(), 0) << label;
    EXPECT_EQ(KeyEntries(), kAdded + kAppended) << label;
    Run(named_, Operation::kCLOSE);
    OpenOptions options;
    options.mode = 0x40;
    std::unique_ptr<PageStore> store;
    EXPECT_EQ(PageStore::Open(name_ + ".KBF", options, store), 0) << label;
    std::optional<Item> statistics = store->Find(KeyStatisticsKey(1, kKeyName));
    EXPECT_TRUE(statistics && DecodeStatistics(statistics->value()).second == 0)
        << label << ": the key is still to be rebuilt";
    store->EndAccess();
    return left;
  }

  FileDeclaration named_;
  NamedRecord named_record_{};
  std::filesystem::path before_;
  // A cut leaves the build's sort spill files, as a real crash would.
  platform::testing::PrivateTemporaryDirectory spill_directory_;
};

TEST_F(BuildCrashTest, CutAtAnyWriteOfAFullBuildLeavesAKeyThatABuildCompletes) {
  FullBuild({fault::Kind::kPowerCut, 0});
  const std::uint64_t writes = fault::WritesSeen();
  ASSERT_EQ(ExpectCompletedByABuild("no cut"), kAdded + kAppended);
  std::set<std::int32_t> entries_left;
  for (std::uint64_t k = 1; k <= writes; ++k) {
    for (const std::size_t survivors : {std::size_t{0}, kAllPending}) {
      const std::string label = "cut at write " + std::to_string(k) + " of " + std::to_string(writes) +
                                (survivors == 0 ? ", no pending write kept" : ", every pending write kept");
      FullBuild({fault::Kind::kPowerCut, k, survivors});
      ASSERT_TRUE(fault::Triggered()) << label;
      entries_left.insert(ExpectCompletedByABuild(label));
      if (HasFatalFailure()) return;
    }
  }
  // Some cuts came after a commit on the way: the key then held more than
  // before the build and fewer than all.
  EXPECT_GT(entries_left.size(), 2u);
}

}  // namespace
}  // namespace norvane::store
