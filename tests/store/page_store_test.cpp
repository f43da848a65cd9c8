#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include <functional>

#include "drivers/consistency.h"
#include "platform/file.h"
#include "store/file_header.h"
#include "store/page_image.h"
#include "tests/store/store_fixture.h"

namespace norvane::store {
namespace {

using testing::FailureOf;
using testing::Key;
using testing::ReadBytes;
using testing::WriteBytes;

class PageStoreTest : public testing::StoreTest {
 protected:
  // Decodes the header from the bytes of the file, not through a store, so it shows what a commit
  // really wrote. It suits files without an owner text, whose header is plain.
  FileHeader HeaderOnDisk() {
    FileHeader h;
    EXPECT_TRUE(FileHeader::Decode(ReadBytes(path_), h));
    return h;
  }
};

TEST_F(PageStoreTest, FirstCommitWritesHeaderAndOneLeaf) {
  auto store = OpenStore();
  ASSERT_EQ(ReadBytes(path_).size(), 0u);
  Fill(*store, 0, 3);
  ASSERT_EQ(store->Truncate(), 0);
  const std::string bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), 512u + 256u);
  EXPECT_EQ(bytes.substr(14, 4), "kEeL");
  EXPECT_EQ(bytes.substr(4, 2), std::string("\x00\x02", 2));
  const FileHeader h = HeaderOnDisk();
  EXPECT_EQ(h.root, 0);
  EXPECT_EQ(h.start[1], 0);
  EXPECT_EQ(h.end[1], 1);
  EXPECT_EQ(h.log_start, h.log_end);
  EXPECT_EQ(h.log_start, 768u);
  Page root;
  DecodePage(std::string_view(bytes).substr(512), 0, root);
  ASSERT_EQ(root.items.size(), 4u);
  EXPECT_TRUE(root.items[0].bytes().empty());
  EXPECT_EQ(root.items[3].key(), Key(2));

  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->Find(Key(1))->value(), std::string(20, 'b'));
  EXPECT_TRUE(store->CheckConsistency().empty());
}

// A walk over many leaves gives exactly the items after (or before) the key
// that share the prefix, in order, at most `limit` of them.
TEST_F(PageStoreTest, WalksAfterAndBeforeAKeyCrossPagesAndStopAtThePrefixEnd) {
  auto store = OpenStore();
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  for (int i = 0; i < 2000; ++i) {
    store->Insert(Item::Make("a" + Key(i), std::string(60, 'a')));
    store->Insert(Item::Make("b" + Key(i), std::string(60, 'b')));
  }
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  struct Case {
    std::string after;
    std::size_t limit;
    int first;  // number of the first item expected
    int count;
  };
  // The start key itself is excluded and need not exist: after Key(1990) come 1991 to 1999, nine
  // items, and Key(500) with an x behind it sorts between 500 and 501. A limit of 5000 leaves the
  // end of the prefix as the only stop.
  for (const Case& c : std::vector<Case>{{"a", 5000, 0, 2000},
                                         {"a" + Key(10), 300, 11, 300},
                                         {"a" + Key(1990), 300, 1991, 9},
                                         {"a" + Key(1999), 300, 0, 0},
                                         {"a" + Key(500) + "x", 1, 501, 1}}) {
    const std::vector<Item> items = store->ItemsAfter(c.after, "a", c.limit);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.count)) << c.after;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(items[i].key(), "a" + Key(c.first + i)) << c.after;
  }
  // Backwards the items come in falling order, so the first one has the largest number: before
  // Key(5) come 4, 3, 2, 1 and 0.
  for (const Case& c : std::vector<Case>{{"b", 5000, 1999, 2000},
                                         {"a" + Key(1990), 300, 1989, 300},
                                         {"a" + Key(5), 300, 4, 5},
                                         {"a", 300, 0, 0}}) {
    const std::vector<Item> items = store->ItemsBefore(c.after, "a", c.limit);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.count)) << c.after;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(items[i].key(), "a" + Key(c.first - i)) << c.after;
  }
  // The empty key starts the walk at the a items, which lack the prefix b, and they are not
  // skipped. A caller has to start at the prefix itself.
  EXPECT_TRUE(store->ItemsAfter("", "b", 1).empty()) << "the walk ends at the first other item";
  EXPECT_EQ(store->ItemsAfter("b", "b", 1).at(0).key(), "b" + Key(0));
  store->EndAccess();
}

TEST_F(PageStoreTest, EveryCommitAdvancesTheChangeCountAndCompactsRegions) {
  auto store = OpenStore();
  std::uint32_t last_count = 0;
  for (int round = 0; round < 12; ++round) {
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < 150; ++i) {
      // 31 and 1000 share no factor, so the 150 numbers of a round all differ, and each is
      // toggled: deleted if present, inserted if not. Values of 0 to 299 bytes make pages grow and
      // shrink unevenly.
      const int n = (round * 97 + i * 31) % 1000;
      if (!store->Delete(Key(n))) {
        store->Insert(Item::Make(Key(n), std::string(static_cast<std::size_t>(n % 300), 'q')));
      }
    }
    ASSERT_EQ(store->LeaveWriteAccess(), 0);
    const FileHeader h = HeaderOnDisk();
    EXPECT_GT(h.change_count, last_count);
    last_count = h.change_count;
    // A block of class k spans k units, so the gap before the class 3 region may be 2 units but
    // not 3, where another block would fit.
    for (int k = 2; k <= kMaxClass; ++k) {
      // Gaps left are smaller than a block of the region above them.
      EXPECT_LT(h.start[k] - h.end[k - 1], k) << "class " << k;
    }
    ASSERT_EQ(store->CheckConsistency(), std::vector<std::string>{}) << round;
  }
}

TEST_F(PageStoreTest, IssueNumberCountsBigEndianAndStopsAt0xFD) {
  auto store = OpenStore();
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  EXPECT_EQ(store->IssueNumber(), (std::array<std::uint8_t, 4>{0, 0, 0, 1}));
  EXPECT_EQ(store->IssueNumber(), (std::array<std::uint8_t, 4>{0, 0, 0, 2}));
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  // The last number issued is kept in the header at offset 20, high byte first, and is written
  // even by a commit that changed no item.
  EXPECT_EQ(ReadBytes(path_).substr(20, 4), std::string("\0\0\0\2", 4));

  std::string bytes = ReadBytes(path_);
  // FD FF FF FF is the last number allowed. The next would be FE 00 00 00, and asking for it fails
  // the store instead of wrapping around.
  bytes.replace(20, 4, "\xFD\xFF\xFF\xFF");
  WriteBytes(path_, bytes);
  store = OpenStore();
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  EXPECT_EQ(FailureOf([&] { store->IssueNumber(); }), 1173);
  EXPECT_TRUE(store->failed());
}

TEST_F(PageStoreTest, ChangesInReadAccessAreInternalErrors) {
  auto store = OpenStore();
  Fill(*store, 0, 2);
  EXPECT_EQ(FailureOf([&] { store->Insert(Item::Make("x")); }), 1194);
  // A fresh store, so that Delete fails for its own reason and not because of the failed Insert.
  store = OpenStore();
  EXPECT_EQ(FailureOf([&] { store->Delete(Key(0)); }), 1203);
}

TEST_F(PageStoreTest, DiscardForgetsChangesSinceTheLastCommit) {
  auto store = OpenStore();
  Fill(*store, 0, 10);
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  store->Delete(Key(3));
  store->Insert(Item::Make("new"));
  store->IssueNumber();
  // Discard must also take back the issued number, or leaving write access would put 0, 0, 0, 1
  // into the header.
  store->Discard();
  EXPECT_FALSE(store->dirty());
  EXPECT_TRUE(store->Find(Key(3)).has_value());
  EXPECT_FALSE(store->Find("new").has_value());
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  EXPECT_EQ(HeaderOnDisk().last_number, (std::array<std::uint8_t, 4>{}));
}

TEST_F(PageStoreTest, AnotherStoreSeesACommitAtItsNextAccess) {
  auto writer = OpenStore();
  auto reader = OpenStore();
  Fill(*writer, 0, 50);
  // Each reading operation ends its access, so that commits need not wait.
  auto read = [&](int n) {
    const bool found = reader->Find(Key(n)).has_value();
    EXPECT_EQ(reader->EndAccess(), 0);
    return found;
  };
  EXPECT_TRUE(read(10));
  ASSERT_EQ(writer->EnterWriteAccess(), 0);
  writer->Delete(Key(10));
  // The deletion is known only to the writer until LeaveWriteAccess. The reader is never reopened,
  // so it has to notice the commit itself and stop using the pages it read before.
  EXPECT_TRUE(read(10));  // not committed yet
  ASSERT_EQ(writer->LeaveWriteAccess(), 0);
  EXPECT_FALSE(read(10));
}

TEST_F(PageStoreTest, SharingModesAndNumberLocks) {
  int rc = 0;
  auto owner = OpenStore(0x12, "", true, &rc);  // read/write, deny all
  auto second = OpenStore(0x42, "", false, &rc);
  EXPECT_EQ(rc, 5);
  Fill(*owner, 0, 5);
  owner.reset();

  // Denying writes to others: they may still read, and see each commit.
  owner = OpenStore(0x22, "", false);
  OpenStore(0x42, "", false, &rc);
  EXPECT_EQ(rc, 5);
  auto reader = OpenStore(0x40, "", false);
  // The reader is already open when these items are added. The deny mode stops other writers, not
  // readers, and the next read must show the new items.
  Fill(*owner, 5, 10);
  EXPECT_EQ(testing::ReadAll(*reader).size(), 10u);
  Fill(*owner, 10, 12);
  EXPECT_EQ(testing::ReadAll(*reader).size(), 12u);
  reader.reset();
  owner.reset();

  auto a = OpenStore();
  auto b = OpenStore();
  // Both stores belong to one process, so a number lock is held by a store, not by the process. It
  // covers that number alone, and b can take it once a has unlocked it.
  EXPECT_EQ(a->LockNumber(77), 0);
  EXPECT_EQ(b->LockNumber(77), 33);
  EXPECT_EQ(b->LockNumber(78), 0);
  EXPECT_EQ(a->UnlockNumber(77), 0);
  EXPECT_EQ(b->LockNumber(77), 0);
}

TEST_F(PageStoreTest, OpenErrors) {
  int rc = 0;
  OpenStore(0x42, "", false, &rc);
  EXPECT_EQ(rc, 2);
  {
    OpenOptions options;
    std::unique_ptr<PageStore> store;
    EXPECT_EQ(PageStore::Open("", options, store), 45);
    options.mode = platform::kAccessWrite | platform::kShareDenyNone;
    EXPECT_EQ(PageStore::Open(path_, options, store), 5);
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short header", "kEeL"},
      {"no signature", std::string(512, '\0')},
      {"wrong header size", [] {
         std::string h = FileHeader{}.Encode();
         h[5] = 1;
         return h;
       }()},
  };
  for (const auto& c : cases) {
    WriteBytes(path_, c.bytes);
    OpenStore(0x42, "", false, &rc);
    EXPECT_EQ(rc, 36) << c.what;
    EXPECT_EQ(ReadBytes(path_), c.bytes) << c.what;
  }
}

// Damage to a committed file shows as a consistency failure of the operation
// that meets it, fails the store, and never leads to a write.
TEST_F(PageStoreTest, DamagedPagesFailTheStoreWithoutWriting) {
  {
    auto store = OpenStore();
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < 400; ++i) store->Insert(Item::Make(Key(i), std::string(60, 'r')));
    ASSERT_EQ(store->LeaveWriteAccess(), 0);
    ASSERT_EQ(store->Truncate(), 0);
  }
  const std::string good = ReadBytes(path_);
  const FileHeader h = HeaderOnDisk();
  ASSERT_GT(h.end[1] - h.start[1] + h.end[2] - h.start[2], 2);
  const std::size_t root = 512 + 256 * static_cast<std::size_t>(h.root);
  // A leaf: the last page of the file.
  const std::size_t leaf_class = [&] {
    // Regions lie in order of class, so after Truncate the highest class in use ends the file, and
    // its last block starts its own size before that end.
    for (int k = kMaxClass; k >= 1; --k) if (h.end[k] > h.start[k]) return static_cast<std::size_t>(k);
    return std::size_t{0};
  }();
  const std::size_t leaf = good.size() - 256 * leaf_class;
  ASSERT_EQ(good[leaf + 12], 0) << "expected a leaf at the end";
  // A stored size below the plain size means compressed data. Without it, the bytes from 13 on
  // would be no compression stream to break.
  ASSERT_LT(static_cast<unsigned char>(good[leaf + 4]) | (static_cast<unsigned char>(good[leaf + 5]) << 8),
            static_cast<unsigned char>(good[leaf + 6]) | (static_cast<unsigned char>(good[leaf + 7]) << 8))
      << "expected a compressed leaf";

  // The first two cases change the leaf: the high byte of the stored size, which makes it at least
  // 0x3000 = 12288, and the first byte of the stream. The next two overwrite the second child
  // number of the root, once with 0x00100000, far past the last block, and once with the root's
  // own number; the first child stays good. The last case cuts the leaf after 100 bytes.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    int expected;
  } cases[] = {
      {"page of the wrong size", [&](std::string& b) { b[leaf + 5] = 0x30; }, 1477},
      {"broken compression", [&](std::string& b) { b[leaf + 13] = 0x7F; }, 530},
      {"branch entry pointing nowhere",
       [&](std::string& b) { b.replace(root + 13 + 4, 4, std::string("\x00\x00\x10\x00", 4)); }, 1735},
      {"branch entry pointing back at the root",
       [&](std::string& b) {
         for (int i = 0; i < 4; ++i) b[root + 13 + 4 + i] = static_cast<char>((h.root >> (8 * i)) & 0xFF);
       },
       522},
      {"truncated file", [&](std::string& b) { b.resize(leaf + 100); }, 2172},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    c.damage(bad);
    WriteBytes(path_, bad);
    auto store = OpenStore();
    ASSERT_NE(store, nullptr) << c.what;
    int failure = 0;
    // Opening succeeds because the header is intact. Keys on good pages are still found, so the
    // loop asks for one key after another until the path meets the damage.
    for (int i = 0; i < 400 && failure == 0; ++i) {
      failure = FailureOf([&] { store->Find(Key(i)); });
    }
    EXPECT_EQ(failure, c.expected) << c.what;
    EXPECT_TRUE(store->failed()) << c.what;
    EXPECT_NE(FailureOf([&] { store->EnterWriteAccess(); store->Insert(Item::Make("x")); }), 0);
    EXPECT_NE(FailureOf([&] { store->Commit(); }), 0);
    store->ReleaseLocks();
    store.reset();
    EXPECT_EQ(ReadBytes(path_), bad) << c.what;
    // The walk reports the damage too.
    auto checker = OpenStore();
    EXPECT_FALSE(checker->CheckConsistency().empty()) << c.what;
  }
}

// A page a commit wrote keeps the image it wrote: once the cache cannot
// keep it decoded, a leaf waits on the shelf as that image, and finding its
// items again reads no leaf from the file (whose leaves are zeros by then).
// Values of one letter make images a small part of what the items take
// decoded; commits of a few items keep every transaction in memory.
TEST_F(PageStoreTest, CommittedLeavesWaitOnTheShelfWithoutBeingReadAgain) {
  constexpr int kItems = 300;
  constexpr std::size_t kValueSize = 2000;
  cache_budget_ = 512u << 10;  // most of what the items take decoded, and all their images
  auto store = OpenStore();
  for (int i = 0; i < kItems; i += 10) Fill(*store, i, i + 10, kValueSize);
  const FileHeader h = HeaderOnDisk();
  std::string bytes = ReadBytes(path_);
  std::size_t leaves = 0;
  for (int k = 1; k <= kMaxClass; ++k) {
    for (std::int32_t n = h.start[k]; n < h.end[k]; n += k) {
      const std::size_t at = PageOffset(n);
      if (bytes[at + image_field::kLevel] != 0) continue;
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), k * kUnit, '\0');
      ++leaves;
    }
  }
  ASSERT_GT(leaves, 30u);
  WriteBytes(path_, bytes);
  for (int i = 0; i < kItems; ++i) {
    std::optional<Item> found;
    ASSERT_EQ(FailureOf([&] { found = store->Find(Key(i)); }), 0) << i;
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(found->value(), std::string(kValueSize, static_cast<char>('a' + i % 26))) << i;
  }
}

TEST_F(PageStoreTest, OwnerTextEnciphersEverything) {
  auto store = OpenStore(0x42, "s3cret");
  ASSERT_EQ(store->EnterWriteAccess(), 0);
  store->Insert(Item::Make("visible-key", std::string(300, 'x')));
  ASSERT_EQ(store->LeaveWriteAccess(), 0);
  store.reset();
  const std::string bytes = ReadBytes(path_);
  // The header signature is enciphered as well, so a wrong owner text ends in the same code as a
  // file without a signature, 36.
  EXPECT_EQ(bytes.find("kEeL"), std::string::npos);
  EXPECT_EQ(bytes.find("visible-key"), std::string::npos);
  EXPECT_EQ(bytes.find("xxxxxxxx"), std::string::npos);

  store = OpenStore(0x42, "s3cret");
  EXPECT_EQ(store->Find("visible-key")->value(), std::string(300, 'x'));
  EXPECT_TRUE(store->CheckConsistency().empty());
  int rc = 0;
  OpenStore(0x42, "other", false, &rc);
  EXPECT_EQ(rc, 36);
  OpenStore(0x42, "", false, &rc);
  EXPECT_EQ(rc, 36);
}

// Replacing or deleting every item in one transaction empties pages on the
// way (a replacement deletes and inserts again the first item of a page,
// whose parent entry is a copy of it), often a page together with its
// parent, and freeing one may move the block of another just as empty.
TEST_F(PageStoreTest, ReplacingOrDeletingEveryItemInOneTransaction) {
  const struct {
    bool replace;
    int count;
    std::size_t size;
  } cases[] = {{true, 100, 2500}, {true, 400, 1500}, {true, 800, 2500},
               {false, 30, 2500}, {false, 300, 1500}, {false, 1000, 100}};
  for (const auto& c : cases) {
    std::filesystem::remove(path_);
    auto store = OpenStore();
    Fill(*store, 0, c.count, c.size);
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < c.count; ++i) {
      if (c.replace) {
        store->Put(Item::Make(Key(i), std::string(c.size, 'A' + i % 7)));
      } else {
        ASSERT_TRUE(store->Delete(Key(i)));
      }
    }
    ASSERT_EQ(store->LeaveWriteAccess(), 0) << c.count;
    const auto items = testing::ReadAll(*store);
    ASSERT_EQ(items.size(), c.replace ? static_cast<std::size_t>(c.count) : 0u) << c.count;
    // A value must have its full length and one repeated letter, so a cut value or bytes of
    // another one would show.
    for (const auto& [key, value] : items) EXPECT_EQ(value, std::string(c.size, value[0])) << key;
    EXPECT_TRUE(store->CheckConsistency().empty()) << c.count;
  }
}

// Commits of several megabytes, written in pieces: new pages beyond the old
// end, then every page changed through the log, plain and enciphered.
TEST_F(PageStoreTest, LargeCommitsAreWrittenWhole) {
  for (const std::string owner : {"", "owner"}) {
    std::filesystem::remove(path_);
    auto store = OpenStore(0x42, owner);
    Fill(*store, 0, 1500, 2500);  // about 4 MB in one commit
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < 1500; ++i) store->Put(Item::Make(Key(i), std::string(2500, 'A' + i % 7)));
    ASSERT_EQ(store->LeaveWriteAccess(), 0);
    store.reset();
    store = OpenStore(0x42, owner, false);
    const auto items = testing::ReadAll(*store);
    ASSERT_EQ(items.size(), 1500u) << owner;
    for (int i = 0; i < 1500; i += 7) {
      EXPECT_EQ(items.at(Key(i)), std::string(2500, 'A' + i % 7)) << owner << " " << i;
    }
    EXPECT_TRUE(store->CheckConsistency().empty()) << owner;
  }
}

// A commit that stopped after its commit point, in an enciphered file: the
// log is read through the map and copied home, each image enciphered for
// its own place.
TEST_F(PageStoreTest, EncipheredPendingLogIsReadAndApplied) {
  {
    auto store = OpenStore(0x42, "owner");
    Fill(*store, 0, 200, 90);
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    // Every third key from 0 to 198 makes 67 deletions, so with the added item 200 - 67 + 1 = 134
    // remain.
    for (int i = 0; i < 200; i += 3) store->Delete(Key(i));
    store->Insert(Item::Make("added", "new"));
    // CommitPhase1 passes the commit point but leaves the log pending, and closing the store may
    // neither finish nor undo that.
    ASSERT_EQ(store->CommitPhase1(), 0);
  }  // the process stops here
  auto expect_new = [&](PageStore& store) {
    auto items = testing::ReadAll(store);
    EXPECT_EQ(items.size(), 200u - 67u + 1u);
    EXPECT_EQ(items.count(Key(3)), 0u);
    EXPECT_EQ(items.count(Key(4)), 1u);
    EXPECT_EQ(items["added"], "new");
  };
  {
    // A read-only store cannot copy the log home, so it has to find the new images inside the log.
    auto reader = OpenStore(0x40, "owner", false);
    expect_new(*reader);
  }
  auto writer = OpenStore(0x42, "owner");
  ASSERT_EQ(writer->EnterWriteAccess(), 0);
  // Write access and BeginAccess are enough to get the log copied home: the header is no longer
  // pending although no item was changed. The store opened afterwards shows that the home blocks
  // hold the new state.
  ASSERT_EQ(writer->BeginAccess(), 0);
  EXPECT_FALSE(writer->header().log_pending());
  ASSERT_EQ(writer->LeaveWriteAccess(), 0);
  writer.reset();
  writer = OpenStore(0x42, "owner");
  expect_new(*writer);
  EXPECT_TRUE(writer->CheckConsistency().empty());
}

// A log whose last image (the header) cannot be read in full is incomplete:
// the old state stays, and the next writer writes a clean header.
TEST_F(PageStoreTest, ALogCutShortIsDropped) {
  {
    auto store = OpenStore();
    Fill(*store, 0, 100);
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    store->Delete(Key(5));
    ASSERT_EQ(store->CommitPhase1(), 0);
  }
  std::string bytes = ReadBytes(path_);
  const FileHeader pending = HeaderOnDisk();
  // The log has to end the file exactly, since the cut of 100 bytes must fall into its last image,
  // the 512-byte header.
  ASSERT_EQ(bytes.size(), pending.log_end);
  bytes.resize(bytes.size() - 100);
  WriteBytes(path_, bytes);
  {
    auto reader = OpenStore(0x40, "", false);
    EXPECT_TRUE(reader->Find(Key(5)).has_value());
  }
  auto writer = OpenStore();
  ASSERT_EQ(writer->EnterWriteAccess(), 0);
  EXPECT_TRUE(writer->Find(Key(5)).has_value());
  ASSERT_EQ(writer->LeaveWriteAccess(), 0);
  EXPECT_FALSE(HeaderOnDisk().log_pending());
  // The header was written although no item changed. Its count goes one above that of the pending
  // header, not back to the old state's.
  EXPECT_EQ(HeaderOnDisk().change_count, pending.change_count + 1);
  EXPECT_TRUE(writer->CheckConsistency().empty());
}

TEST_F(PageStoreTest, AnUnsharedOpenRepairsBeforeItsFirstChange) {
  {
    auto store = OpenStore();
    Fill(*store, 0, 300, 50);
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    for (int i = 0; i < 300; i += 2) store->Delete(Key(i));
    ASSERT_EQ(store->CommitPhase1(), 0);
  }
  auto store = OpenStore(0x12, "", false);  // deny all: the header is read once
  // Half of the 300 items are deleted in the log, which leaves 150; adding 300 makes 450. The log
  // must be copied home before Fill commits, or the deletions it holds would be lost.
  EXPECT_EQ(testing::ReadAll(*store).size(), 150u);
  Fill(*store, 1000, 1300, 50);
  store.reset();
  store = OpenStore();
  EXPECT_EQ(testing::ReadAll(*store).size(), 450u);
  EXPECT_TRUE(store->CheckConsistency().empty());
}

TEST_F(PageStoreTest, InMemoryStoreKeepsEverythingAcrossCommits) {
  auto store = PageStore::CreateInMemory();
  // Unlike a store on a file, this one takes changes without EnterWriteAccess. There is no file to
  // read pages back from, so a commit may not let go of their contents.
  for (int i = 0; i < 500; ++i) store->Insert(Item::Make(Key(i), "v"));
  EXPECT_EQ(store->Commit(), 0);
  EXPECT_EQ(store->LeaveWriteAccess(), 0);
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(store->Find(Key(i)).has_value());
}

// The cache budget stores open with comes from the environment in MiB; text
// that is not a whole number of MiB leaves the default.
TEST(CacheBudgetSetting, ComesFromTheEnvironmentInMiB) {
  const char* before = std::getenv("NORVANE_STORE_CACHE");
  const std::string kept = before ? before : "";
  struct Case {
    const char* setting;  // null: not set
    std::size_t budget;
  };
  for (const Case& c : {Case{nullptr, kDefaultCacheBudget}, Case{"", kDefaultCacheBudget}, Case{"64", 64u << 20},
                        Case{"0", 0}, Case{"12x", kDefaultCacheBudget}, Case{"-5", kDefaultCacheBudget},
                        Case{"99999999999999999999", kDefaultCacheBudget}}) {
    if (c.setting) {
      setenv("NORVANE_STORE_CACHE", c.setting, 1);
    } else {
      unsetenv("NORVANE_STORE_CACHE");
    }
    EXPECT_EQ(ConfiguredCacheBudget(), c.budget) << (c.setting ? c.setting : "(not set)");
    EXPECT_EQ(OpenOptions().cache_budget, c.budget);
  }
  if (before) {
    setenv("NORVANE_STORE_CACHE", kept.c_str(), 1);
  } else {
    unsetenv("NORVANE_STORE_CACHE");
  }
}

}  // namespace
}  // namespace norvane::store
