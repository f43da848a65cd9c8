// The built-in functions, by the argument rules and edge cases that matter.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "expr_fixture.h"
#include "expr/convert.h"
#include "expr/strings.h"

namespace norvane::views::test {
namespace {

// Runs the built-in functions as callers reach them, mostly through tables that compare the text
// EVALUATE returns and require that no error is left behind. Results computed at run time, and
// calls that must raise an error, are checked one by one instead. The date rows depend on the
// reference year 2004 that the base fixture sets before each test. One test bypasses the parser
// and compares InString with a simple scan, and a derived fixture supplies a temporary working
// directory for the functions that resolve file names.
class FunctionsTest : public ExprTest {};

// The second argument of ROUND is a unit, not a number of digits: 1234 to the unit 100 gives 1200.
// Halves move away from zero, so -2.5 becomes -3. A zero unit gives 0 and a negative one leaves
// the value alone. With the unit 1.0E-320 the quotient would exceed the range of a double, yet the
// value must come back unchanged.
TEST_F(FunctionsTest, Arithmetic) {
  ExpectEvaluations({
      {"ABS(-2.5)", "2.5"},
      {"INT(-3.9)", "-3"},
      {"INT(3.9)", "3"},
      {"SQRT(16)", "4"},
      {"LOG10(1000)", "3"},
      {"LOGE(1)", "0"},
      {"ROUND(COS(0), 1)", "1"},
      {"ROUND(2.345, 0.01)", "2.35"},
      {"ROUND(1234, 100)", "1200"},
      {"ROUND(1250, 100)", "1300"},
      {"ROUND(2.5, 1)", "3"},
      {"ROUND(-2.5, 1)", "-3"},
      {"ROUND(2.5)", "3"},
      {"ROUND(5, 0)", "0"},
      {"ROUND(0, 10)", "0"},
      {"ROUND(7.77, -1)", "7.77"},
      {"ROUND(1234, 250)", "1200"},   // brought down to 100
      {"ROUND(17, 10)", "20"},
      {"ROUND(0.125, 0.01)", "0.13"},
      {"ROUND(1, 1.0E-320)", "1"},
  });
}

// Positive counts shift left and negative ones right, on 32 bits read back as signed: bit 31 alone
// is -2147483648. A count of 32 must give 0 and needs its own handling, because C++ leaves a shift
// by the full width undefined.
TEST_F(FunctionsTest, BitOperations) {
  ExpectEvaluations({
      {"BAND(12, 10)", "8"},
      {"BOR(12, 10)", "14"},
      {"BXOR(12, 10)", "6"},
      {"BSHIFT(1, 4)", "16"},
      {"BSHIFT(-1, -28)", "15"},   // no sign fill
      {"BSHIFT(1, 31)", "-2147483648"},
      {"BSHIFT(1, 32)", "0"},
      {"BSHIFT(-1, -32)", "0"},
      {"BSHIFT(5, 0)", "5"},
      {"BAND(0FFFFFFFFH, 0FH)", "15"},
  });
}

// Positions count from 1, negative ones from the end, and a start before the text is moved to its
// first character: -9 yields 'VW'. CENTER puts the odd character on the left both when padding and
// when cutting: 'abcdef' cut to 3 loses two on the left and one on the right, leaving 'cde'. The
// appended '|' makes trailing blanks visible.
TEST_F(FunctionsTest, TextFunctions) {
  ExpectEvaluations({
      {"SUB('VWXYZ', -2, 2)", "YZ"},
      {"SUB('VWXYZ', 0, 2)", ""},
      {"SUB('VWXYZ', 2)", "WXYZ"},
      {"SUB('VWXYZ', 2, 2)", "WX"},
      {"SUB('VWXYZ', 4, 10)", "YZ"},
      {"SUB('VWXYZ', 6, 1)", ""},
      {"SUB('VWXYZ', -9, 2)", "VW"},
      {"SUB('VWXYZ', 1, -1)", ""},
      {"CLIP('ab  ') & '|'", "ab|"},
      {"LEFT('  ab', 4) & '|'", "ab  |"},
      {"LEFT('  abc')", "abc  "},
      {"LEFT('abcdef', 3)", "abc"},
      {"RIGHT('ab  ', 4)", "  ab"},
      {"RIGHT('abcdef', 3)", "def"},
      {"RIGHT('ab  ')", "  ab"},
      {"CENTER('ab', 5)", "  ab "},
      {"CENTER('  ab  ')", "  ab  "},
      {"CENTER('abcdef', 3)", "cde"},
      {"CENTER('abcde', 2)", "cd"},
      {"ALL('ab', 5)", "ababa"},
      {"LEN(ALL('-'))", "255"},
      {"ALL('', 3)", "   "},
      {"UPPER('abc-xyz')", "ABC-XYZ"},
      {"LOWER('ABC')", "abc"},
      {"LEN('ab  ')", "4"},
      {"LEN('')", "0"},
      {"VAL('A')", "65"},
      {"VAL('')", "0"},
      {"CHR(66)", "B"},
      {"LEN(CHR(0))", "1"},
  });
}

// INSTRING returns the number of the step that matched, and the step defaults to the length of the
// sought text. In 'XYZYZ' the default step 2 tries offsets 0 and 2 and misses 'YZ' at 1. With step
// -2 from 11 it visits 11, 9, 7 and 5, finds Z there and returns (5 - 1) / 2 + 1 = 3. From 10 it
// meets only even positions and fails. CHOOSE takes its last value for an index out of range.
TEST_F(FunctionsTest, Searching) {
  ExpectEvaluations({
      {"INSTRING('YZ', 'XYZYZ')", "0"},
      {"INSTRING('YZ', 'XYZYZ', 1)", "2"},
      {"INSTRING('YZ', 'XYYZ')", "2"},       // offset 2 in units of 2
      {"INSTRING('YZ', 'XYZYZ', 1, 3)", "4"},
      {"INSTRING('Z', 'XYZYZ', -1, 5)", "5"},
      {"INSTRING('Z', 'XYZYZ', -1, 4)", "3"},
      {"INSTRING('Z', 'XYZYZ', -1, 2)", "0"},
      {"INSTRING('Z', 'XYZYZ', -1, 2147483647)", "5"},  // from far beyond the end, at once
      {"INSTRING('Z', 'XYZYZ', -2, 11)", "3"},
      {"INSTRING('Z', 'XYZYZ', -2, 10)", "0"},
      {"INSTRING('', 'XYZ', 1)", "0"},
      {"INSTRING('X', 'XYZ', 1, 0)", "0"},
      {"INSTRING('X', 'XYZ', 0)", "0"},
      {"INSTRING('XYZW', 'XYZ', 1)", "0"},
      {"INLIST('b', 'a', 'b  ', 'b')", "2"},
      {"INLIST('z', 'a', 'b')", "0"},
      {"INLIST('z')", "0"},
      {"INRANGE(5, 1, 5)", "1"},
      {"INRANGE(0.3, 0.1 + 0.2, 1)", "1"},
      {"INRANGE(6, 1, 5)", "0"},
      {"CHOOSE(5, 'a', 'b', 'c')", "c"},
      {"CHOOSE(0, 'a', 'b', 'c')", "c"},
      {"CHOOSE(2, 'a', 'b', 'c')", "b"},
      {"CHOOSE(0)", "0"},
      {"CHOOSE(7)", "1"},
      {"CHOOSE(1 = 1, 'yes', 'no')", "yes"},
  });
}

// Long texts take the skip-table path: its results must equal a plain scan's.
TEST_F(FunctionsTest, SkipTableSearchAgreesWithPlainSearch) {
  // The letters repeat as 'acebd', so the needle 'cebdac' occurs at offset 1 and every 5
  // characters after it. Many near matches and several true ones make a wrong skip show up.
  std::string text;
  for (int i = 0; i < 400; ++i) text += static_cast<char>('a' + (i * 7) % 5);
  const std::string needle = text.substr(301, 6);
  for (int step : {1, 2, 3, 6}) {
    for (int start : {1, 2, 100, 301, 302}) {
      int expected = 0;
      // A match must fit entirely within the text, hence the needle's length in the condition.
      for (std::size_t pos = start - 1; pos + needle.size() <= text.size(); pos += step) {
        if (text.compare(pos, needle.size(), needle) == 0) {
          // Counted from the start of the text, not from the start of the search: with step 2 and
          // start 1 the first hit is at offset 6, which gives 6 / 2 + 1 = 4.
          expected = static_cast<int>(pos / step + 1);
          break;
        }
      }
      EXPECT_EQ(InString(needle, text, step, start), expected) << step << " " << start;
    }
  }
}

TEST_F(FunctionsTest, Numbers) {
  ExpectEvaluations({
      {"NUMERIC('12.5  ')", "1"},
      {"NUMERIC(' -3')", "1"},
      {"NUMERIC('1.5e3')", "1"},
      {"NUMERIC('12a')", "0"},
      {"NUMERIC('   ')", "0"},
      {"NUMERIC('-')", "0"},
      {"NULL(0)", "1"},
      {"NULL('')", "1"},
      {"NULL(0.5)", "1"},
      {"NULL(2)", "0"},
  });
}

// Day numbers start at 4 for January 1, 1801, so 3 is no date and has year 0. Months above 12 and
// day 0 carry over, but month 0 gives -1. AGE counts completed units only: January 15, 2003 to
// January 14, 2004 is 11 months.
TEST_F(FunctionsTest, Dates) {
  const int jan_1_2005 = DateFromParts(1, 1, 2005);
  const int feb_29_2004 = DateFromParts(2, 29, 2004);
  // The temporary strings behind c_str() live until this whole call ends, so the views in the
  // table stay valid while it is checked.
  ExpectEvaluations({
      {"DATE(13, 1, 2004)", std::to_string(jan_1_2005).c_str()},
      {"DATE(3, 0, 2004)", std::to_string(feb_29_2004).c_str()},
      {"DATE(1, 1, 1801)", "4"},
      {"DATE(0, 1, 2004)", "-1"},
      {"DATE(1, 1, 1800)", "-1"},
      {"DAY(DATE(2, 29, 2004))", "29"},
      {"MONTH(DATE(14, 1, 2003))", "2"},
      {"YEAR(DATE(1, 1, 4))", "2004"},
      {"YEAR(3)", "0"},
      {"AGE(DATE(1, 1, 2004), DATE(1, 31, 2004))", "30 DAYS"},
      {"AGE(DATE(1, 15, 2003), DATE(1, 14, 2004))", "11 MOS"},
      {"AGE(DATE(1, 15, 2001), DATE(1, 14, 2003))", "23 MOS"},
      {"AGE(DATE(1, 15, 1990), DATE(1, 14, 2004))", "13 YRS"},
      {"AGE(DATE(1, 15, 1990), DATE(1, 15, 2004))", "14 YRS"},
      {"AGE(DATE(6, 1, 2050), DATE(6, 1, 2004))", "54 YRS"},   // taken 100 years earlier
  });
  // Moving the birth date back 100 years gives 2100, still after 1990, so the result is filled
  // with asterisks. From 2004 the same step gives 1904 and a valid age of 85.
  EXPECT_EQ(EVALUATE("AGE(DATE(6, 1, 2200), DATE(1, 1, 1990))"), std::string(255, '*'));
  EXPECT_EQ(EVALUATE("AGE(-1, DATE(1, 1, 1990))"), std::string(255, '*'));
  EXPECT_EQ(EVALUATE("AGE(DATE(6, 1, 2004), DATE(1, 1, 1990))"), "85 YRS");
  EXPECT_EQ(EVALUATE("TODAY()"), std::to_string(Today()));
  const std::int32_t clock = std::stoi(EVALUATE("CLOCK()"));
  EXPECT_GE(clock, 1);
  EXPECT_LE(clock, kLastTime);
}

// A picture may be written bare or as a text, and the result has the picture's full width. A
// number that does not fit becomes '#' marks rather than cut digits. DEFORMAT's result can be used
// directly in arithmetic.
TEST_F(FunctionsTest, FormatAndDeformatUsePictures) {
  ExpectEvaluations({
      {"FORMAT(1234.5, @N10.2)", "  1,234.50"},
      {"FORMAT(1234.5, '@N10.2')", "  1,234.50"},
      {"FORMAT(123456, @N5)", "#####"},
      {"FORMAT(1234.5, '@N~US $~12.2')", "US $1,234.50"},
      {"FORMAT(-5, '@N~EUR ~-12.2')", "   EUR -5.00"},
      {"CLIP(FORMAT('abc'))", "abc"},
      {"LEN(FORMAT('abc'))", "255"},
      {"DEFORMAT('(1,234.50)', @N(10.2))", "-1234.50"},
      {"DEFORMAT('1,234.50', @N10.2) + 1", "1235.5"},
  });
}

// Division by zero raises no error; it flows on as an infinity or a NaN. Conversion to integer
// clamps the first and turns the second into 0. BAND(10^20, 255) is 255 because the clamped
// 2147483647 has its low eight bits set.
TEST_F(FunctionsTest, OutOfRangeValuesSaturateOrShowOverflowMarks) {
  ExpectEvaluations({
      {"INT(-10^20)", "2147483647"},  // the prefix minus binds before the power
      {"INT(-(10^20))", "-2147483648"},
      {"INT(1/0)", "2147483647"},
      {"INT(-1/0)", "-2147483648"},
      {"INT(0/0)", "0"},
      {"INT('1e30')", "2147483647"},
      {"BAND(10^20, 255)", "255"},
      {"FORMAT(1/0, @N10.2)", "##########"},
      {"FORMAT(-1/0, @N-10.2)", "##########"},
      {"FORMAT(0/0, @N10.2)", "##########"},
      {"FORMAT(0/0, @N10.2B)", "##########"},
      {"FORMAT(1/0, @E12.2)", "############"},
  });
}

// The call counts as 0 and the rest is still evaluated, hence "1" together with an error. The
// table helper cannot be used here, as it demands error code 0.
TEST_F(FunctionsTest, MemoryIsNotSupported) {
  EXPECT_EQ(EVALUATE("MEMORY(1) + 1"), "1");
  EXPECT_EQ(LastExprError().code, kInvalidExpressionError);
}

TEST_F(FunctionsTest, MissingArgumentsTakeDefaultsOrEmpty) {
  ExpectEvaluations({
      {"SUB()", ""},
      {"MATCH('abc', 'a*')", "1"},   // default mode: wildcard
      {"STRPOS('abc', 'B')", "0"},   // default: case matters
      {"STRPOS('abc', 'B', 1)", "2"},
  });
}

// The limit holds for a single function's result and for a concatenation whose two parts each stay
// at or below 700000 characters. A negative length counts as zero.
TEST_F(FunctionsTest, HugeLengthsAreBounded) {
  EXPECT_EQ(EVALUATE("LEN(ALL('x', 2000000000))"), std::to_string(kMaxTextLength));
  EXPECT_EQ(EVALUATE("LEN(ALL('x', 700000) & ALL('y', 700000))"), std::to_string(kMaxTextLength));
  EXPECT_EQ(EVALUATE("LEN(LEFT('x', -5))"), "0");
}

// GETINI reads plain file names in the current directory only.
class SettingsFunctionTest : public FunctionsTest {
 protected:
  // The old directory must be saved before the change so that TearDown can return to it. The
  // process id and test name keep parallel runs apart.
  void SetUp() override {
    FunctionsTest::SetUp();
    previous_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() /
                 ("expr_getini_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_ / "sub");
    std::filesystem::current_path(directory_);
    // Each stream is a temporary, destroyed at the end of its statement, so the file is flushed
    // and closed before a test reads it.
    std::ofstream("app.ini") << "[Main]\nColour = blue \n[Other]\nColour=red\n";
    std::ofstream("sub/deep.ini") << "[Main]\nColour=green\n";
  }
  // Leaves the directory before deleting it; otherwise later tests would run in a directory that
  // no longer exists.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    FunctionsTest::TearDown();
  }
  std::filesystem::path previous_, directory_;
};

// Section and entry names ignore case, and blanks around the value are dropped. A file name with a
// directory part yields the default although both files exist, and so does a missing file name.
TEST_F(SettingsFunctionTest, ReadsEntriesOfPlainFileNames) {
  ExpectEvaluations({
      {"GETINI('main', 'COLOUR', 'none', 'app.ini')", "blue"},
      {"GETINI('Other  ', 'Colour', '', 'APP.INI  ') & '|'", "|"},   // names are case-sensitive files
      {"GETINI('Other', 'Colour', '', 'app.ini')", "red"},
      {"GETINI('Main', 'Size', 'none', 'app.ini')", "none"},
      {"GETINI('Main', 'Size', '', 'app.ini') & '|'", "|"},
      {"GETINI('Main') & '|'", "|"},
      {"GETINI('Main', 'Colour', 'none', 'sub/deep.ini')", "none"},
      {"GETINI('Main', 'Colour', 'none', '../app.ini')", "none"},
      {"GETINI('Main', 'Colour', 'none')", "none"},
  });
}

TEST_F(SettingsFunctionTest, PathsAreFull) {
  // Read back from the system because the temporary path may contain symbolic links, which the
  // current directory shows resolved.
  const std::string here = std::filesystem::current_path().string();
  ExpectEvaluations({
      {"PATH()", here.c_str()},
      {"LONGPATH()", here.c_str()},
  });
  EXPECT_EQ(EVALUATE("SHORTPATH('sub')"), here + "/sub");
  EXPECT_EQ(EVALUATE("LONGPATH('sub\\x.txt')"), here + "/sub/x.txt");
}

}  // namespace
}  // namespace norvane::views::test
