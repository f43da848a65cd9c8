/*
 * Checks the pure text rules for names through tables of cases: conversion to POSIX paths,
 * splitting a file from a table name, and handling extensions. Splitting a store file name also
 * depends on which directories exist, so that test builds one on disk.
 */
#include "platform/names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/temp_dir.h"

namespace norvane::platform {
namespace {

struct PathCase {
  const char* name;
  const char* posix;
};

// Dropping the drive leaves the rest as it was: "C:\DATA\X.KBF" stays absolute, while "c:X.KBF"
// becomes a relative name. Runs of separators shrink to one.
TEST(NamesTest, ToPosixPath) {
  const PathCase cases[] = {
      {"DATA\\PEOPLE.KBF", "DATA/PEOPLE.KBF"},
      {".\\norvane.INI", "./norvane.INI"},
      {"a/b\\c", "a/b/c"},
      {"C:\\DATA\\X.KBF", "/DATA/X.KBF"},
      {"c:X.KBF", "X.KBF"},
      {"a\\\\b//c", "a/b/c"},
      {"PEOPLE", "PEOPLE"},
      {"", ""},
      {"1:x", "1:x"},  // only a letter makes a drive
  };
  for (const PathCase& c : cases) EXPECT_EQ(ToPosixPath(c.name), c.posix) << c.name;
}

struct SplitCase {
  const char* name;
  const char* file;
  const char* table;
};

// The mark is a backslash followed by "!". A backslash alone does not split, and later marks stay
// in the table part.
TEST(NamesTest, SplitTableNameAtFirstMark) {
  const SplitCase cases[] = {
      {"PEOPLE.KBF\\!PEOPLE", "PEOPLE.KBF", "PEOPLE"},
      {"SALES\\!customer", "SALES", "customer"},
      {"PEOPLE.KBF", "PEOPLE.KBF", ""},
      {"A\\!B\\!C", "A", "B\\!C"},
      {"DATA\\X", "DATA\\X", ""},
      {"\\!T", "", "T"},
  };
  for (const SplitCase& c : cases) {
    StoreName split = SplitTableName(c.name);
    EXPECT_EQ(split.file, c.file) << c.name;
    EXPECT_EQ(split.table, c.table) << c.name;
  }
}

TEST(NamesTest, SplitStoreFileNameSkipsMarksInsideExistingDirectories) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "!OLD");
  std::string base = dir.path();
  // The first mark is passed over because it begins an existing directory with more path behind
  // it, so the split falls on the second.
  StoreName split = SplitStoreFileName(base + "\\!OLD\\SALES\\!X");
  EXPECT_EQ(split.file, base + "\\!OLD\\SALES");
  EXPECT_EQ(split.table, "X");

  split = SplitStoreFileName(base + "\\!NEW\\SALES");  // no such directory: a table part
  EXPECT_EQ(split.file, base);
  EXPECT_EQ(split.table, "NEW\\SALES");

  split = SplitStoreFileName(base + "\\!OLD");  // the directory itself, not inside it
  EXPECT_EQ(split.file, base);
  EXPECT_EQ(split.table, "OLD");

  // With its only mark inside a real directory, the whole name is the file.
  split = SplitStoreFileName(base + "\\!OLD\\SALES");
  EXPECT_EQ(split.file, base + "\\!OLD\\SALES");
  EXPECT_EQ(split.table, "");
}

struct ExtensionCase {
  const char* path;
  const char* extension;
  const char* replaced;
  bool has_extension;
};

// Only a dot in the last component counts, with either kind of separator, and not one that begins
// the name. A trailing dot is an extension with no letters: "PEOPLE." has one and becomes
// "PEOPLE.KBF".
TEST(NamesTest, Extensions) {
  const ExtensionCase cases[] = {
      {"x/prog", ".ENV", "x/prog.ENV", false},
      {"x/prog.exe", ".ENV", "x/prog.ENV", true},
      {"DIR.D\\PEOPLE", ".KBF", "DIR.D\\PEOPLE.KBF", false},
      {"a.b.c", ".d", "a.b.d", true},
      {".profile", ".x", ".profile.x", false},
      {"PEOPLE.", ".KBF", "PEOPLE.KBF", true},
      {"", ".KBF", ".KBF", false},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.replaced) << c.path;
    EXPECT_EQ(HasExtension(c.path), c.has_extension) << c.path;
  }
}

}  // namespace
}  // namespace norvane::platform
