/*
 * Converts between calendar parts, day and time numbers, and packed 32-bit fields. DateFromParts
 * and PartsFromDate hold the date arithmetic, TimeFromParts and PartsFromTime the time arithmetic,
 * and the pack and unpack functions go through them. DateFromParts calls WidenYear for two-digit
 * years, which depends on the reference year kept in this file. That year is read from the clock
 * once and then stays, even if the calendar year changes while the program runs.
 */
#include "text/dates.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/clock.h"

namespace norvane::views {
namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kHundredthsPerHour = 360000;
constexpr int kHundredthsPerMinute = 6000;

// The current year of the century window, read from the clock on first use.
int reference_year = 0;

bool IsLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years from year 1 to `year`.
std::int64_t LeapCount(std::int64_t year) { return year / 4 + year / 400 - year / 100; }

// `month` must be 1-12, as it indexes the table unchecked.
int MonthLength(int month, std::int64_t year) {
  return month == 2 && IsLeapYear(year) ? 29 : kMonthLength[month - 1];
}

int CurrentYear() {
  if (reference_year == 0) reference_year = platform::LocalNow().year;
  return reference_year;
}

}  // namespace

int DateFromParts(int month, int day, int year) {
  // Widening comes before the month carry, so the carry is added to a four-digit year.
  std::int64_t y = year < 100 && year >= 0 ? WidenYear(year, kDefaultCenturyWindow) : year;
  std::int64_t m = month;
  // Month 14 of 2023 adds 13 / 12 = 1 year and becomes 13 % 12 + 1 = 2, February 2024.
  if (m > 12) {
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
  }
  if (m < 1 || y < 1801 || y > 9999) return -1;
  // Day number of the month's first day. For January 1801 it is 0 + 657365 + 0 - 657362 + 1 = 4,
  // which is kFirstDate.
  std::int64_t first = kDaysBeforeMonth[m - 1] + 365 * y + LeapCount(y) - LeapCount(1800) - 657362 + 1;
  // LeapCount(y) already includes this year's leap day, which January and February have not
  // reached.
  if (m <= 2 && IsLeapYear(y)) --first;
  const std::int64_t date = first + static_cast<std::int64_t>(day) - 1;
  if (date < kFirstDate || date > kLastDate) return -1;
  return static_cast<int>(date);
}

DateParts PartsFromDate(int date) {
  if (date < kFirstDate || date > kLastDate) return {};
  // Undoes the offset, so that n is 365 * year + LeapCount(year - 1) on 1 January of a year.
  const std::int64_t n = date + 365 * 1801 + LeapCount(1800) - 4;
  // Leap days can only make this guess too late, so stepping back is enough. Day 4 gives n =
  // 657801 and the guess 1802, then 1801.
  std::int64_t year = n / 365;
  while (365 * year + LeapCount(year - 1) > n) --year;
  int day_of_year = static_cast<int>(n - (365 * year + LeapCount(year - 1)) + 1);
  int month = 1;
  while (day_of_year > MonthLength(month, year)) {
    day_of_year -= MonthLength(month, year);
    ++month;
  }
  return {static_cast<int>(year), month, day_of_year};
}

int TimeFromParts(int hours, int minutes, int seconds, int hundredths) {
  // All zeros mean no time, so midnight's number 1 is not produced here.
  if (hours == 0 && minutes == 0 && seconds == 0 && hundredths == 0) return 0;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0 || hundredths > 99)
    return -1;
  return hours * kHundredthsPerHour + minutes * kHundredthsPerMinute + seconds * 100 +
         hundredths + 1;
}

std::optional<TimeParts> PartsFromTime(int time) {
  if (time < 1 || time > kLastTime) return std::nullopt;
  // Removes the one added by TimeFromParts: 360001 becomes 360000, exactly one hour.
  const int u = time - 1;
  return TimeParts{u / kHundredthsPerHour, u % kHundredthsPerHour / kHundredthsPerMinute,
                   u % kHundredthsPerMinute / 100, u % 100};
}

int WidenYear(int year, int window) {
  if (year >= 100 || year < 0) return year;
  // The window's first year, kept where every year of its 100 fits an int.
  constexpr std::int64_t kFurthest = std::numeric_limits<int>::max() - 199;
  // With current year 2024 and window 80 the first year is 1944, so 44 gives 1944 and 43 gives
  // 2043.
  const std::int64_t first = std::clamp<std::int64_t>(std::int64_t{CurrentYear()} - window, -kFurthest, kFurthest);
  // Rounds down to a century for negative years too: -30 gives -100, not 0.
  const std::int64_t first_century = first - ((first % 100) + 100) % 100;
  std::int64_t widened = first_century + year;
  if (widened < first) widened += 100;
  return static_cast<int>(widened);
}

void SetReferenceYear(int year) { reference_year = year; }

// A date out of range has all parts 0 and so packs to 0, the empty field.
std::uint32_t PackDate(int date) {
  const DateParts parts = PartsFromDate(date);
  return static_cast<std::uint32_t>(parts.day) | static_cast<std::uint32_t>(parts.month) << 8 |
         static_cast<std::uint32_t>(parts.year) << 16;
}

int UnpackDate(std::uint32_t packed) {
  // An empty field (all bytes zero) holds no date.
  if (packed == 0) return 0;
  return DateFromParts(static_cast<int>(packed >> 8 & 0xFF), static_cast<int>(packed & 0xFF),
                       static_cast<int>(packed >> 16));
}

int UnpackDateClamped(std::uint32_t packed) {
  constexpr std::uint32_t kLastPacked = 9999u << 16 | 255u << 8 | 255u;
  if (packed > kLastPacked) return kLastDate;
  // A value under the limit can still be invalid: month 13 of 9999 carries into year 10000, giving
  // -1 and then 0.
  const int date = UnpackDate(packed);
  return date < 0 ? 0 : date;
}

// No time and midnight both pack to 0, which UnpackTime reads as 0.
std::uint32_t PackTime(int time) {
  const TimeParts parts = PartsFromTime(time).value_or(TimeParts{});
  return static_cast<std::uint32_t>(parts.hundredths) |
         static_cast<std::uint32_t>(parts.seconds) << 8 |
         static_cast<std::uint32_t>(parts.minutes) << 16 |
         static_cast<std::uint32_t>(parts.hours) << 24;
}

int UnpackTime(std::uint32_t packed) {
  return TimeFromParts(static_cast<int>(packed >> 24), static_cast<int>(packed >> 16 & 0xFF),
                       static_cast<int>(packed >> 8 & 0xFF), static_cast<int>(packed & 0xFF));
}

int Today() {
  const platform::LocalDateTime now = platform::LocalNow();
  return DateFromParts(now.month, now.day, now.year);
}

int Clock() {
  const platform::LocalDateTime now = platform::LocalNow();
  // Midnight itself is 1, so the formula is used rather than TimeFromParts.
  return now.hours * kHundredthsPerHour + now.minutes * kHundredthsPerMinute +
         now.seconds * 100 + now.milliseconds / 10 + 1;
}

}  // namespace norvane::views
