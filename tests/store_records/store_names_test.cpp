// File and table names: how a name selects a store file and a table.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "store/store_names.h"

namespace norvane::store {
namespace {

// A file part without an extension gets .KBF, a given extension stays, and the table part is put
// in upper case. With no separator the table is UNNAMED. Only the first separator splits, so a
// later one stays in the table name.
TEST(StoreNamesTest, TablePartFollowsTheSeparator) {
  struct Case {
    const char* name;
    const char* file;
    const char* table;
  } cases[] = {
      {"SALES\\!customer", "SALES.KBF", "CUSTOMER"},
      {"PEOPLE", "PEOPLE.KBF", "UNNAMED"},
      {"data\\people.dat\\!p", "data\\people.dat", "P"},
      {"X\\!a\\!b", "X.KBF", "A\\!B"},
  };
  for (const Case& c : cases) {
    TableName split = SplitTableName(c.name);
    EXPECT_EQ(split.file, c.file) << c.name;
    EXPECT_EQ(split.table, c.table) << c.name;
  }
}

TEST(StoreNamesTest, TheFilePartEndsAtTheFirstSeparatorNotAfterADirectory) {
  // D exists, and so does the directory D\!OLD.
  const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("records_names_" + std::to_string(::getpid()));
  // Creates D as well. The process id in the base path keeps parallel runs apart.
  std::filesystem::create_directories(base / "D" / "!OLD");
  const std::string d = base.string() + "/D";
  struct Case {
    std::string name;
    std::string file;
    std::string table;
  };
  // What counts is whether the text before the separator is a directory. D is one, so \!NEW
  // belongs to the path although no such directory exists.
  for (const Case& c : std::initializer_list<Case>{
           {d + "\\!OLD\\SALES\\!X", d + "\\!OLD\\SALES.KBF", "X"},
           {d + "\\!NEW\\SALES", d + "\\!NEW\\SALES.KBF", "UNNAMED"},  // D is a directory
           {d + "\\!OLD\\SALES", d + "\\!OLD\\SALES.KBF", "UNNAMED"},
           {d + "\\!OLD", d + "\\!OLD.KBF", "UNNAMED"},
           {d + "\\SALES\\!x", d + "\\SALES.KBF", "X"},  // D\SALES is not a directory
       }) {
    const TableName split = SplitTableName(c.name);
    EXPECT_EQ(split.file, c.file) << c.name;
    EXPECT_EQ(split.table, c.table) << c.name;
  }
  // Reached even after a mismatch, since EXPECT checks do not leave the test.
  std::filesystem::remove_all(base);
}

TEST(StoreNamesTest, OpenTableNameShowsNamedTablesOnly) {
  // UNNAMED is what SplitTableName gives for a name without a table part, so it is left out again
  // here.
  EXPECT_EQ(OpenTableName("/d/SALES.KBF", "CUSTOMER"), "/d/SALES.KBF\\!CUSTOMER");
  EXPECT_EQ(OpenTableName("/d/SALES.KBF", "UNNAMED"), "/d/SALES.KBF");
}

}  // namespace
}  // namespace norvane::store
