/*
 * Checks the conversions between calendar or clock parts, plain day and time numbers, and packed
 * field words. Day numbers start at 4 for 1 January 1801, so differences between them are day
 * counts. Times are hundredths since midnight plus one. The tests share one piece of state, the
 * reference year that decides the century of two-digit years, and the fixture sets it around each
 * of them.
 */
#include "text/dates.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvane::views {
namespace {

// Fixing the year at 2004 keeps the two-digit results independent of the day the tests run.
// TearDown sets it to 0 even when a test has changed it, as the widening test does.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetReferenceYear(2004); }
  void TearDown() override { SetReferenceYear(0); }
};

// The order is month, day, year, as DateFromParts takes them, while DateParts starts with the
// year. An expected -1 means the parts give no valid date.
struct DateCase {
  int month, day, year;
  int expected;
};

TEST_F(DatesTest, DateFromPartsFollowsTheCalendar) {
  const int feb_29_2000 = DateFromParts(2, 29, 2000);
  const DateCase cases[] = {
      {1, 1, 1801, 4},
      {12, 31, 9999, kLastDate},
      {12, 31, 1800, -1},
      {1, 1, 10000, -1},
      {0, 1, 2004, -1},
      {2, 29, 1900, DateFromParts(3, 1, 1900)},   // 1900 is no leap year: runs over
      {3, 1, 2000, feb_29_2000 + 1},              // 2000 is a leap year
      {14, 1, 2003, DateFromParts(2, 1, 2004)},   // months carry into years
      {25, 1, 2003, DateFromParts(1, 1, 2005)},
      {3, 0, 2004, DateFromParts(2, 29, 2004)},   // day 0 is the previous month's last
      {1, 32, 2004, DateFromParts(2, 1, 2004)},
      {1, 1, 4, DateFromParts(1, 1, 2004)},       // two-digit years widen with window 80
      {1, 1, 30, DateFromParts(1, 1, 1930)},
      {1, 0, 1801, -1},                           // day 3 is not a valid date
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(DateFromParts(c.month, c.day, c.year), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
  }
  EXPECT_EQ(DateFromParts(1, 1, 1802) - DateFromParts(1, 1, 1801), 365);
  EXPECT_EQ(DateFromParts(1, 1, 2001) - DateFromParts(1, 1, 2000), 366);
}

TEST_F(DatesTest, PartsFromDateInvertsEveryDay) {
  EXPECT_EQ(PartsFromDate(3), (DateParts{0, 0, 0}));
  EXPECT_EQ(PartsFromDate(kLastDate + 1), (DateParts{0, 0, 0}));
  EXPECT_EQ(PartsFromDate(4), (DateParts{1801, 1, 1}));
  EXPECT_EQ(PartsFromDate(kLastDate), (DateParts{9999, 12, 31}));
  EXPECT_EQ(PartsFromDate(DateFromParts(2, 29, 2000)), (DateParts{2000, 2, 29}));
  // Every day of a few centuries, including 1900, 2000 and 2100, round-trips.
  int expected = DateFromParts(1, 1, 1895);
  for (int year = 1895; year <= 2105; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const DateParts parts = PartsFromDate(expected);
        // The month lengths are not listed here: once the running number passes into the next
        // month, the day loop stops and the next month starts from that same number. In 1900 this
        // happens at day 29 of February, in 2000 at day 30.
        if (parts.month != month) break;
        ASSERT_EQ(parts, (DateParts{year, month, day}));
        ASSERT_EQ(DateFromParts(month, day, year), expected);
        ++expected;
      }
    }
  }
}

TEST_F(DatesTest, TimesAndTheirParts) {
  // Zero parts give 0, although PartsFromTime below reads 1 as midnight and rejects 0. One
  // hundredth later the count is 2.
  EXPECT_EQ(TimeFromParts(0, 0, 0, 0), 0);
  EXPECT_EQ(TimeFromParts(0, 0, 0, 1), 2);
  EXPECT_EQ(TimeFromParts(23, 59, 59, 99), kLastTime);
  EXPECT_EQ(TimeFromParts(24, 0, 0, 0), -1);
  EXPECT_EQ(TimeFromParts(1, 60, 0, 0), -1);
  EXPECT_EQ(TimeFromParts(1, 0, 60, 0), -1);
  EXPECT_EQ(TimeFromParts(1, 0, 0, 100), -1);
  EXPECT_EQ(PartsFromTime(1), (TimeParts{0, 0, 0, 0}));
  EXPECT_EQ(PartsFromTime(TimeFromParts(13, 5, 7, 42)), (TimeParts{13, 5, 7, 42}));
  EXPECT_EQ(PartsFromTime(kLastTime), (TimeParts{23, 59, 59, 99}));
  EXPECT_FALSE(PartsFromTime(kLastTime + 1));
  EXPECT_FALSE(PartsFromTime(0));
}

TEST_F(DatesTest, WidenYearUsesTheWindowFromTheReferenceYear) {
  // With window 80 the hundred years start 80 before 2004 and run from 1924 to 2023, so 23 and 24
  // land a century apart. Window 0 runs from 2004 to 2103. A year such as 150 has more than two
  // digits and is kept.
  EXPECT_EQ(WidenYear(5, 80), 2005);
  EXPECT_EQ(WidenYear(23, 80), 2023);
  EXPECT_EQ(WidenYear(24, 80), 1924);
  EXPECT_EQ(WidenYear(30, 80), 1930);
  EXPECT_EQ(WidenYear(99, 0), 2099);
  EXPECT_EQ(WidenYear(3, 0), 2103);
  EXPECT_EQ(WidenYear(150, 80), 150);
  SetReferenceYear(2050);
  EXPECT_EQ(WidenYear(30, 80), 2030);
}

TEST_F(DatesTest, WidenYearWithAnExtremeWindowStaysInRange) {
  // The window is narrowed to one whose first year fits an int with 199 to spare.
  struct Case {
    int year;
    int window;
    int widened;
  };
  // For the lowest window the first year is the int maximum less 199, 2147483448, and the next
  // year ending in 05 is 2147483505. The highest window needs no narrowing: it starts at 2004 -
  // 2147483647, which is -2147481643.
  for (const Case& c : std::initializer_list<Case>{
           {5, std::numeric_limits<int>::min(), 2147483505},
           {99, std::numeric_limits<int>::min(), 2147483499},
           {5, std::numeric_limits<int>::min() + 1, 2147483505},
           {5, std::numeric_limits<int>::max(), -2147481595},
           {0, std::numeric_limits<int>::max(), -2147481600},
       }) {
    EXPECT_EQ(WidenYear(c.year, c.window), c.widened) << c.year << " in window " << c.window;
  }
}

TEST_F(DatesTest, PackedFieldForms) {
  const int date = DateFromParts(5, 17, 2004);
  EXPECT_EQ(PackDate(date), 2004u << 16 | 5u << 8 | 17u);
  EXPECT_EQ(UnpackDate(PackDate(date)), date);
  // Day numbers below the first date pack to 0, and 0 unpacks to 0. A nonzero word outside the
  // calendar gives -1, or the nearer of 0 and kLastDate when clamped.
  EXPECT_EQ(PackDate(2), 0u);
  EXPECT_EQ(UnpackDate(0), 0);
  EXPECT_EQ(UnpackDate(1700u << 16 | 1u << 8 | 1u), -1);
  EXPECT_EQ(UnpackDateClamped(1700u << 16 | 1u << 8 | 1u), 0);
  EXPECT_EQ(UnpackDateClamped(0xFFFFFFFFu), kLastDate);

  const int time = TimeFromParts(13, 5, 7, 42);
  EXPECT_EQ(PackTime(time), 13u << 24 | 5u << 16 | 7u << 8 | 42u);
  EXPECT_EQ(UnpackTime(PackTime(time)), time);
  EXPECT_EQ(PackTime(kLastTime + 1), 0u);
}

TEST_F(DatesTest, TodayAndClockAreValid) {
  // The values depend on when the test runs, so only their ranges can be checked.
  EXPECT_GE(Today(), kFirstDate);
  EXPECT_LE(Today(), kLastDate);
  EXPECT_GE(Clock(), 1);
  EXPECT_LE(Clock(), kLastTime);
}

}  // namespace
}  // namespace norvane::views
