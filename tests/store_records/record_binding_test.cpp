// Binding a file declaration: the store's layout built from it.

#include <gtest/gtest.h>

#include "store/record_layout.h"

namespace norvane::store {
namespace {

using drivers::FieldDeclaration;
using drivers::KeyDeclaration;

// PEO GROUP(32) with Id LONG, LastName STRING(20) NAME('Last'), Scores SHORT[4].
void DeclarePeople(drivers::FileDeclaration& file) {
  // Static because the declaration keeps a pointer to this buffer after the function returns.
  static char record[32];
  file.record = record;
  file.record_length = 32;
  // The fields fill the record exactly: Id takes bytes 0 to 3, LastName 4 to 23, and four SHORTs
  // of 2 bytes take 24 to 31. The record group is entry 0 and counts the three fields below it.
  file.fields = {
      FieldDeclaration{FieldType::kGroup, 0, 32, "PEO:Record", "", "", {}, 3},
      FieldDeclaration{FieldType::kLong, 0, 4, "PEO:Id", "", "", {}},
      FieldDeclaration{FieldType::kString, 4, 20, "PEO:LastName", "Last", "@S20", {}},
      FieldDeclaration{FieldType::kShort, 24, 2, "PEO:Scores", "", "", {4}},
  };
  // Components count the fields from one with the record group as the first, so 2 is Id and 3 is
  // LastName. A descending component is negative: ~1 is -2, which is Id again. The third key names
  // no components.
  file.keys = {
      KeyDeclaration{"PEO:KeyId", "", drivers::kKeyDeclPrimary, {2}},
      KeyDeclaration{"PEO:KeyName", "ByName", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {3, ~1}},
      KeyDeclaration{"PEO:Dyn", "", drivers::kKeyDeclIndex, {}},
  };
  file.memos = {drivers::MemoDeclaration{"PEO:Notes", "", 500, drivers::kMemoDeclBinary, nullptr}};
}

TEST(RecordBindingTest, DeclarationBecomesTheStoreLayout) {
  drivers::FileDeclaration file;
  DeclarePeople(file);
  TableLayout layout;
  ASSERT_EQ(BindLayout(file, layout), 0);
  ASSERT_EQ(layout.fields.size(), 4u);
  const FieldDescription& name = layout.fields[2];
  // A NAME attribute is taken as written, while a field without one gets its label in upper case
  // and leaves name_attribute unset.
  EXPECT_EQ(name.name, "Last");
  EXPECT_EQ(name.label, "PEO:LastName");
  EXPECT_EQ(name.element_length, 20);
  EXPECT_EQ(name.picture, "@S20");
  EXPECT_EQ(name.ordinal, 2);
  EXPECT_EQ(layout.fields[1].name, "PEO:ID");  // stored in upper case
  EXPECT_FALSE(layout.fields[1].name_attribute.has_value());
  EXPECT_EQ(layout.fields[3].element_count, 4);
  // The declared size of 2 is that of one element; the layout holds the size of the whole array, 4
  // * 2.
  EXPECT_EQ(layout.fields[3].total_size, 8);

  EXPECT_EQ(layout.keys[0].attributes, kKeyPrimary);
  // The binding turns the positions into indexes of the field list, so the declared 2 becomes 1,
  // and the sign becomes the descending flag.
  EXPECT_EQ(layout.keys[0].components, (std::vector<KeyComponent>{{1, false}}));
  EXPECT_EQ(layout.keys[1].attributes, kKeyDup | kKeyNoCase);
  EXPECT_EQ(layout.keys[1].components, (std::vector<KeyComponent>{{2, false}, {1, true}}));
  EXPECT_EQ(layout.keys[1].name_attribute, "ByName");
  // An index declared without components is bound as a dynamic one, a mark the declaration itself
  // does not carry.
  EXPECT_EQ(layout.keys[2].attributes, kKeyIndex | kKeyDynamic);
  EXPECT_EQ(layout.memos[0].size, 500u);
  EXPECT_TRUE(layout.memos[0].is_binary());
}

TEST(RecordBindingTest, DeclarationErrors) {
  // Each change spoils one thing in a valid declaration. Component 4 is the Scores array and 9 is
  // past the four fields. Five Scores would end at 24 + 10 = 34, beyond the 32-byte record.
  // Exceeded limits give 47, keys or fields that do not fit the record give 75, and an unsupported
  // type gives 79.
  struct Case {
    const char* what;
    void (*change)(drivers::FileDeclaration&);
    int error;
  } cases[] = {
      {"key on an array", [](drivers::FileDeclaration& f) { f.keys[0].components = {4}; }, 75},
      {"key on no field", [](drivers::FileDeclaration& f) { f.keys[0].components = {9}; }, 75},
      {"field beyond the record", [](drivers::FileDeclaration& f) { f.fields[3].dimensions = {5}; }, 75},
      {"too many keys", [](drivers::FileDeclaration& f) { f.keys.resize(241, f.keys[0]); }, 47},
      {"record too long for an item", [](drivers::FileDeclaration& f) { f.record_length = 7523; }, 47},
      {"memo too large", [](drivers::FileDeclaration& f) { f.memos[0].size = 64001; }, 47},
      {"unsupported type", [](drivers::FileDeclaration& f) { f.fields[1].type = FieldType::kBFloat4; }, 79},
  };
  // The declaration is made anew in each pass, as the change alters it in place.
  for (const Case& c : cases) {
    drivers::FileDeclaration file;
    DeclarePeople(file);
    c.change(file);
    TableLayout layout;
    EXPECT_EQ(BindLayout(file, layout), c.error) << c.what;
  }
}

}  // namespace
}  // namespace norvane::store
