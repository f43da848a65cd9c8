// Opening a table by its stored structure (a declaration without fields).

#include <gtest/gtest.h>

#include "store/record_items.h"
#include "store/table_definition.h"
#include "text/locale.h"
#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store::testing {
namespace {

class StoredStructureTest : public KeelbaseTest {
 protected:
  // A declaration of the same file that names no fields, keys or memos.
  void DeclareWithoutFields() {
    bare_.driver = KeelbaseEntry;
    bare_.name = drivers::Text(name_.c_str());
  }
  drivers::FileDeclaration bare_;
};

TEST_F(StoredStructureTest, AStructureThatDoesNotHoldTogetherIsAnInvalidDataFile) {
  CreateAndOpen();
  AddPerson(1, "Smith");
  Run(Operation::kCLOSE);

  // The first key's component now names a field the table does not have.
  {
    std::unique_ptr<PageStore> store;
    ASSERT_EQ(PageStore::Open(name_ + ".KBF", OpenOptions{}, store), 0);
    ASSERT_EQ(store->EnterWriteAccess(), 0);
    const Bytes chunk = DefinitionChunkKey(1, 0);
    std::optional<Item> definition = store->Find(chunk);
    ASSERT_TRUE(definition);
    TableLayout layout = DecodeDefinition(definition->value());
    layout.keys.at(0).components.at(0).field = 99;
    store->Delete(chunk);
    store->Insert(Item::Make(chunk, EncodeDefinition(layout)));
    ASSERT_EQ(store->LeaveWriteAccess(), 0);
  }

  DeclareWithoutFields();
  Run(bare_, Operation::kOPEN, {0x40});
  EXPECT_EQ(error(), 36);
  Run(bare_, Operation::kDESTROY);
  std::filesystem::remove(name_ + ".KBF");  // the damage is the test's own
}

TEST_F(StoredStructureTest, LabelsAreStoredInUpperCaseSoEitherSpellingOpensTheFile) {
  CreateAndOpen();
  AddPerson(1, "Smith");
  Run(Operation::kCLOSE);

  // Another program declares the same file with its labels in upper case.
  drivers::FileDeclaration shouting;
  Declare(shouting);
  for (auto& field : shouting.fields) field.label = views::ToUpper(field.label);
  for (auto& key : shouting.keys) key.label = views::ToUpper(key.label);
  for (auto& memo : shouting.memos) memo.label = views::ToUpper(memo.label);
  Run(shouting, Operation::kOPEN, {0x42});
  EXPECT_EQ(error(), 0);
  Run(shouting, Operation::kRECORDSfile);
  EXPECT_EQ(call_.result, 1);
  Run(shouting, Operation::kDESTROY);

  DeclareWithoutFields();
  Run(bare_, Operation::kOPEN, {0x40});
  ASSERT_EQ(error(), 0);
  Run(bare_, Operation::kGET_PROPERTY, {2}, {"29463"});
  EXPECT_EQ(text(), "PEO:ID");
  Run(bare_, Operation::kDESTROY);
}

}  // namespace
}  // namespace norvane::store::testing
