#pragma once
// Standard dates (day count, day 4 = 1 January 1801) and standard times
// (hundredths of a second since midnight plus one), their calendar parts, the
// widening of two-digit years and the packed DATE and TIME field forms.
// Not safe to call from two threads at once (see dates.cpp).

#include <cstdint>
#include <optional>

namespace norvane::views {

inline constexpr int kFirstDate = 4;          // 1 January 1801
inline constexpr int kLastDate = 2994626;     // 31 December 9999
inline constexpr int kLastTime = 8640000;     // 23:59:59.99
inline constexpr int kDefaultCenturyWindow = 80;

struct DateParts {
  int year = 0, month = 0, day = 0;
  bool operator==(const DateParts&) const = default;
};
struct TimeParts {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  bool operator==(const TimeParts&) const = default;
};

// -1 when invalid. Years below 100 are widened with window 80; months above
// 12 carry into the following years; day 0 and days past the month's end run
// into the neighbouring months.
int DateFromParts(int month, int day, int year);
// All parts 0 outside kFirstDate..kLastDate.
DateParts PartsFromDate(int date);
// 0 when all parts are 0, -1 when a part is out of range.
int TimeFromParts(int hours, int minutes, int seconds, int hundredths);
// Nothing outside 1..kLastTime.
std::optional<TimeParts> PartsFromTime(int time);

// The four-digit year with the last two digits of `year` in the 100 years
// from C - window to C - window + 99, C being the current year. Years of 100
// and more are returned unchanged. A window so wide that those years would
// not fit an int is narrowed to one whose years do.
int WidenYear(int year, int window);
// Fixes the current year used by WidenYear (tests); 0 goes back to the clock.
void SetReferenceYear(int year);

// Packed DATE: day bits 0-7, month bits 8-15, year bits 16-31.
std::uint32_t PackDate(int date);
int UnpackDate(std::uint32_t packed);
// The compiled-code DATE of a packed date: values above 9999/255/255 are
// clamped to 31 December 9999, and an invalid date gives 0.
int UnpackDateClamped(std::uint32_t packed);
// Packed TIME: hundredths bits 0-7, seconds 8-15, minutes 16-23, hours 24-31.
std::uint32_t PackTime(int time);
int UnpackTime(std::uint32_t packed);

// Today's standard date and the current standard time from the local clock.
int Today();
int Clock();

}  // namespace norvane::views
