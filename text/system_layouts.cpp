// The system's international settings and the layouts of the system date and
// time pictures built from them.

#include <string>
#include <string_view>

#include "platform/intl.h"
#include "text/locale.h"
#include "text/locale_tables.h"

namespace norvane::views {
namespace detail {
namespace {

// Each letter the builders below emit as a field must be listed here, or a separator equal to it
// would be taken for a field. The quote is listed because it is the escape itself.
constexpr std::string_view kLayoutCodes = "mMdDyUNhHisX'";

// The fallback replaces only a missing setting; one that is present but empty stays empty.
std::string Setting(SettingLookup setting, std::string_view key, std::string_view fallback) {
  std::optional<std::string> value = setting(key);
  return value ? *value : std::string(fallback);
}

// Missing, empty, non-numeric and out-of-range values give the fallback. std::stoi stops at the
// first non-digit after a number, so "1x" counts as 1.
int NumericSetting(SettingLookup setting, std::string_view key, int fallback) {
  std::optional<std::string> value = setting(key);
  if (!value || value->empty()) return fallback;
  try {
    return std::stoi(*value);
  } catch (...) {
    return fallback;
  }
}

// A character that stands for itself in a layout: escaped when it is a layout code.
std::string LayoutCharacter(char c, bool literal) {
  if (literal || kLayoutCodes.find(c) != std::string_view::npos) return std::string{'\'', c};
  return std::string(1, c);
}

// Returns 0 when `from` is at the end, so callers may pass an empty text.
std::size_t RunLength(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] == text[from]) ++end;
  return end - from;
}

std::string DayField(bool zero_filled) { return zero_filled ? "dd" : "Dd"; }
std::string MonthField(bool zero_filled) { return zero_filled ? "mm" : "Mm"; }
std::string YearField(std::size_t letters) { return letters >= 3 ? "yyyy" : "yy"; }

}  // namespace

// "MM/dd/yy": order from the first letter, separator after the last M.
std::string ShortDateLayout(std::string_view format) {
  // Only one character after the last M is used, and it serves both gaps. "d.M.yyyy" gives
  // "Dd.Mm.yyyy"; a format that ends in M falls back to '/'.
  const std::size_t last_month = format.rfind('M');
  const char separator = last_month != std::string_view::npos && last_month + 1 < format.size()
                             ? format[last_month + 1]
                             : '/';
  const std::string sep = LayoutCharacter(separator, false);
  const std::string day = DayField(format.find("dd") != std::string_view::npos);
  const std::string month = MonthField(format.find("MM") != std::string_view::npos);
  const std::size_t first_year = format.find('y');
  // A format without a year counts as a run of 0 and still gets "yy".
  const std::string year =
      YearField(first_year == std::string_view::npos ? 0 : RunLength(format, first_year));
  const char first = format.empty() ? 'M' : format[0];
  // Only the first character decides the order: "yyyy-MM-dd" gives "yyyy-mm-dd", and a start other
  // than d or y, or an empty format, puts the month first.
  if (first == 'd') return day + sep + month + sep + year;
  if (first == 'y') return year + sep + month + sep + day;
  return month + sep + day + sep + year;
}

// "ddd', 'MMMM' 'dd', 'yyyy": a leading weekday is skipped, each element
// appears once in the order of its first appearance, the text between the
// elements becomes separators and quoted text is literal.
std::string LongDateLayout(std::string_view format) {
  std::size_t pos = 0;
  // A leading run of one or two d's is the day number and is left for the loop. The length test
  // comes first so that format[0] is not read from an empty format.
  if (RunLength(format, 0) >= 3 && format[0] == 'd') pos = RunLength(format, 0);
  // `pending` holds the text since the last element until the next one decides its fate. The
  // default format becomes "NNNNNNNNN' dd',' yyyy", with every quoted character escaped singly.
  std::string layout, pending;
  bool seen_day = false, seen_month = false, seen_year = false;
  while (pos < format.size()) {
    const char c = format[pos];
    if (c == '\'') {
      const std::size_t close = format.find('\'', pos + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      for (std::size_t i = pos + 1; i < end; ++i) pending += LayoutCharacter(format[i], true);
      // Two quotes in a row enclose nothing and stand for one quote character.
      if (close == pos + 1) pending += LayoutCharacter('\'', true);
      // An unclosed quote runs to the end of the format; pos then lies past the end and the loop
      // stops.
      pos = end + 1;
      continue;
    }
    const std::size_t run = RunLength(format, pos);
    std::string element;
    if (c == 'd' && run <= 2 && !seen_day) {
      element = DayField(run == 2);
      seen_day = true;
    } else if (c == 'M' && !seen_month) {
      // Runs of 1, 2, 3 and 4 or more M's give "Mm", "mm", "NNN" and nine N's.
      element = run <= 2 ? MonthField(run == 2) : std::string(run == 3 ? 3 : 9, 'N');
      seen_month = true;
    } else if (c == 'y' && !seen_year) {
      element = YearField(run);
      seen_year = true;
    } else if (c != 'd' && c != 'M' && c != 'y') {
      pending += LayoutCharacter(c, false);
      pos += 1;
      continue;
    }
    if (!element.empty()) {
      // Text before the first element is dropped, so the comma after a skipped weekday does not
      // open the layout.
      if (!layout.empty()) layout += pending;
      layout += element;
    }
    // Cleared even when the element was a repeat or a later weekday, which thus vanishes together
    // with the text before it: "dd dddd MM" gives "dd mm".
    pending.clear();
    pos += run;
  }
  // Text after the last element is still in `pending` and is left out.
  return layout;
}

// With no settings present the result is the 12-hour "hh:ii' XX", or "hh:ii:ss' XX" with seconds.
// Only the first character of the separator setting is used, and an empty one counts as ':'.
std::string TimeLayout(SettingLookup setting, bool with_seconds) {
  const bool twenty_four_hours = NumericSetting(setting, "iTime", 0) == 1;
  const bool leading_zero = NumericSetting(setting, "iTLzero", 1) == 1;
  const std::string time_separator = Setting(setting, "sTime", ":");
  const std::string sep = LayoutCharacter(time_separator.empty() ? ':' : time_separator[0], false);
  std::string layout = std::string(leading_zero ? "hh" : "Hh") + sep + "ii";
  if (with_seconds) layout += sep + "ss";
  // The quote escapes the space, as in the literal text of long dates.
  if (!twenty_four_hours) layout += "' XX";
  return layout;
}

void BuildSystemSettings(LocaleTables& tables, SettingLookup setting) {
  // At most two bytes of each text are kept; an empty setting gives an empty text.
  tables.system_am_text = Setting(setting, "s1159", "AM").substr(0, 2);
  tables.system_pm_text = Setting(setting, "s2359", "PM").substr(0, 2);
  tables.short_date_layout = ShortDateLayout(Setting(setting, "sShortDate", "MM/dd/yy"));
  tables.long_date_layout =
      LongDateLayout(Setting(setting, "sLongDate", "ddd', 'MMMM' 'dd', 'yyyy"));
  tables.short_time_layout = TimeLayout(setting, false);
  tables.long_time_layout = TimeLayout(setting, true);
}

}  // namespace detail

// Overwrites the six system entries of the shared tables, so a further call picks up changed
// settings.
void ApplySystemSettings() { detail::BuildSystemSettings(detail::Tables(), platform::IntlSetting); }

}  // namespace norvane::views
