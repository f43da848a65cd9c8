// Item keys of a table's items and key entries: their bytes and the order
// they take in the tree.

#include <gtest/gtest.h>

#include <algorithm>

#include "drivers/consistency.h"
#include "store/key_entry.h"
#include "store/record_items.h"

namespace norvane::store {
namespace {

TEST(RecordItemsTest, KeysHaveTheStoredForm) {
  EXPECT_EQ(TableNameKey("UNNAMED"), "\xFEUNNAMED");
  EXPECT_EQ(TableNumberFromValue(TableNameValue(0x01020304)), 0x01020304u);
  // Table and record numbers are stored high byte first, so that byte order is number order. The
  // size is passed because the literal starts with zero bytes.
  EXPECT_EQ(RecordKey(1, 0x0A0B0C0D), Bytes("\0\0\0\x01\xF3\x0A\x0B\x0C\x0D", 9));
  EXPECT_EQ(RecordNumberOfKey(RecordKey(7, 0x0A0B0C0D)), 0x0A0B0C0Du);
  // The chunk number is stored low byte first, unlike the record number: 0x0102 becomes 02 01.
  EXPECT_EQ(DefinitionChunkKey(1, 0x0102), Bytes("\0\0\0\x01\xFA\x02\x01", 7));
  EXPECT_EQ(CollationKey(1), Bytes("\0\0\0\x01\xFB\x01", 6));
  EXPECT_EQ(DataStatisticsKey(1), Bytes("\0\0\0\x01\xF6\xF3", 6));
  EXPECT_EQ(KeyStatisticsKey(1, 5), Bytes("\0\0\0\x01\xF6\x05", 6));
  // The parts are table, FC, record, memo number and piece number. The piece number is high byte
  // first, so the pieces of a memo sort in reading order.
  EXPECT_EQ(MemoPieceKey(1, 2, 3, 0x0104), Bytes("\0\0\0\x01\xFC\0\0\0\x02\x03\x01\x04", 12));
  EXPECT_EQ(EncodeStatistics({0x01020304, 9}), Bytes("\x04\x03\x02\x01\x09\0\0\0", 8));
  // The top bit is set to show that the second number comes back unsigned.
  Statistics statistics = DecodeStatistics(EncodeStatistics({5, 0x80000000}));
  EXPECT_EQ(statistics.count, 5u);
  EXPECT_EQ(statistics.second, 0x80000000u);
  EXPECT_THROW(DecodeStatistics("short"), drivers::ConsistencyFailure);
}

TEST(RecordItemsTest, TableItemsSortByKind) {
  const TableNumber t = 0x12;
  // Within a table the fifth byte decides: key numbers come first (239 is EF), then records at F3,
  // statistics at F6, the definition at FA, collation at FB and memos at FC. The next table
  // follows, and table names come last because they start with FE.
  std::vector<Bytes> in_order = {
      KeyEntryPrefix(t, 0) + "zzz",
      Bytes(MakeKeyEntry(t, 239, true, "\xFF\xFF", 1).bytes.substr(0, 8)),
      RecordKey(t, 1),
      RecordKey(t, 0x100),
      KeyStatisticsKey(t, 0),
      DataStatisticsKey(t),
      DefinitionChunkKey(t, 0),
      DefinitionChunkKey(t, 1),
      CollationKey(t),
      MemoPieceKey(t, 1, 0, 0),
      MemoPieceKey(t, 1, 0, 0x100),
      MemoPieceKey(t, 1, 1, 0),
      MemoPieceKey(t, 2, 0, 0),
      RecordKey(t + 1, 0),
      TableNameKey("A"),
  };
  EXPECT_TRUE(std::is_sorted(in_order.begin(), in_order.end()));
  // Memo 4, piece 2 of record 1 starts with this prefix, so one prefix search reaches a record's
  // pieces across its memos.
  Bytes memos = RecordMemosPrefix(t, 1);
  EXPECT_EQ(MemoPieceKey(t, 1, 4, 2).compare(0, memos.size(), memos), 0);
}

TEST(KeyEntryTest, UniqueAndDupEntries) {
  // A unique key leaves the record number out of the item key and puts it in the value, so two
  // records with the same key value would get the same item key.
  Item unique = MakeKeyEntry(3, 1, true, "abc", 0x0102);
  EXPECT_EQ(unique.key(), Bytes("\0\0\0\x03\x01" "abc", 8));
  EXPECT_EQ(unique.value(), Bytes("\0\0\x01\x02", 4));
  EXPECT_EQ(RecordOfEntry(unique, true), 0x0102u);
  EXPECT_EQ(EncodedValueOfEntry(unique, true), "abc");

  // A DUP entry has the record number at the end of its key instead, which keeps equal values
  // apart and sorts them by record.
  Item dup = MakeKeyEntry(3, 1, false, "abc", 0x0102);
  EXPECT_EQ(dup.key(), Bytes("\0\0\0\x03\x01" "abc\0\0\x01\x02", 12));
  EXPECT_TRUE(dup.value().empty());
  EXPECT_EQ(RecordOfEntry(dup, false), 0x0102u);
  EXPECT_EQ(EncodedValueOfEntry(dup, false), "abc");

  // Searches for a DUP value bracket all its entries.
  Bytes low = KeyEntrySearchKey(3, 1, false, "abc", kLowestRecord);
  // Even the highest record number stays below the entries of "abd", as the third letter is
  // compared before the record number is reached.
  Bytes high = KeyEntrySearchKey(3, 1, false, "abc", kHighestRecord);
  EXPECT_LE(low, dup.key());
  EXPECT_GE(high, dup.key());
  EXPECT_LT(high, MakeKeyEntry(3, 1, false, "abd", 0).key());

  // The record number takes four bytes. Here the unique entry's value has one, and the DUP entry's
  // key ends right after the key number.
  EXPECT_THROW(RecordOfEntry(Item::Make("\0\0\0\x03\x01", "x"), true), drivers::ConsistencyFailure);
  EXPECT_THROW(RecordOfEntry(Item::Make(Bytes("\0\0\0\x03\x01", 5)), false), drivers::ConsistencyFailure);
}

// A key build makes its entries from sorted rows of E and record number.
TEST(KeyEntryTest, EntryOfARowIsTheEntryOfItsValueAndRecord) {
  // A row is E followed by the record number, high byte first. The split must count four bytes
  // from the end, which the empty value and the run of FF bytes put to the test: neither offers a
  // mark to search for.
  for (bool unique : {true, false}) {
    for (const Bytes& encoded : {Bytes("abc"), Bytes(), Bytes(40, '\xFF')}) {
      Bytes row = encoded;
      PutBig32(row, 0x01020304);
      EXPECT_EQ(KeyEntryOfRow(KeyEntryPrefix(3, 1), unique, row),
                MakeKeyEntry(3, 1, unique, encoded, 0x01020304))
          << unique << " " << encoded.size();
    }
  }
}

}  // namespace
}  // namespace norvane::store
