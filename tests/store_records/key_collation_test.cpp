// The stored collation item and its round trip.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "drivers/consistency.h"
#include "store/key_collation.h"
#include "tests/store_records/layout_builder.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

TEST(KeyCollationTest, StoredFormRoundTrips) {
  CollationTables tables = testing::DefaultTables();
  tables.ansi_weights['a'] = 'B';
  // Only slot 2 of each digraph list is filled, so the byte checks below also prove the position
  // of a slot that is not the first.
  tables.digraphs[2] = {0xDF, 's', 's'};
  tables.oem_digraphs[2] = {0xE1, 's', 's'};
  Bytes stored = EncodeCollation(tables);
  ASSERT_EQ(stored.size(), kCollationTablesSize);
  // Four 256-byte tables fill the first 1024 bytes, then digraphs take four bytes each with a zero
  // as the fourth: slot 2 starts at 1024 + 2 * 4. The OEM digraphs follow 64 bytes later, at 1088.
  EXPECT_EQ(stored[1024 + 8], '\xDF');
  EXPECT_EQ(stored.substr(1024 + 9, 3), Bytes("ss\0", 3));
  EXPECT_EQ(stored[1088 + 8], '\xE1');
  EXPECT_EQ(stored['a'], 'B');
  EXPECT_EQ(stored[256 + 'a'], 'a');
  EXPECT_EQ(stored[512 + 'A'], 'a');
  EXPECT_EQ(stored[768 + 'A'], kClassUpper);
  EXPECT_EQ(DecodeCollation(stored), tables);
  EXPECT_THROW(DecodeCollation(stored.substr(1)), drivers::ConsistencyFailure);
}

TEST(KeyCollationTest, CurrentTablesComeFromTheLocale) {
  views::ResetLocale();
  EXPECT_EQ(CurrentCollation(), testing::DefaultTables());

  const std::string path = ::testing::TempDir() + "records_digraph.env";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is applied.
  std::ofstream(path) << "ZELDIGRAPH=<223>ss\n";
  views::ApplyEnvironmentFile(path);
  CollationTables tables = CurrentCollation();
  EXPECT_EQ(tables.digraphs[0], (Digraph{0xDF, 's', 's'}));
  EXPECT_EQ(tables.oem_digraphs[0], (Digraph{0xE1, 's', 's'}));  // the same letter in OEM
  EXPECT_EQ(tables.digraphs[1].character, 0);
  // The locale is shared by the process, so the digraph must not leak into later tests.
  views::ResetLocale();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace norvane::store
