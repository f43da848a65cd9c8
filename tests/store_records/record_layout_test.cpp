// The checks a layout must pass when a declaration is bound, and the
// overlay marks they set.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "store/record_layout.h"
#include "tests/store_records/layout_builder.h"

namespace norvane::store {
namespace {

using testing::LayoutBuilder;

TEST(RecordLayoutTest, OverlaysAreMarkedWithTheFieldTheyLieOver) {
  // REC GROUP; A LONG; B STRING(4); C GROUP,OVER(B) with D STRING(2), E PDECIMAL over it.
  TableLayout layout = LayoutBuilder()
                           .Add(FieldType::kLong, 4, "A")
                           .Add(FieldType::kString, 4, "B")
                           .Over(FieldType::kGroup, 4, 4, "C")
                           .Over(FieldType::kString, 2, 4, "D")
                           .Over(FieldType::kPDecimal, 2, 6, "E")
                           .Add(FieldType::kShort, 2, "F")
                           .Build();
  // The builder fills in group_fields for the record group only, so C is told here that D and E
  // belong to it. The layout is then checked again, which sets the marks anew.
  layout.fields[3].group_fields = 2;
  ASSERT_EQ(CheckLayout(layout), 0);
  std::vector<std::uint16_t> overlays, ordinals;
  for (const FieldDescription& field : layout.fields) {
    overlays.push_back(field.overlay);
    ordinals.push_back(field.ordinal);
  }
  // C, D and E carry the same mark, although D and E are inside C and E starts two bytes further
  // on. Zero means no overlay. F has none: Over leaves the running end alone, so F follows B at
  // offset 8.
  EXPECT_EQ(overlays, (std::vector<std::uint16_t>{0, 0, 0, 3, 3, 3, 0}));
  EXPECT_EQ(ordinals, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6}));
}

// Records and key entries are items of the tree: a record up to 7,522
// bytes, and a key whose components together are no longer.
TEST(RecordLayoutTest, RecordsAndKeysFitAnItem) {
  // Key lengths add up per component, even where components cover the same bytes. The record group
  // and its field make 4000 + 4000 = 8000, which is too long. One field taken twice fits at 2 *
  // 3761 = 7522 and fails at 2 * 3762 = 7524.
  const struct {
    const char* what;
    std::uint16_t field_size;
    std::vector<int> key;
    int error;
  } cases[] = {
      {"longest record, key on all of it", 7522, {0}, 0},
      {"record one byte longer", 7523, {1}, 47},
      {"key on the record group and its field", 4000, {0, 1}, 47},
      {"key on one field twice, at the limit", 3761, {1, 1}, 0},
      {"key on one field twice, beyond it", 3762, {1, 1}, 47},
  };
  for (const auto& c : cases) {
    TableLayout layout = LayoutBuilder().Add(FieldType::kString, c.field_size, "A").Key(c.key).Build();
    // Build runs the same check but drops its result, so it is called again here for the error
    // code.
    EXPECT_EQ(CheckLayout(layout), c.error) << c.what;
  }
}

// The valid layout has A at 0 to 3, B at 4 to 7 and the three SHORTs of C at 8 to 13, 14 bytes in
// all. In the gap case B moves to 5 and shrinks to 3, so it still ends at 8 and only byte 4 is
// uncovered. In the overlay case B starts at 2, inside A, where no field begins.
TEST(RecordLayoutTest, BindingErrors) {
  struct Case {
    const char* what;
    std::function<void(TableLayout&)> change;
    int error;
  } cases[] = {
      {"valid", [](TableLayout&) {}, 0},
      {"record too long for an item",
       [](TableLayout& l) { l.record_length = 7523; l.fields[0].total_size = 7523; }, 47},
      {"too many keys", [](TableLayout& l) { l.keys.resize(241, l.keys[0]); }, 47},
      {"memo too large", [](TableLayout& l) { l.memos[0].size = 64001; }, 47},
      {"no record group", [](TableLayout& l) { l.fields[0].type = FieldType::kString; }, 75},
      {"group shorter than the record", [](TableLayout& l) { l.fields[0].total_size--; }, 75},
      {"gap between fields", [](TableLayout& l) { l.fields[2].offset++; l.fields[2].total_size--; }, 75},
      {"overlay with nothing at its offset", [](TableLayout& l) { l.fields[2].offset = 2; }, 75},
      {"field beyond the record", [](TableLayout& l) { l.fields[3].total_size = 40; }, 75},
      {"key on an array", [](TableLayout& l) { l.keys[0].components[0].field = 3; }, 75},
      {"key on a missing field", [](TableLayout& l) { l.keys[0].components[0].field = 9; }, 75},
      {"pdecimal in its own right", [](TableLayout& l) { l.fields[1].type = FieldType::kPDecimal; }, 79},
      {"memo type in the record", [](TableLayout& l) { l.fields[1].type = FieldType::kMemo; }, 79},
      {"pdecimal as an overlay",
       [](TableLayout& l) {
         // The copy keeps A's offset and size and so lies over A. The type that gives 79 as a
         // field of its own is accepted there.
         FieldDescription over = l.fields[1];
         over.type = FieldType::kPDecimal;
         l.fields.push_back(over);
       },
       0},
  };
  // The memo size of 64000 is the largest accepted, as the case with 64001 shows.
  for (const Case& c : cases) {
    TableLayout layout = LayoutBuilder()
                             .Add(FieldType::kLong, 4, "A")
                             .Add(FieldType::kString, 4, "B")
                             .Add(FieldType::kShort, 2, "C", 3)
                             .Key({1})
                             .Memo("M", 64000)
                             .Build();
    // The change comes after Build, so the fault reaches the check just as the case wrote it.
    c.change(layout);
    EXPECT_EQ(CheckLayout(layout), c.error) << c.what;
  }
}

}  // namespace
}  // namespace norvane::store
