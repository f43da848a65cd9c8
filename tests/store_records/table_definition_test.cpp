// The stored table definition: its exact stream, chunking, the round trip
// back to a layout and the comparison with a declaration.

#include <gtest/gtest.h>

#include <functional>

#include "drivers/consistency.h"
#include "store/table_definition.h"
#include "tests/store_records/layout_builder.h"

namespace norvane::store {
namespace {

using testing::LayoutBuilder;

// The record is 4 + 20 + 4 = 28 bytes. The second key is LastName ascending, then Id descending,
// and so depends on both the field order and the sign.
TableLayout PeopleLayout() {
  return LayoutBuilder()
      .Add(FieldType::kLong, 4, "PEO:Id")
      .Add(FieldType::kString, 20, "PEO:LastName")
      .Add(FieldType::kDecimal, 4, "PEO:Salary")
      .Key({1}, kKeyPrimary)
      .Key({2, -1}, kKeyDup | kKeyNoCase)
      .Memo("PEO:Notes", 1000)
      .Build();
}

TEST(TableDefinitionTest, StreamHasTheStoredForm) {
  TableLayout layout = LayoutBuilder().Add(FieldType::kString, 3, "S").Key({1}).Build();
  layout.fields[1].picture = "@S3";
  layout.keys[0].name_attribute = "";
  // The header is five 16-bit numbers, low byte first: version 1, record length 3, two fields with
  // the record group counted, no memos, one key. The sizes are passed because the literals contain
  // zero bytes.
  Bytes expected = Bytes("\x01\x00" "\x03\x00" "\x02\x00" "\x00\x00" "\x01\x00", 10) +
                   // the record group: type, offset, name, count, size, overlay, ordinal
                   Bytes("\x16\x00\x00" "REC\0" "\x01\x00\x03\x00\x00\x00\x00\x00", 15) +
                   // the string: ... then element length and picture
                   Bytes("\x12\x00\x00" "S\0" "\x01\x00\x03\x00\x00\x00\x01\x00" "\x03\x00" "@S3\0", 19) +
                   // the key: empty NAME, label, attributes, one ascending component
                   Bytes("\x00\x00" "KEY0\0" "\x00" "\x01\x00" "\x01\x00\x00\x00", 14);
  EXPECT_EQ(EncodeDefinition(layout), expected);

  // An absent text is 00 01; a BLOB makes the version 2.
  layout.keys[0].name_attribute.reset();
  // The BLOB also raises the memo count, so only the version and the key's text are looked at
  // below.
  layout.memos.push_back({std::nullopt, "B", 0, kMemoBlob});
  Bytes stream = EncodeDefinition(layout);
  EXPECT_EQ(stream.substr(0, 2), Bytes("\x02\x00", 2));
  // The second byte tells an absent NAME from an empty one, which was 00 00 above.
  EXPECT_NE(stream.find(Bytes("\x00\x01" "KEY0", 6)), Bytes::npos);
}

TEST(TableDefinitionTest, RoundTripsThroughTheStream) {
  TableLayout layout = PeopleLayout();
  layout.fields[2].picture = "@S20";
  layout.fields[3].decimal_places = 2;
  layout.memos[0].name_attribute = "Notes";
  layout.keys[0].name_attribute.reset();
  Bytes stream = EncodeDefinition(layout);
  TableLayout decoded = DecodeDefinition(stream);
  // Comparing the streams covers everything that is stored in one step. The expectations below
  // name single values, some of which the stream does not hold.
  EXPECT_EQ(EncodeDefinition(decoded), stream);
  EXPECT_EQ(decoded.record_length, layout.record_length);
  // The group's field count is not in the stream and has to be worked out again: four fields less
  // the group itself.
  EXPECT_EQ(decoded.fields[0].group_fields, 3);
  EXPECT_EQ(decoded.fields[3].decimal_places, 2);
  EXPECT_EQ(decoded.memos[0].name_attribute, "Notes");
  EXPECT_FALSE(decoded.keys[0].name_attribute.has_value());
  // The key number is not stored either; it comes from the key's place in the list.
  EXPECT_EQ(decoded.keys[1].number, 1);
  EXPECT_TRUE(DefinitionMatches(stream, layout));
}

TEST(TableDefinitionTest, StreamsThatDoNotDecodeAreCorruption) {
  Bytes stream = EncodeDefinition(PeopleLayout());
  // The lengths stand for no data at all, a cut inside the ten-byte header and a stream that lacks
  // only its last byte.
  for (std::size_t length : {std::size_t{0}, std::size_t{5}, stream.size() - 1}) {
    EXPECT_THROW(DecodeDefinition(BytesView(stream).substr(0, length)), drivers::ConsistencyFailure);
  }
  // Bytes left over after the last key are refused too, so a stream must be used up exactly.
  EXPECT_THROW(DecodeDefinition(stream + "x"), drivers::ConsistencyFailure);
}

TEST(TableDefinitionTest, ChunksHoldAtMost512Bytes) {
  Bytes stream(1300, 'x');
  std::vector<Bytes> chunks = SplitDefinition(stream);
  ASSERT_EQ(chunks.size(), 3u);
  // 1300 splits as 512 + 512 + 276. A stream of exactly 512 bytes stays one chunk, with no empty
  // one after it.
  EXPECT_EQ(chunks[0].size(), 512u);
  EXPECT_EQ(chunks[1].size(), 512u);
  EXPECT_EQ(chunks[2].size(), 276u);
  EXPECT_EQ(SplitDefinition(Bytes(512, 'x')).size(), 1u);
}

TEST(TableDefinitionTest, DeclarationsThatDifferAreRejected) {
  const Bytes stored = EncodeDefinition(PeopleLayout());
  // Three changes still match: the field label, the memo's binary attribute and PRIMARY. The other
  // changes are rejected, even one in letter case only, so files stay usable only with
  // declarations that agree in names, types, sizes, pictures and key components.
  struct Case {
    const char* what;
    std::function<void(TableLayout&)> change;
    bool matches;
  } cases[] = {
      {"nothing", [](TableLayout&) {}, true},
      {"field name case", [](TableLayout& l) { l.fields[2].name = "PEO:LASTNAME"; }, false},
      {"field type", [](TableLayout& l) { l.fields[2].type = FieldType::kCString; }, false},
      {"picture", [](TableLayout& l) { l.fields[2].picture = "@S5"; }, false},
      {"decimal places", [](TableLayout& l) { l.fields[3].decimal_places = 1; }, false},
      {"record length", [](TableLayout& l) { l.record_length++; }, false},
      {"extra field", [](TableLayout& l) { l.fields.push_back(l.fields.back()); }, false},
      {"field label only", [](TableLayout& l) { l.fields[2].label = "X"; }, true},
      {"memo size", [](TableLayout& l) { l.memos[0].size = 999; }, false},
      {"memo label", [](TableLayout& l) { l.memos[0].label = "PEO:Note"; }, false},
      {"memo attributes", [](TableLayout& l) { l.memos[0].attributes = kMemoBinary; }, true},
      {"key label", [](TableLayout& l) { l.keys[1].label = "OTHER"; }, false},
      {"key NAME", [](TableLayout& l) { l.keys[1].name_attribute = "N"; }, false},
      {"key attribute", [](TableLayout& l) { l.keys[1].attributes &= ~kKeyNoCase; }, false},
      {"PRIMARY", [](TableLayout& l) { l.keys[0].attributes = 0; }, true},
      {"component order", [](TableLayout& l) { l.keys[1].components[1].descending = false; }, false},
      {"key count", [](TableLayout& l) { l.keys.pop_back(); }, false},
  };
  // Each case starts from a new layout, while the stored stream stays the same throughout.
  for (const Case& c : cases) {
    TableLayout declared = PeopleLayout();
    c.change(declared);
    EXPECT_EQ(DefinitionMatches(stored, declared), c.matches) << c.what;
  }
}

TEST(TableDefinitionTest, BlobSizeMayDifferButNotItsPresence) {
  TableLayout layout = PeopleLayout();
  layout.memos[0].attributes = kMemoBlob;
  const Bytes stored = EncodeDefinition(layout);
  // The size goes from 1000 to 5 and still matches, whereas for a plain memo a change from 1000 to
  // 999 is rejected.
  layout.memos[0].size = 5;
  EXPECT_TRUE(DefinitionMatches(stored, layout));
  layout.memos[0].attributes = 0;  // a MEMO now: version 1 against 2
  EXPECT_FALSE(DefinitionMatches(stored, layout));
}

}  // namespace
}  // namespace norvane::store
