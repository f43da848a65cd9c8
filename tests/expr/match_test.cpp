// STRPOS regular expressions and the modes of MATCH.

#include "expr_fixture.h"
#include "expr/match.h"
#include "expr/regex.h"

namespace norvane::views::test {
namespace {

// Tests the matching code at two levels: most tables call RegexPosition, MatchText and SoundCode
// directly and need no evaluator state, while the closing test goes through EVALUATE to show that
// the expression functions reach them. In a regex case, expected is the position of the match
// counted from 1, with 0 for no match.
struct RegexCase {
  std::string_view text;
  std::string_view pattern;
  int expected;
};

// Braces group and parentheses are ordinary characters, unlike in common regex syntax. The
// leftmost match wins whatever the order of the alternatives: 'dog|cat' finds cat at 1 in 'cat
// dog'. A pattern that can match nothing succeeds at 1.
TEST(RegexTest, Dialect) {
  for (const RegexCase& c : std::initializer_list<RegexCase>{
           {"hello", "l", 3},
           {"hello", "lo", 4},
           {"hello", "^h", 1},
           {"hello", "^e", 0},
           {"hello", "o$", 5},
           {"hello", "l$", 0},
           {"hello", "h.l", 1},
           {"hello", "e.*o", 2},
           {"hello", "x*", 1},          // an empty match at the start
           {"hello", "l+o", 3},
           {"hello", "hx?e", 1},
           {"hello", "[kl]", 3},
           {"hello", "[a-f]", 2},
           {"hello", "[^h]", 2},
           {"hello", "[~he]", 3},
           {"a]b", "[]]", 2},
           {"a-b", "[-x]", 2},
           {"a-b", "[x-]", 2},
           {"a.b", "\\.", 2},
           {"a*b", "\\*", 2},
           {"f(x)", "(x)", 2},
           {"f(x)", "\\(", 2},
           {"abcabc", "{abc}+$", 1},
           {"xxabab", "{ab}*$", 3},
           {"cat dog", "dog|cat", 1},
           {"a dog", "{cat|dog}s?", 3},
           {"aaaa", "{a*}*b", 0},
           {"abc", "", 1},
       }) {
    EXPECT_EQ(RegexPosition(c.text, c.pattern, false), c.expected) << c.text << " ~ " << c.pattern;
  }
}

TEST(RegexTest, InvalidPatternsMatchNothing) {
  for (std::string_view pattern : {"{ab", "ab}", "*a", "a**", "a+?", "[z-a]", "[abc", "a\\",
                                   "{{{{{{{{{{a}}}}}}}}}}", "|*"}) {
    EXPECT_EQ(CompiledRegex::Compile(pattern, false), nullptr) << pattern;
    // The searched text contains pattern characters, so an invalid pattern wrongly taken
    // literally, such as [z-a], would be found and fail the test.
    EXPECT_EQ(RegexPosition("a{}*+[z-a]\\", pattern, false), 0) << pattern;
  }
  // Checks the limits from both sides: nine nested groups compile while ten are refused above, and
  // 4096 pattern characters compile while 4097 do not.
  EXPECT_NE(CompiledRegex::Compile("{{{{{{{{{a}}}}}}}}}", false), nullptr);  // nine groups
  EXPECT_NE(CompiledRegex::Compile(std::string(4096, 'a'), false), nullptr);
  EXPECT_EQ(CompiledRegex::Compile(std::string(4097, 'a'), false), nullptr);
}

TEST(RegexTest, NoCaseFlag) {
  EXPECT_EQ(RegexPosition("Hello", "L", false), 0);
  EXPECT_EQ(RegexPosition("Hello", "L", true), 3);
  EXPECT_EQ(RegexPosition("HELLO", "[a-z]+", true), 1);
  EXPECT_EQ(RegexPosition("hello", "[A-Z]", true), 1);
}

// A backtracking matcher could split the run of 20000 letters among the nested stars in
// exponentially many ways before giving up. No time is measured, so such a regression shows as a
// test that does not finish.
TEST(RegexTest, HostilePatternsStayLinear) {
  const std::string text(20000, 'a');
  EXPECT_EQ(RegexPosition(text, "{a*}*{a*}*{a*}*b", false), 0);
  EXPECT_EQ(RegexPosition(text + "b", "{a|aa}*b", false), 1);
}

// Here expected is only 1 or 0, and mode may combine one kind of match with kMatchNoCase.
struct MatchCase {
  std::string_view text;
  std::string_view pattern;
  int mode;
  int expected;
};

// Trailing blanks do not count, even for the regex anchor: 'h$' matches 'Smith   '. In 'abcabd'
// the star must try again after 'ab' at the start is followed by c. An unknown mode gives 0 even
// for equal texts.
TEST(MatchTest, Modes) {
  for (const MatchCase& c : std::initializer_list<MatchCase>{
           {"Smith  ", "Smith", kMatchEqual, 1},
           {"Smith", "smith", kMatchEqual, 0},
           {"Smith", "smith", kMatchEqual | kMatchNoCase, 1},
           {"Smith", "Smit", kMatchEqual, 0},
           {"Smith", "S*h", kMatchWildcard, 1},
           {"Smith", "S?ith", kMatchWildcard, 1},
           {"Smith", "S?th", kMatchWildcard, 0},
           {"Smith", "*", kMatchWildcard, 1},
           {"", "*", kMatchWildcard, 1},
           {"Smith", "*i*", kMatchWildcard, 1},
           {"Smith", "s*", kMatchWildcard, 0},
           {"Smith", "s*", kMatchWildcard | kMatchNoCase, 1},
           {"abcabd", "*abd", kMatchWildcard, 1},
           {"Smith   ", "h$", kMatchRegex, 1},
           {"Smith", "^m", kMatchRegex, 0},
           {"Jackson", "Jaxon", kMatchSoundex, 1},
           {"Robert", "Rupert", kMatchSoundex, 1},
           {"Robert", "Rubin", kMatchSoundex, 0},
           {"Smith", "Smith", 7, 0},
       }) {
    EXPECT_EQ(MatchText(c.text, c.pattern, c.mode), c.expected)
        << c.text << " / " << c.pattern << " / " << c.mode;
  }
}

// Letters in the same sound group as the first letter leave no digit: Robert keeps 1 for b and 3
// for t but nothing for its second r, giving R130 where common Soundex has R163. Anything before
// the first letter is skipped, and a text without letters gives '!000'.
TEST(MatchTest, SoundCodes) {
  for (const auto& [text, code] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Jackson", "J500"}, {"Jaxon", "J500"}, {"Robert", "R130"}, {"Tymczak", "T522"},
           {"  42 lee", "L000"}, {"123", "!000"}, {"", "!000"}, {"ashcraft", "A226"},
           {"Washington", "W252"}}) {
    EXPECT_EQ(SoundCode(text), code) << text;
  }
}

class MatchThroughExpressions : public ExprTest {};

// A broken pattern such as '{' must give 0 without raising an error, since the table helper also
// checks the error code.
TEST_F(MatchThroughExpressions, FunctionsReachTheMatchers) {
  ExpectEvaluations({
      {"MATCH('Jackson', 'Jaxon', 3)", "1"},
      {"MATCH('abc', 'A?C', 17)", "1"},
      {"STRPOS('hello', 'l+o')", "3"},
      {"STRPOS('hello', '{')", "0"},
      {"STRPOS('x(y)', '(y)')", "2"},
  });
}

}  // namespace
}  // namespace norvane::views::test
