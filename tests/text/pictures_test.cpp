/*
 * Checks compiled pictures in both directions: a value formatted into display text, and typed text
 * turned back into a value. The helpers compile a picture and use it at once, and tables of cases
 * pair an input and a picture with the exact text expected, blanks included. Month names, AM/PM
 * texts and system pictures come from the shared locale, and dates with two-digit years depend on
 * the shared reference year, so the fixture sets both before each test and restores them
 * afterwards.
 */
#include "text/pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "text/dates.h"
#include "text/locale.h"

namespace norvane::views {
namespace {

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocale();
    // Two-digit years are read against this year: by default 23 becomes 2023 and 30 becomes 1930.
    // Another year here could move those expected dates.
    SetReferenceYear(2004);
  }
  void TearDown() override {
    SetReferenceYear(0);
    ResetLocale();
  }
};

// Values go in and come out as decimal text, dates and times included, which is why Date and Time
// return strings.
std::string Format(std::string_view value, std::string_view picture) {
  return FormatValue(CompilePicture(picture), value);
}

std::string Deformat(std::string_view text, std::string_view picture) {
  return DeformatText(CompilePicture(picture), text);
}

std::string Date(int month, int day, int year) {
  return std::to_string(DateFromParts(month, day, year));
}

std::string Time(int hours, int minutes, int seconds = 0) {
  return std::to_string(TimeFromParts(hours, minutes, seconds, 0));
}

struct FormatCase {
  std::string value, picture, expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases)
    EXPECT_EQ(Format(c.value, c.picture), c.expected) << c.picture << " of " << c.value;
}

TEST_F(PicturesTest, NumericPictures) {
  // A result too wide for its picture turns into '#' over the full width, and that is judged after
  // rounding: 999.995 becomes 1000.00, which needs more than six places. Rounding works on the
  // decimal digits: 9.995 gives 10.00 although the nearest double lies just below the half. A
  // picture without a sign drops the minus, so -5 shows as 5.00 with @N8.2. Text is read as far as
  // it makes a number, so "  42xyz" is 42 and "abc" is 0.
  ExpectFormats({
      {"1234.5", "@N10.2", "  1,234.50"},
      {"1234.5", "n10.2", "  1,234.50"},
      {"-5", "@N-8.2", "   -5.00"},
      {"-5", "@N8.2", "    5.00"},
      {"123456", "@N5", "#####"},
      {"12345", "@N5", "#####"},   // the grouping position takes a place
      {"1234", "@N5", "1,234"},
      {"0", "@N8.2B", "        "},
      {"0", "@N8.2", "    0.00"},
      {"0.5", "@N4.2", "0.50"},
      {"-1234.5", "@N(10.2)", "(1,234.50)"},
      {"1234.5", "@N(10.2)", " 1,234.50 "},
      {"-5", "@N(10.2)", "    (5.00)"},
      {"-5", "@N10.2-", "     5.00-"},
      {"1234.567", "@N$10.2", " $1,234.57"},
      {"-5", "@N$-10.2", "    $-5.00"},
      {"1234.5", "@N12.2~ EUR~", "1,234.50 EUR"},
      {"inf", "@N10.2", "##########"},  // no digits show an infinity or NaN
      {"-inf", "@N-10.2", "##########"},
      {"nan", "@N10.2B", "##########"},
      {"-nan", "@E10.2", "##########"},
      {"information", "@N10.2", "      0.00"},
      {"1234.5", "@N~US $~12.2", "US $1,234.50"},  // a floating currency keeps its blanks
      {"-5", "@N~EUR ~-12.2", "   EUR -5.00"},
      {"5", "@N~EUR ~-12.2", "    EUR 5.00"},
      {"5", "@N~EUR ~012.2", "EUR 00005.00"},
      {"123.5", "@N~Fr.~10.2", " Fr.123.50"},
      {"1234.5", "@N~Fr.~10.2", "##########"},
      {"1234.5", "@N010.2", "0001234.50"},
      {"-5", "@N-07.2", "-005.00"},
      {"12.5", "@N*10.2", "*****12.50"},
      {"1234.5", "@N*10`.2", "**1,234.50"},
      {"1234.5", "@N_10.2", "   1234.50"},
      {"1234.5", "@N10`2", "  1.234,50"},
      {"1234.5", "@N10.`2", "  1.234,50"},
      {"1234.5", "@N10_.2", "  1 234.50"},
      {"1234.5", "@N10v2", "   1,23450"},
      {"1234567", "@N10.", " 1.234.567"},  // a decimal mark without decimals groups
      {"2.345", "@N6.2", "  2.35"},
      {"9.995", "@N6.2", " 10.00"},
      {"999.995", "@N6.2", "######"},
      {"-0.004", "@N-6.2", "  0.00"},
      {"1e3", "@N6", " 1,000"},
      {"1.5E-1", "@N5.2", " 0.15"},
      {"abc", "@N5.1", "  0.0"},
      {"  42xyz", "@N4", "  42"},
  });
}

TEST_F(PicturesTest, InvalidPicturesFormatAsEmptyText) {
  // A bad picture raises no error; it compiles to kEmpty and formats any value as empty text. The
  // list covers numbers out of range (@N0, @N256, @D19, @T9), marks left unclosed (@N(10.2, @P##,
  // @K##) and characters left over at the end (@N10.2x).
  for (const char* picture : {"@N", "@N0", "@N256", "@N3.2-", "@N(10.2", "@N-10.2)",
                              "@N10.2x", "@X5", "@S0", "@S", "@E6", "@D0", "@D19", "@T9",
                              "@P", "@P##", "@K##", "@N$10.2$", "@D1>100"}) {
    const Picture compiled = CompilePicture(picture);
    EXPECT_EQ(compiled.kind, PictureKind::kEmpty) << picture;
    EXPECT_EQ(FormatValue(compiled, "12"), "") << picture;
  }
  EXPECT_EQ(CompilePicture(std::string(256, 'S')).kind, PictureKind::kEmpty);
}

TEST_F(PicturesTest, WidthsOfCompiledPictures) {
  EXPECT_EQ(PictureWidth(CompilePicture("@N10.2")), 10);
  EXPECT_EQ(PictureWidth(CompilePicture("@S30")), 30);
  EXPECT_EQ(PictureWidth(CompilePicture("")), 255);  // a missing picture is @S255
  EXPECT_EQ(PictureWidth(CompilePicture("@D4")), 21);
  EXPECT_EQ(PictureWidth(CompilePicture("@T6")), 10);
  EXPECT_EQ(PictureWidth(CompilePicture("@P###-##-####P")), 11);
  // The backslash makes the K after it a fixed character with one place; ## adds two and ^ one,
  // while the bar takes none: 1 + 2 + 1 = 4.
  EXPECT_EQ(PictureWidth(CompilePicture("@K\\K##|^K")), 4);
  EXPECT_EQ(PictureWidth(CompilePicture("@N10.2  ")), 10);  // trailing blanks ignored
}

TEST_F(PicturesTest, ScientificStringPatternAndKeyInPictures) {
  // Rounding can raise the exponent: 9.999 with one decimal becomes 10.0 and is shown as 1.0E+001.
  // Pattern pictures fill from the right, with zeros for # and a blank for a leading zero under
  // '<'. Key-in pictures fill from the left by position, so in the last case the fixed K takes the
  // place of A and B lands in the next one.
  ExpectFormats({
      {"1234.5", "@E12.2", "   1.23E+003"},
      {"-0.000123", "@E10.1", " -1.2E-004"},
      {"0", "@E10.2", " 0.00E+000"},
      {"9.999", "@E9.1", " 1.0E+001"},
      {"0", "@E9.1B", "         "},
      {"abc", "@S5", "abc  "},
      {"abcdef", "@S2", "ab"},
      {"123456789", "@P###-##-####P", "123-45-6789"},
      {"905", "@P<#:##P", " 9:05"},
      {"5", "@p(###)p", "(005)"},
      {"123-45", "@K###-##K", "123-45"},
      {"12", "@K###-##K", "12 -  "},
      {"AB", "@K\\K^^K", "KB "},
  });
}

struct DeformatCase {
  std::string text, picture, expected;
};

void ExpectDeformats(const std::vector<DeformatCase>& cases) {
  for (const DeformatCase& c : cases)
    EXPECT_EQ(Deformat(c.text, c.picture), c.expected) << c.picture << " of '" << c.text << "'";
}

TEST_F(PicturesTest, DeformatNumbers) {
  // Grouping marks and currency are dropped, and brackets or a trailing minus become a leading
  // one. With v2 the last two digits are decimals, so "5" reads as 0.05. A string picture keeps
  // only what can continue a number: in "x+1-2" the second sign is lost, leaving +12.
  ExpectDeformats({
      {"(1,234.50)", "@N(10.2)", "-1234.50"},
      {"  1,234.50", "@N10.2", "1234.50"},
      {"1234.5", "@N10.2", "1234.5"},
      {"     5.00-", "@N10.2-", "-5.00"},
      {"  1.234,50", "@N10`2", "1234.50"},
      {" $1,234.57", "@N$10.2", "1234.57"},
      {" Fr.123.50", "@N~Fr.~10.2", "123.50"},
      {"   1,23450", "@N10v2", "1234.50"},
      {"5", "@N10v2", "0.05"},
      {"  1 234.50", "@N10_.2", "1234.50"},
      {"", "@N10.2", ""},
      {"   1.23E+003", "@E12.2", "1.23e+003"},
      {" -1.2E-004", "@E10.1", "-1.2e-004"},
      {"123-45-6789", "@P###-##-####P", "123456789"},
      {" 9:05", "@P<#:##P", "0905"},
      {"abc-12.5e-3x.1", "@S20", "-12.5e-31"},
      {"x+1-2", "@S20", "+12"},
  });
}

TEST_F(PicturesTest, DatePictures) {
  const std::string jan5 = Date(1, 5, 2004);
  ExpectFormats({
      {jan5, "@D1", " 1/05/04"},
      {jan5, "@D01", "01/05/04"},
      {jan5, "@D6.", " 5.01.2004"},
      {jan5, "@D2", " 1/05/2004"},
      {jan5, "@D3", "JAN  5,2004"},
      {Date(5, 5, 2004), "@D4", "May  5, 2004         "},
      {Date(9, 30, 2004), "@D4", "September 30, 2004   "},
      {jan5, "@D5", " 5/01/04"},
      {jan5, "@D7", " 5 JAN 04"},
      {jan5, "@D7-", " 5-JAN-04"},
      {jan5, "@D8", " 5 JAN 2004"},
      {jan5, "@D9", "04/01/05"},
      {jan5, "@D10", "2004/01/05"},
      {jan5, "@D11", "040105"},
      {jan5, "@D12", "20040105"},
      {jan5, "@D13", "01/04"},
      {jan5, "@D14", "01/2004"},
      {jan5, "@D15", "04/01"},
      {jan5, "@D16", "2004/01"},
      {jan5, "@D_2", " 1/ 5/2004"},
      {jan5, "@D*6", "*5/*1/2004"},
      {jan5, "@D6_", " 5 01 2004"},
      {jan5, "@D6`", " 5,01,2004"},
      {jan5, "@D17", "01/05/04"},
      {jan5, "@D18", "January 05, 2004  "},
      {Date(12, 31, 1999), "@D1<50B", "12/31/99"},
      {"0", "@D1B", "        "},
      {"0", "@D1", "  /  /  "},
      {"3", "@D3", "      ,    "},
      {"99999999", "@D12", "        "},
  });
}

TEST_F(PicturesTest, DeformatDates) {
  // Reading is looser than formatting: separators, leading zeros and letter case may differ from
  // the picture. A missing day becomes 1. Empty text gives 0, no date, while an impossible one
  // such as month 0 gives -1. The range suffix decides the century: 30 is 2030 with <50 but 1930
  // with >10.
  ExpectDeformats({
      {"12/31/99", "@D2", Date(12, 31, 1999)},
      {"01/01/30", "@D2", Date(1, 1, 1930)},
      {"01/01/23", "@D2", Date(1, 1, 2023)},
      {"12/31/1899", "@D2", Date(12, 31, 1899)},
      {" 1/05/04", "@D1", Date(1, 5, 2004)},
      {"1/5/04", "@D1", Date(1, 5, 2004)},
      {"010504", "@D1", Date(1, 5, 2004)},
      {" 5.01.2004", "@D6.", Date(1, 5, 2004)},
      {"JAN  5,2004", "@D3", Date(1, 5, 2004)},
      {" 5 january 2004", "@D8", Date(1, 5, 2004)},
      {"May  5, 2004", "@D4", Date(5, 5, 2004)},
      {"01/2004", "@D14", Date(1, 1, 2004)},
      {"2004/02", "@D16", Date(2, 1, 2004)},
      {"12/31/30", "@D1<50", Date(12, 31, 2030)},
      {"12/31/30", "@D1>10", Date(12, 31, 1930)},
      {"12/31/10", "@D1>10", Date(12, 31, 2010)},
      {"12/31/30", "@D1>", Date(12, 31, 1930)},
      {"", "@D1", "0"},
      {"  /  /  ", "@D1", "0"},
      {"00/05/2004", "@D2", "-1"},
  });
}

TEST_F(PicturesTest, TimePictures) {
  ExpectFormats({
      {Time(13, 5), "@T1", "13:05"},
      {Time(9, 5), "@T1", " 9:05"},
      {Time(9, 5), "@T01", "09:05"},
      {Time(9, 5), "@T1.", " 9.05"},
      {Time(9, 5), "@T2", "0905"},
      {Time(13, 5), "@T3", " 1:05PM"},
      {Time(0, 30), "@T3", "12:30AM"},
      {Time(12, 0), "@T3", "12:00PM"},
      {Time(9, 5, 7), "@T4", " 9:05:07"},
      {Time(9, 5, 7), "@T5", "090507"},
      {Time(21, 5, 7), "@T6", " 9:05:07PM"},
      {Time(9, 5), "@T7", "09:05 AM"},
      {Time(21, 5, 7), "@T8", "09:05:07 PM"},
      {"0", "@T1B", "     "},
      {"0", "@T1", "  :  "},
  });
}

TEST_F(PicturesTest, DeformatTimes) {
  // Midnight reads as 1 because 0 means no time, which is what empty text gives. Hours or minutes
  // out of range give -1.
  ExpectDeformats({
      {" 1:05PM", "@T3", Time(13, 5)},
      {"1:05pm", "@T3", Time(13, 5)},
      {"12:30AM", "@T3", Time(0, 30)},
      {"12:00AM", "@T3", "1"},
      {"12:15PM", "@T3", Time(12, 15)},
      {"13:05", "@T1", Time(13, 5)},
      {"9:05:07", "@T4", Time(9, 5, 7)},
      {"090507", "@T5", Time(9, 5, 7)},
      {"09:05 PM", "@T7", Time(21, 5)},
      {"", "@T1", "0"},
      {"25:00", "@T1", "-1"},
      {"10:61", "@T1", "-1"},
  });
}

}  // namespace
}  // namespace norvane::views
