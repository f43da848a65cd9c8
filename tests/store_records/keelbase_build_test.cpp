// Key builds: APPEND leaves keys behind with a rebuild mark, BUILDkey and
// BUILDfile bring them up to date from the mark, FULLBUILD from the start.

#include <gtest/gtest.h>

#include "store/key_entry.h"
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

  // The closed file's page store, with write access when asked.
  std::unique_ptr<PageStore> OpenStore(bool write) {
    std::unique_ptr<PageStore> store;
    OpenOptions options;
    options.mode = write ? 0x42 : 0x40;
    EXPECT_EQ(PageStore::Open(name_ + ".KBF", options, store), 0);
    if (write) EXPECT_EQ(store->EnterWriteAccess(), 0);
    return store;
  }

  // The entries and statistics of the keys with components, read from the
  // closed file.
  std::vector<Item> KeyItems() {
    std::unique_ptr<PageStore> store = OpenStore(false);
    std::vector<Item> items;
    for (std::uint8_t key : {kKeyId, kKeyLast, kKeyFirst}) {
      const Bytes prefix = KeyEntryPrefix(1, key);
      for (Item& entry : store->ItemsAfter(prefix, prefix, 100000)) items.push_back(std::move(entry));
      items.push_back(store->Find(KeyStatisticsKey(1, key)).value_or(Item{}));
    }
    EXPECT_EQ(store->EndAccess(), 0);
    return items;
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

// Whatever entries a key holds, right, missing, stray or pointing at the
// wrong record, a full build leaves exactly those of a build into an empty
// key, with the same count, mark and duplicates reported.
TEST_F(KeelbaseBuildTest, FullBuildGivesTheEntriesOfABuildFromNothing) {
  CreateAndOpen();
  Run(Operation::kCLOSE);
  Run(Operation::kOPEN, {0x12});
  const char* lasts[] = {"Ames", "baker", "Baker", "Cole", "Diaz"};
  for (std::int32_t id = 1; id <= 1100; ++id) {
    // Every 50th person has no first name; two share one (a duplicate).
    const std::string first = id % 50 == 0 ? "" : id == 301 ? "F120" : "F" + std::to_string(id);
    Append(id, lasts[id * 7 % 5], first.c_str());
  }
  const int expected_errors[] = {0, 0, 40};
  for (int key : {kKeyId, kKeyLast, kKeyFirst}) {
    EXPECT_EQ((RunKey(Operation::kBUILDkey, key), error()), expected_errors[key]) << key;
  }
  Run(Operation::kCLOSE);
  const std::vector<Item> built = KeyItems();
  ASSERT_GT(built.size(), 3000u);  // more than one walk batch per key

  {
    std::unique_ptr<PageStore> store = OpenStore(true);
    for (std::uint8_t key : {kKeyId, kKeyLast, kKeyFirst}) {
      const Bytes prefix = KeyEntryPrefix(1, key);
      const bool unique = key != kKeyLast;
      const std::vector<Item> entries = store->ItemsAfter(prefix, prefix, 100000);
      int n = 0;
      for (const Item& entry : entries) {
        // The last ones go too, so that the new entries outlast the old.
        if (++n % 5 == 0 || n > static_cast<int>(entries.size()) - 30) {
          store->Delete(entry.key());
        } else if (n % 7 == 0 && unique) {
          store->Put(MakeKeyEntry(1, key, true, EncodedValueOfEntry(entry, true), n + 1));
        } else if (n % 11 == 0 && !unique) {
          store->Insert(MakeKeyEntry(1, key, false, "stray", RecordOfEntry(entry, false)));
        }
      }
      store->Insert(MakeKeyEntry(1, key, unique, Bytes(2, '\x01'), 999));
      store->Insert(MakeKeyEntry(1, key, unique, Bytes(1, '\0'), 3));
    }
    ASSERT_EQ(store->Commit(), 0);
    ASSERT_EQ(store->LeaveWriteAccess(), 0);
  }
  Run(Operation::kOPEN, {0x12});
  for (int key : {kKeyId, kKeyLast, kKeyFirst}) {
    Run(Operation::kSEND, {}, {"FULLBUILD=on"});
    EXPECT_EQ((RunKey(Operation::kBUILDkey, key), error()), expected_errors[key]) << key;
  }
  Run(Operation::kCLOSE);
  EXPECT_EQ(KeyItems(), built);
}

// An INDEX lags behind record changes from its mark on; a build from the
// mark renews the entries from there and keeps those below it, which a
// unique INDEX's new entries then cannot take over (the check at the end of
// the test finds every entry right up to the marks).
TEST_F(KeelbaseBuildTest, IndexBuildRenewsTheEntriesFromItsMark) {
  enum { kIndexLast = 3, kIndexFirst = 4 };
  people_.keys[kIndexLast] = drivers::KeyDeclaration{
      "PEO:IndexLast", "", drivers::kKeyDeclIndex | drivers::kKeyDeclDup, {3}};
  people_.keys.push_back(drivers::KeyDeclaration{"PEO:IndexFirst", "", drivers::kKeyDeclIndex, {4}});
  // Equal first names may come with changes; only the INDEX objects.
  people_.keys[kKeyFirst].attributes |= drivers::kKeyDeclDup;
  CreateAndOpen();
  Run(Operation::kCLOSE);
  Run(Operation::kOPEN, {0x12});
  const char* lasts[] = {"Ames", "Baker", "Cole", "Diaz", "Eddy"};
  auto first = [](std::int32_t id) { return "F" + std::to_string(id); };
  for (std::int32_t id = 1; id <= 700; ++id) Append(id, lasts[id % 5], first(id).c_str());
  Run(Operation::kBUILDfile);  // the other keys, which the changes then keep up to date
  for (int index : {kIndexLast, kIndexFirst}) {
    EXPECT_EQ((RunKey(Operation::kBUILDkey, index), error()), 0) << index;
  }
  // From record 400 on every third changes its names; record 403 takes the
  // first name of record 7, below the marks.
  for (std::int32_t id = 400; id <= 700; id += 3) {
    ASSERT_TRUE(Found(id));
    Fill(id, lasts[(id + 1) % 5], first(id == 403 ? 7 : id + 1000).c_str());
    Run(Operation::kPUT);
    ASSERT_EQ(error(), 0);
  }
  struct Case {
    int index, error, entries;
  };
  for (const Case& c : {Case{kIndexLast, 0, 700}, Case{kIndexFirst, 40, 699}}) {
    EXPECT_EQ((RunKey(Operation::kBUILDkey, c.index), error()), c.error) << c.index;
    EXPECT_EQ(RunKey(Operation::kRECORDSkey, c.index), c.entries) << c.index;
  }
  Run(Operation::kCLOSE);
}

TEST_F(KeelbaseBuildTest, BuildNeedsExclusiveWriteAccess) {
  CreateAndOpen();  // shared
  RunKey(Operation::kBUILDkey, kKeyId);
  EXPECT_EQ(error(), 63);
}

}  // namespace
}  // namespace norvane::store
