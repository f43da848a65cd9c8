#pragma once
// Display pictures (@N10.2, @S30, @D6, @T1, @P###-##P, @K...K): compiled once
// into a list of positions, then used to format values for display and to
// turn typed text back into values.

#include <string>
#include <string_view>
#include <vector>

namespace norvane::views {

enum class PictureKind { kEmpty, kNumeric, kScientific, kDate, kTime, kPattern, kString, kKeyIn };

enum class PositionRole {
  kDigitZeroFill, kDigitBlankFill, kGrouping, kDecimal, kSign,
  kCurrency, kMonthDigit, kDayDigit, kYearDigit, kMonthName, kHourDigit,
  kMinuteDigit, kSecondDigit, kSeparator, kAmPm, kExponentSign,
  kKeyAny, kKeyLetter, kKeyUpper, kKeyLower, kLiteral,
};

// The character of a position: the fill of a digit ('0', ' ' or '*'), the
// printed grouping, decimal, separator, currency or literal character, the
// sign character ('-', '(' or ')'), and for month-name letters 'U'
// (upper-cased) or 'N' (as stored).
struct PicturePosition {
  char fill;
  PositionRole role;
  bool operator==(const PicturePosition&) const = default;
};

struct Picture {
  PictureKind kind = PictureKind::kEmpty;
  bool blank_when_zero = false;
  std::vector<PicturePosition> positions;
  int string_length = 0;       // @S: the declared length
  int decimals = 0;            // @N, @E: digits after the decimal character
  bool floating = false;       // @N: leading sign and currency stand before the first digit
  std::string currency;        // @N: the currency text
  int picture_number = 0;      // @D 1-18, @T 1-8
  int century_window = 80;     // @D
};

// An invalid picture compiles to the empty picture; an empty text means @S255.
// The implied decimal (V) has no position: decimals > 0 without a kDecimal
// position.
Picture CompilePicture(std::string_view text);
// Number of positions; for @S the declared length.
int PictureWidth(const Picture& picture);
// The display text of `value` (a number, standard date or standard time as
// text for the numeric kinds), exactly PictureWidth characters.
std::string FormatValue(const Picture& picture, std::string_view value);
// The value of a display text: digits with sign and point for numbers, the
// standard date or time number for dates and times.
std::string DeformatText(const Picture& picture, std::string_view text);

}  // namespace norvane::views
