// Date and time pictures: their layouts, formatting and deformatting.

#include <array>
#include <optional>
#include <vector>

#include "text/dates.h"
#include "text/locale.h"
#include "text/picture_internal.h"

namespace norvane::views::detail {
namespace {

// Layouts of date pictures 1 to 16 and time pictures 1 to 6 (notation of locale.h).
constexpr std::array<const char*, 16> kDateLayouts = {
    "Mm/dd/yy",    "Mm/dd/yyyy", "UUU' Dd',yyyy", "NNNNNNNNNNNN' Dd',' yyyy",
    "Dd/mm/yy",    "Dd/mm/yyyy", "Dd UUU yy",     "Dd UUU yyyy",
    "yy/mm/dd",    "yyyy/mm/dd", "yymmdd",        "yyyymmdd",
    "mm/yy",       "mm/yyyy",    "yy/mm",         "yyyy/mm",
};
constexpr std::array<const char*, 6> kTimeLayouts = {
    "Hh:ii", "hhii", "Hh:iiXX", "Hh:ii:ss", "hhiiss", "Hh:ii:ssXX",
};

// The roles whose fill a picture may override; month names and AM/PM markers keep the character of
// their layout.
bool IsCalendarDigit(PositionRole role) {
  switch (role) {
    case PositionRole::kMonthDigit: case PositionRole::kDayDigit: case PositionRole::kYearDigit:
    case PositionRole::kHourDigit: case PositionRole::kMinuteDigit: case PositionRole::kSecondDigit:
      return true;
    default:
      return false;
  }
}

// Maps one layout letter to the position it produces, whose first member is the fill shown in
// place of a leading zero.
struct LayoutCode {
  char code;
  PicturePosition position;
};

// For months, days and hours the case of the letter picks the fill: lower case keeps leading
// zeros, a capital blanks them. U and N share a role, and FormatDate tells them apart by the
// stored fill.
constexpr LayoutCode kLayoutCodes[] = {
    {'m', {'0', PositionRole::kMonthDigit}},  {'M', {' ', PositionRole::kMonthDigit}},
    {'d', {'0', PositionRole::kDayDigit}},    {'D', {' ', PositionRole::kDayDigit}},
    {'y', {'0', PositionRole::kYearDigit}},   {'U', {'U', PositionRole::kMonthName}},
    {'N', {'N', PositionRole::kMonthName}},   {'h', {'0', PositionRole::kHourDigit}},
    {'H', {' ', PositionRole::kHourDigit}},   {'i', {'0', PositionRole::kMinuteDigit}},
    {'s', {'0', PositionRole::kSecondDigit}}, {'X', {' ', PositionRole::kAmPm}},
};

// Nothing for a character that is not a layout letter; AppendLayoutPositions then treats it as a
// separator.
std::optional<PicturePosition> LayoutPosition(char code) {
  for (const LayoutCode& entry : kLayoutCodes)
    if (entry.code == code) return entry.position;
  return std::nullopt;
}

// A run of positions with the same role.
struct Run {
  // `first` indexes picture.positions, which is how a run gets at its fill characters.
  std::size_t first, length;
  PositionRole role;
};

// Adjacent positions merge when their roles match, so "Mm/dd/yyyy" gives runs of 2, 1, 2, 1 and 4,
// and "yymmdd" splits where the role changes. Separators and literals are kept out of merging
// because Render and the deformatters handle just one character for such a run.
std::vector<Run> Runs(const Picture& picture) {
  std::vector<Run> runs;
  const auto& positions = picture.positions;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (!runs.empty() && runs.back().role == positions[i].role &&
        positions[i].role != PositionRole::kSeparator && positions[i].role != PositionRole::kLiteral) {
      ++runs.back().length;
    } else {
      runs.push_back({i, 1, positions[i].role});
    }
  }
  return runs;
}

// The digits of `value` in a run: zero-padded from the right, leading zeros
// shown as the positions' fill, the last digit always shown.
std::string RunDigits(const Picture& picture, const Run& run, int value) {
  std::string digits(run.length, '0');
  // Digits that do not fit are dropped from the left: 2024 in two positions would leave 24.
  for (std::size_t i = run.length; i-- > 0 && value > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  // The bound i + 1 spares the last digit, so 3 in "Mm" becomes " 3" and 0 in "Hh" becomes " 0".
  for (std::size_t i = 0; i + 1 < run.length && digits[i] == '0'; ++i)
    digits[i] = picture.positions[run.first + i].fill;
  return digits;
}

// Time pictures 7 and 8 take their layout from the system settings, so their markers come from
// there too.
bool UsesSystemAmPm(const Picture& picture) { return picture.picture_number >= 7; }

// Exactly two characters: a shorter text is padded with blanks, a longer one is cut.
std::string Marker(const std::string& text) { return (text + "  ").substr(0, 2); }

bool HasRole(const Picture& picture, PositionRole role) {
  for (const PicturePosition& position : picture.positions)
    if (position.role == role) return true;
  return false;
}

// Writes every run through `field`, which gives the text of a digit, name or
// marker run; separators and literals show their character. The name run may
// be shorter than its positions; the unused width is blank at the end.
template <typename Field>
std::string Render(const Picture& picture, Field field) {
  std::string text;
  for (const Run& run : Runs(picture)) {
    const PositionRole role = run.role;
    if (role == PositionRole::kSeparator || role == PositionRole::kLiteral) {
      text += picture.positions[run.first].fill;
    } else {
      text += field(run);
    }
  }
  // Makes up for a short month name. With "May" for the month, picture 4 renders "May  5, 2024",
  // 12 characters, and 9 blanks fill it up to its 21 positions.
  text.resize(picture.positions.size(), ' ');
  return text;
}

// Reads typed text against the runs of a picture.
class TextReader {
 public:
  // Keeps a view, so the text has to outlive the reader.
  explicit TextReader(std::string_view text) : text_(text) {}
  // Gives '\0' at the end of the text, which matches no digit, blank or letter test, so the loops
  // below stop there without a bounds check of their own.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void SkipBlanks() {
    while (Peek() == ' ') ++pos_;
  }
  void SkipLetters() {
    while (Peek() != '\0' && IsLetter(static_cast<unsigned char>(Peek()))) ++pos_;
  }
  // Up to `length` positions of digits; leading blanks count as positions and
  // a non-digit ends the run early. Nothing when no digit was read.
  std::optional<int> Digits(std::size_t length, std::size_t* count = nullptr) {
    std::size_t used = 0, digits = 0;
    // Blanks use up positions, so " 5" fills a run of two and reads as 5 with a digit count of 1.
    while (used < length && Peek() == ' ') {
      ++pos_;
      ++used;
    }
    int value = 0;
    while (used < length && Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++used;
      ++digits;
    }
    // The count leaves out the blanks; DeformatDate uses it to tell a short year from a full one.
    if (count) *count = digits;
    if (digits == 0) return std::nullopt;
    return value;
  }
  // A separator or literal position takes the character written there, or
  // any character that is neither a digit nor a letter.
  void Separator(char expected) {
    const auto c = static_cast<unsigned char>(Peek());
    if (c == '\0') return;
    // An unexpected digit or letter is left for the next run, so separators may be omitted:
    // "010224" reads through "Mm/dd/yy" as 01, 02 and 24.
    if (c == static_cast<unsigned char>(expected) || (!IsDigit(c) && !IsLetter(c))) ++pos_;
  }
  std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The month whose abbreviation matches the first three letters at the reader.
int ReadMonthName(TextReader& reader) {
  reader.SkipBlanks();
  const std::string_view rest = reader.Rest();
  std::size_t letters = 0;
  while (letters < 3 && letters < rest.size() && IsLetter(static_cast<unsigned char>(rest[letters])))
    ++letters;
  if (letters == 0) return 0;
  const std::string_view word = rest.substr(0, letters);
  // Skips the whole word, not just the compared letters, so that a month written in full leaves
  // the reader at the character after it.
  reader.SkipLetters();
  for (int month = 1; month <= 12; ++month) {
    if (CollateCompare(word, MonthAbbreviation(month), CaseMode::kIgnoreCase) == 0) return month;
  }
  return 0;
}

}  // namespace

// Expects 1 to 18, which CompileCalendar checks beforehand; the array is indexed without a further
// test.
std::string DateLayout(int picture_number) {
  if (picture_number == 17) return SystemShortDateLayout();
  if (picture_number == 18) return SystemLongDateLayout();
  return kDateLayouts[picture_number - 1];
}

// Expects 1 to 8, checked by CompileCalendar in the same way.
std::string TimeLayout(int picture_number) {
  if (picture_number == 7) return SystemShortTimeLayout();
  if (picture_number == 8) return SystemLongTimeLayout();
  return kTimeLayouts[picture_number - 1];
}

// A '\0' for `fill` or `separator` means that the picture wrote none, and the layout's own
// characters stay.
void AppendLayoutPositions(Picture& picture, std::string_view layout, char fill, char separator) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // An apostrophe makes the next character a literal, which the picture's separator does not
    // replace. An apostrophe at the very end quotes nothing and becomes a separator.
    if (layout[i] == '\'' && i + 1 < layout.size()) {
      picture.positions.push_back({layout[++i], PositionRole::kLiteral});
    } else if (std::optional<PicturePosition> position = LayoutPosition(layout[i])) {
      if (fill != '\0' && IsCalendarDigit(position->role)) position->fill = fill;
      picture.positions.push_back(*position);
    } else {
      picture.positions.push_back(
          {separator != '\0' ? separator : layout[i], PositionRole::kSeparator});
    }
  }
}

std::string FormatDate(const Picture& picture, std::string_view value) {
  const long long date = LeadingInteger(value);
  if (picture.blank_when_zero && date == 0) return std::string(picture.positions.size(), ' ');
  const DateParts parts =
      date >= kFirstDate && date <= kLastDate ? PartsFromDate(static_cast<int>(date)) : DateParts{};
  // Year 0 marks a value that is no date. Its digit and name runs then come out blank, while
  // separators and literals still appear.
  const bool valid = parts.year != 0;
  return Render(picture, [&](const Run& run) -> std::string {
    if (!valid) return std::string(run.length, ' ');
    switch (run.role) {
      case PositionRole::kMonthDigit: return RunDigits(picture, run, parts.month);
      case PositionRole::kDayDigit: return RunDigits(picture, run, parts.day);
      case PositionRole::kYearDigit:
        // Runs shorter than four positions get the year within its century: 2024 shows as 24 in
        // "yy".
        return RunDigits(picture, run, run.length < 4 ? parts.year % 100 : parts.year);
      case PositionRole::kMonthName: {
        // Short names are cut from the full month name, not taken from the abbreviations; a name
        // shorter than the run is returned as it is and Render pads the end.
        std::string name = MonthName(parts.month).substr(0, run.length);
        return picture.positions[run.first].fill == 'U' ? ToUpper(name) : name;
      }
      default: return std::string(run.length, ' ');
    }
  });
}

std::string FormatTime(const Picture& picture, std::string_view value) {
  const long long time = LeadingInteger(value);
  if (picture.blank_when_zero && time == 0) return std::string(picture.positions.size(), ' ');
  // A time value is a count of hundredths of a second plus one, so 1 is midnight and 0 means no
  // time.
  const std::optional<TimeParts> parts =
      time >= 1 && time <= kLastTime ? PartsFromTime(static_cast<int>(time)) : std::nullopt;
  // An AM/PM marker anywhere in the picture switches the hours to the twelve-hour clock.
  const bool twelve_hours = HasRole(picture, PositionRole::kAmPm);
  return Render(picture, [&](const Run& run) -> std::string {
    if (!parts) return std::string(run.length, ' ');
    switch (run.role) {
      case PositionRole::kHourDigit: {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hours = twelve_hours ? (parts->hours % 12 == 0 ? 12 : parts->hours % 12) : parts->hours;
        return RunDigits(picture, run, hours);
      }
      case PositionRole::kMinuteDigit: return RunDigits(picture, run, parts->minutes);
      case PositionRole::kSecondDigit: return RunDigits(picture, run, parts->seconds);
      case PositionRole::kAmPm: {
        const bool pm = parts->hours >= 12;
        const bool system = UsesSystemAmPm(picture);
        const std::string& text =
            pm ? (system ? SystemPmText() : PmText()) : (system ? SystemAmText() : AmText());
        return Marker(text).substr(0, run.length);
      }
      default: return std::string(run.length, ' ');
    }
  });
}

// Walks the runs in the picture's order, so the layout alone decides which number is the day and
// which the month. Parts that were not typed stay unset until the end.
std::string DeformatDate(const Picture& picture, std::string_view text) {
  TextReader reader(text);
  std::optional<int> month, day, year;
  std::size_t year_digits = 0;
  for (const Run& run : Runs(picture)) {
    switch (run.role) {
      case PositionRole::kMonthDigit: month = reader.Digits(run.length); break;
      case PositionRole::kDayDigit: day = reader.Digits(run.length); break;
      case PositionRole::kYearDigit: year = reader.Digits(run.length, &year_digits); break;
      case PositionRole::kMonthName:
        // An unrecognised name leaves the month unset instead of storing 0.
        if (const int named = ReadMonthName(reader); named != 0) month = named;
        break;
      default: reader.Separator(picture.positions[run.first].fill); break;
    }
  }
  if (!month && !day && !year) return "0";
  // Pictures without a day, such as "mm/yyyy", mean the first of the month.
  if (!HasRole(picture, PositionRole::kDayDigit) && month && year) day = 1;
  int full_year = year.value_or(0);
  // What counts is the number of digits typed, not the width of the run: "24" in a "yyyy" run is
  // widened to a full year, "0024" stays 24.
  if (year && year_digits <= 2) full_year = WidenYear(full_year, picture.century_window);
  return std::to_string(DateFromParts(month.value_or(0), day.value_or(0), full_year));
}

std::string DeformatTime(const Picture& picture, std::string_view text) {
  TextReader reader(text);
  std::optional<int> hours, minutes, seconds;
  bool am = false, pm = false;
  const bool system = UsesSystemAmPm(picture);
  const std::string& am_text = system ? SystemAmText() : AmText();
  const std::string& pm_text = system ? SystemPmText() : PmText();
  for (const Run& run : Runs(picture)) {
    switch (run.role) {
      case PositionRole::kHourDigit: hours = reader.Digits(run.length); break;
      case PositionRole::kMinuteDigit: minutes = reader.Digits(run.length); break;
      case PositionRole::kSecondDigit: seconds = reader.Digits(run.length); break;
      case PositionRole::kAmPm: {
        reader.SkipBlanks();
        const unsigned char c = ToUpper(static_cast<unsigned char>(reader.Peek()));
        // Only the first letter of the marker is compared, without regard to case, so "p" is
        // enough when the PM text is "PM". PM is tested first and AM only when that fails.
        pm = !pm_text.empty() && c == ToUpper(static_cast<unsigned char>(pm_text[0]));
        am = !pm && !am_text.empty() && c == ToUpper(static_cast<unsigned char>(am_text[0]));
        reader.SkipLetters();
        break;
      }
      default: reader.Separator(picture.positions[run.first].fill); break;
    }
  }
  if (!hours && !minutes && !seconds) return "0";
  int h = hours.value_or(0);
  const int m = minutes.value_or(0), s = seconds.value_or(0);
  // 12 PM stays 12, 12 AM becomes 0, and 1 PM becomes 13.
  if (pm && h != 12) h += 12;
  if (am && h == 12) h = 0;
  // Tested after the AM/PM shift, so "13" with PM becomes 25 and is refused with "-1", distinct
  // from the "0" of an entry without digits.
  if (h > 23 || m > 59 || s > 59) return "-1";
  // 1:30:00 gives 360000 + 180000 + 0 + 1 = 540001.
  return std::to_string(h * 360000 + m * 6000 + s * 100 + 1);
}

}  // namespace norvane::views::detail
