#include "platform/text_rules.h"

#include <gtest/gtest.h>

namespace norvane::platform {
namespace {

// Blank means spaces only: a tab or a NUL makes a text not blank, and
// trimming stops at any character outside the set it is given.
TEST(TextRulesTest, BlankAndTrim) {
  struct Case {
    std::string_view text;
    bool blank;
    std::string_view left, right, both;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", true, "", "", ""},
      {"   ", true, "", "", ""},
      {"  ab c  ", false, "ab c  ", "  ab c", "ab c"},
      {"\tx ", false, "\tx ", "\tx", "\tx"},
      {" \0 "sv, false, "\0 "sv, " \0"sv, "\0"sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBlank(c.text), c.blank) << c.text;
    EXPECT_EQ(TrimLeft(c.text), c.left) << c.text;
    EXPECT_EQ(TrimRight(c.text), c.right) << c.text;
    EXPECT_EQ(Trim(c.text), c.both) << c.text;
  }
  EXPECT_EQ(Trim("\t a \r\n", kWhiteSpace), "a");
  EXPECT_EQ(Trim(" \t ", " \t"), "");
}

TEST(TextRulesTest, QuotedDoublesEveryQuote) {
  EXPECT_EQ(Quoted(""), "''");
  EXPECT_EQ(Quoted("O'Neil"), "'O''Neil'");
  EXPECT_EQ(Quoted("''"), "''''''");
}

}  // namespace
}  // namespace norvane::platform
