/*
 * Checks two sets of name rules against tables of cases: turning backslash and drive names into
 * slash paths, and finding or replacing an extension.
 */
#include "platform/names.h"

#include <gtest/gtest.h>

namespace norvane::platform {
namespace {

struct PathCase {
  const char* name;
  const char* posix;
};

TEST(NamesTest, ToPosixPath) {
  // The drive prefix is dropped and the rest decides the kind of path: "C:\DATA\X.KBF" stays
  // absolute, "c:X.KBF" becomes relative.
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

struct ExtensionCase {
  const char* path;
  const char* extension;
  const char* replaced;
  bool has_extension;
};

TEST(NamesTest, Extensions) {
  // Only a dot in the last path part counts, and not one that starts it. A trailing dot is an
  // empty extension, so "PEOPLE." becomes "PEOPLE.KBF" without a doubled dot.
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
