/*
 * Translates a locale's strftime formats into the application's settings. Parse first flattens a
 * format into pieces, replacing composites such as %T by their parts, so the later steps see
 * single conversions with literal text between them. Date settings are then respelled piece by
 * piece, while time settings are read from the hour conversion and its neighbours. A format that
 * cannot be expressed gives nullopt rather than a partial answer.
 */
#include "platform/intl_formats.h"

#include <algorithm>
#include <vector>

#include "platform/text_rules.h"

namespace norvane::platform {
namespace {

// One piece of a strftime format: a conversion ("%-d" is conversion 'd' with
// flag '-') or literal text.
struct Piece {
  // Tells which fields count: letter and flag for a conversion, text for a literal.
  bool conversion = false;
  char letter = 0;
  char flag = 0;
  std::string text;
};

using Pieces = std::vector<Piece>;

void AppendLiteral(Pieces& pieces, char c) {
  // Neighbouring characters share one piece, so Parse never yields two literals in a row;
  // TimeSetting relies on this to find the separator.
  if (pieces.empty() || pieces.back().conversion) pieces.push_back({});
  pieces.back().text.push_back(c);
}

// The full text of a conversion that stands for several others (%D, %T, ...),
// or nullptr.
const std::string* Expansion(const PosixTimeFormats& formats, char letter) {
  // Static because callers get pointers to them; the other results point into `formats`, which
  // must outlive the parse.
  static const std::string kD = "%m/%d/%y", kF = "%Y-%m-%d", kT = "%H:%M:%S", kR = "%H:%M",
                           kDefaultAmpm = "%I:%M:%S %p";
  switch (letter) {
    case 'D': return &kD;
    case 'F': return &kF;
    case 'T': return &kT;
    case 'R': return &kR;
    case 'r': return formats.time_ampm.empty() ? &kDefaultAmpm : &formats.time_ampm;
    case 'x': return &formats.date;
    case 'X': return &formats.time;
    default: return nullptr;
  }
}

// The depth limit stops a locale whose date format itself contains %x. Beyond it the composite
// stays as a plain conversion, which DateElement cannot spell, so the date setting is absent.
void Parse(const PosixTimeFormats& formats, std::string_view format, int depth, Pieces& pieces) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A lone '%' at the very end is kept as text.
    if (format[i] != '%' || i + 1 >= format.size()) {
      AppendLiteral(pieces, format[i]);
      continue;
    }
    Piece piece;
    piece.conversion = true;
    ++i;
    // At most one flag is taken: "%-d" gives flag '-', and "%02d" gives flag '0' with the 2
    // skipped as width.
    if (std::string_view("_-0^#").find(format[i]) != std::string_view::npos) piece.flag = format[i++];
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;  // width
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;   // alternative forms
    // The format ended inside a conversion, as in "%-"; the fragment is dropped.
    if (i >= format.size()) break;
    piece.letter = format[i];
    const std::string* expansion = Expansion(formats, piece.letter);
    if (piece.letter == '%') {
      AppendLiteral(pieces, '%');
    } else if (expansion && depth < 3) {
      Parse(formats, *expansion, depth + 1, pieces);
    } else {
      pieces.push_back(piece);
    }
  }
}

Pieces Parse(const PosixTimeFormats& formats, std::string_view format) {
  Pieces pieces;
  Parse(formats, format, 0, pieces);
  return pieces;
}

bool IsTimeConversion(const Piece& piece) {
  return piece.conversion &&
         std::string_view("HIklMSpPZzs").find(piece.letter) != std::string_view::npos;
}

// The application's spelling of a date conversion; empty when it has none.
std::string DateElement(const Piece& piece) {
  bool unpadded = piece.flag == '-';
  switch (piece.letter) {
    case 'd': return unpadded ? "d" : "dd";
    case 'e': return "d";
    case 'm': return unpadded ? "M" : "MM";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'b': case 'h': return "MMM";
    case 'B': return "MMMM";
    case 'a': return "ddd";
    case 'A': return "dddd";
    default: return {};
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A date format in the application's syntax. Literal text is quoted when it
// holds letters or quotes, or always when `quote_all` is set.
std::optional<std::string> DateFormat(const Pieces& pieces, bool quote_all) {
  std::string result;
  for (const Piece& piece : pieces) {
    if (piece.conversion) {
      std::string element = DateElement(piece);
      // One conversion without a counterpart, such as %j, rejects the whole format.
      if (element.empty()) return std::nullopt;
      result += element;
      continue;
    }
    // Bare letters would read as format elements: in "%d de %B" the "d" of " de " would look like
    // a day.
    bool needs_quotes = quote_all || std::any_of(piece.text.begin(), piece.text.end(), [](char c) {
                          return IsAsciiLetter(c) || c == '\'';
                        });
    result += needs_quotes ? Quoted(piece.text) : piece.text;
  }
  return result;
}

bool Has(const Pieces& pieces, std::string_view letters) {
  return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
    return piece.conversion && letters.find(piece.letter) != std::string_view::npos;
  });
}

// The date part of the date-and-time format: the time conversions and the
// literal text they leave dangling removed.
Pieces DatePart(const Pieces& pieces) {
  Pieces kept;
  for (const Piece& piece : pieces) {
    if (IsTimeConversion(piece)) continue;
    // Text survives only right after a kept conversion. "%a %d %b %Y %I:%M" keeps the space after
    // %Y but drops the colon, as the last kept piece is then text; the final step removes that
    // space, leaving "%a %d %b %Y".
    if (!piece.conversion && (kept.empty() || !kept.back().conversion)) continue;
    kept.push_back(piece);
  }
  if (!kept.empty() && !kept.back().conversion) kept.pop_back();
  return kept;
}

std::optional<std::string> LongDate(const PosixTimeFormats& formats) {
  Pieces date = DatePart(Parse(formats, formats.date_time));
  // Without a day, a month and a year it is no long date, and the setting counts as absent.
  if (!Has(date, "de") || !Has(date, "mbhB") || !Has(date, "yY")) return std::nullopt;
  return DateFormat(date, true);
}

// Index of the hour conversion in the time format; the size when it has none.
std::size_t HourIndex(const Pieces& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].conversion && std::string_view("HIkl").find(pieces[i].letter) != std::string_view::npos) {
      return i;
    }
  }
  return pieces.size();
}

std::optional<std::string> TimeSetting(const PosixTimeFormats& formats, std::string_view key) {
  Pieces time = Parse(formats, formats.time);
  std::size_t hour_index = HourIndex(time);
  if (hour_index == time.size()) return std::nullopt;
  const Piece& hour = time[hour_index];
  if (key == "iTime") return std::string(hour.letter == 'H' || hour.letter == 'k' ? "1" : "0");
  if (key == "iTLzero") {
    // %k and %l pad with a space, so they never have a leading zero; the flags '-' and '_' take it
    // away from %H and %I.
    bool padded = (hour.letter == 'H' || hour.letter == 'I') && hour.flag != '-' && hour.flag != '_';
    return std::string(padded ? "1" : "0");
  }
  // sTime: the one character between the hours and the minutes.
  bool has_separator = hour_index + 2 < time.size() && !time[hour_index + 1].conversion &&
                       time[hour_index + 1].text.size() == 1 && time[hour_index + 2].letter == 'M';
  // "%H:%M:%S" yields ":". "%H%M" has no text between the two, and "%H h %M" has three characters,
  // so both give nullopt.
  if (!has_separator) return std::nullopt;
  return time[hour_index + 1].text;
}

std::optional<std::string> NonEmpty(const std::string& text) {
  // A locale without such a marker reads as absent, not as an empty setting.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> IntlSettingFromFormats(const PosixTimeFormats& formats,
                                                  std::string_view key) {
  if (key == "iTime" || key == "iTLzero" || key == "sTime") return TimeSetting(formats, key);
  if (key == "s1159") return NonEmpty(formats.am);
  if (key == "s2359") return NonEmpty(formats.pm);
  if (key == "sShortDate") {
    Pieces date = Parse(formats, formats.date);
    // Caught here because DateFormat would turn no pieces into an empty string instead of nullopt.
    if (date.empty()) return std::nullopt;
    return DateFormat(date, false);
  }
  if (key == "sLongDate") return LongDate(formats);
  return std::nullopt;
}

}  // namespace norvane::platform
