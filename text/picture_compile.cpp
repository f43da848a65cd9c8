// Compiling picture texts into their positions. Each kind has its own small
// grammar; a text that does not follow it compiles to the empty picture.

#include <algorithm>
#include <optional>

#include "text/picture_internal.h"
#include "text/pictures.h"

namespace norvane::views {
namespace {

// Limits both the picture text and, in CompilePicture, the number of compiled positions.
constexpr std::size_t kMaxPictureLength = 255;
constexpr int kMaxWidth = 255;
// The smallest form has a sign, one mantissa digit, the E, the exponent's sign and three exponent
// digits: 7 positions.
constexpr int kMinScientificWidth = 7;

// Reads a picture text from left to right.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  char PeekAt(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  char Take() { return AtEnd() ? '\0' : text_[pos_++]; }
  // Moves on only when the character matches, so optional parts can be tried one after another.
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // `upper` has to be a capital letter A to Z for the lower-case form to be computed.
  bool TakeAnyCase(char upper) {
    return Take(upper) || Take(static_cast<char>(upper - 'A' + 'a'));
  }
  bool PeekDigit() const { return Peek() >= '0' && Peek() <= '9'; }
  // A decimal number, nothing when no digit follows.
  std::optional<int> Number() {
    // Keeps "not written" apart from a written 0, so callers can supply their own default.
    if (!PeekDigit()) return std::nullopt;
    // The value is capped at 100000 on each step, so a long row of digits cannot overflow int and
    // still lies far above kMaxWidth.
    int value = 0;
    while (PeekDigit()) value = std::min(value * 10 + (Take() - '0'), 100000);
    return value;
  }
  // Text up to the next `end`, which is consumed; nothing when it is missing.
  std::optional<std::string> Until(char end) {
    // When `end` is missing the reading position stays where it was.
    const std::size_t close = text_.find(end, pos_);
    if (close == std::string_view::npos) return std::nullopt;
    std::string part(text_.substr(pos_, close - pos_));
    pos_ = close + 1;
    return part;
  }
  // The optional closing B, then the end of the text.
  bool Finish(Picture& picture) {
    // Has to be the last read of a grammar: whatever remains after the optional B makes the whole
    // text invalid.
    picture.blank_when_zero = TakeAnyCase('B');
    return AtEnd();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

void Add(Picture& picture, PositionRole role, char fill, int count = 1) {
  for (int i = 0; i < count; ++i) picture.positions.push_back({fill, role});
}

void AddText(Picture& picture, PositionRole role, std::string_view text) {
  for (char c : text) Add(picture, role, c);
}

// "$" or "~text~".
std::optional<std::string> Currency(Cursor& cursor) {
  if (cursor.Take('$')) return std::string("$");
  if (cursor.Take('~')) return cursor.Until('~');
  return std::nullopt;
}

// V and v mark an implied decimal: it separates the decimals but takes no position of its own.
bool IsDecimalMark(char c) { return c == '.' || c == '`' || c == '_' || c == 'V' || c == 'v'; }

// The printed form of a grouping or decimal mark, '\0' for the implied decimal.
char PrintedMark(char mark) {
  switch (mark) {
    case '`': return ',';
    case '_': return ' ';
    case 'V': case 'v': return '\0';
    default: return mark;
  }
}

struct DecimalPart {
  char grouping = '\0';  // as written, '\0' when not written
  char decimal = '\0';   // as written, '\0' when none
  int decimals = 0;
};

// Of two marks in a row the first groups and the second is the decimal: in "N12.`2" the grouping
// is a period and the decimal prints as a comma. No mark at all gives an empty part; nullopt means
// an invalid text.
std::optional<DecimalPart> ReadDecimalPart(Cursor& cursor) {
  DecimalPart part;
  if (!IsDecimalMark(cursor.Peek())) return part;
  char first = cursor.Take();
  if (IsDecimalMark(cursor.Peek())) {
    part.grouping = first;
    first = cursor.Take();
  }
  part.decimal = first;
  part.decimals = cursor.Number().value_or(0);
  if (part.decimals > kMaxWidth) return std::nullopt;
  if (part.decimals == 0) {
    // A decimal mark without decimals is the grouping character.
    part.grouping = part.decimal;
    part.decimal = '\0';
  }
  // An implied decimal prints nothing and so cannot group. This also refuses a V without decimals,
  // which has just been moved to `grouping`.
  if (part.grouping == 'V' || part.grouping == 'v') return std::nullopt;
  return part;
}

// Integer positions, right to left: a grouping character after every three digits.
void AddIntegerPositions(Picture& picture, int count, char fill, char grouping) {
  // `count` includes the grouping characters: 7 positions with a comma hold six digits and one
  // comma. The region is built from the units upwards and appended in reverse.
  std::vector<PicturePosition> region;
  int digits = 0;
  for (int j = 0; j < count; ++j) {
    // `digits` does not change when a grouping character is added, so the look at the last
    // position is what stops a second one from following.
    if (grouping != '\0' && digits > 0 && digits % 3 == 0 &&
        (region.empty() || region.back().role != PositionRole::kGrouping)) {
      region.push_back({grouping, PositionRole::kGrouping});
      continue;
    }
    // The units position is zero-filled whatever the fill, so at least that digit is not blanked.
    const bool zero_filled = digits == 0 || fill == '0';
    region.push_back({zero_filled ? '0' : fill,
                      zero_filled ? PositionRole::kDigitZeroFill : PositionRole::kDigitBlankFill});
    ++digits;
  }
  picture.positions.insert(picture.positions.end(), region.rbegin(), region.rend());
}

// Reads, in this order, currency, sign, fill, width, decimal part, closing sign, closing currency
// and B. The positions are added only after the whole text has proved valid, and together they
// come to exactly the written width.
std::optional<Picture> CompileNumeric(Cursor& cursor) {
  Picture picture;
  picture.kind = PictureKind::kNumeric;
  const std::optional<std::string> lead_currency = Currency(cursor);
  const char lead_sign = cursor.Take('-') ? '-' : cursor.Take('(') ? '(' : '\0';
  char fill = '\0';
  // A leading 0 is the fill and not part of the width: "N08" is eight positions filled with zeros.
  if (cursor.Peek() == '0' || cursor.Peek() == '_' || cursor.Peek() == '*') fill = cursor.Take();
  const std::optional<int> width = cursor.Number();
  if (!width || *width < 1 || *width > kMaxWidth) return std::nullopt;
  const std::optional<DecimalPart> part = ReadDecimalPart(cursor);
  if (!part) return std::nullopt;
  char trail_sign = '\0';
  // An opening parenthesis demands the closing one, while a trailing minus is accepted only when
  // no sign was written in front.
  if (lead_sign == '(') {
    if (!cursor.Take(')')) return std::nullopt;
    trail_sign = ')';
  } else if (lead_sign == '\0' && cursor.Take('-')) {
    trail_sign = '-';
  }
  std::optional<std::string> trail_currency;
  // A picture has one currency text at most, so a trailing one is looked for only when none came
  // first.
  if (!lead_currency) trail_currency = Currency(cursor);
  if (!cursor.Finish(picture)) return std::nullopt;

  picture.currency = lead_currency.value_or(trail_currency.value_or(""));
  picture.decimals = part->decimals;
  const char decimal = part->decimal == '\0' ? '\0' : PrintedMark(part->decimal);
  // The width covers every printed character. "N$-10.2" spends 1 on the currency, 1 on the sign, 1
  // on the decimal mark and 2 on decimals, which leaves 5 integer positions.
  const int fixed = static_cast<int>(picture.currency.size()) + (lead_sign != '\0') +
                    (trail_sign != '\0') + (decimal != '\0') + part->decimals;
  const int integer_positions = *width - fixed;
  // Zero integer positions are allowed: "N3.2" consists of the decimal mark and two decimals.
  if (integer_positions < 0) return std::nullopt;

  // A written grouping mark always applies. Without one, grouping is added only when no fill was
  // written, and it becomes a period when the decimal prints as a comma.
  char grouping = '\0';
  if (part->grouping != '\0') {
    grouping = PrintedMark(part->grouping);
  } else if (fill == '\0') {
    grouping = part->decimal == '`' ? '.' : ',';
  }
  // No fill and '_' both give blanks; they differ in the default grouping chosen above.
  const char digit_fill = fill == '\0' || fill == '_' ? ' ' : fill;
  // Only blank fill with a sign or currency in front floats.
  picture.floating = digit_fill == ' ' && (lead_sign != '\0' || lead_currency);

  if (lead_currency) AddText(picture, PositionRole::kCurrency, *lead_currency);
  if (lead_sign != '\0') Add(picture, PositionRole::kSign, lead_sign);
  AddIntegerPositions(picture, integer_positions, digit_fill, grouping);
  if (decimal != '\0') Add(picture, PositionRole::kDecimal, decimal);
  Add(picture, PositionRole::kDigitZeroFill, '0', part->decimals);
  if (trail_sign != '\0') Add(picture, PositionRole::kSign, trail_sign);
  if (trail_currency) AddText(picture, PositionRole::kCurrency, *trail_currency);
  return picture;
}

std::optional<Picture> CompileScientific(Cursor& cursor) {
  Picture picture;
  picture.kind = PictureKind::kScientific;
  const std::optional<int> width = cursor.Number();
  if (!width || *width < kMinScientificWidth || *width > kMaxWidth) return std::nullopt;
  char decimal = '\0';
  // A mark without a number keeps its own position and gives no decimals; V adds no position.
  if (IsDecimalMark(cursor.Peek())) {
    decimal = PrintedMark(cursor.Take());
    picture.decimals = cursor.Number().value_or(0);
  }
  if (!cursor.Finish(picture)) return std::nullopt;
  // The 6 are the sign, the E, the exponent's sign and its three digits. "E12.3" leaves 12 - 6 - 1
  // - 3 = 2 mantissa digits before the decimal mark.
  const int mantissa = *width - 6 - (decimal != '\0') - picture.decimals;
  if (mantissa < 1) return std::nullopt;
  Add(picture, PositionRole::kSign, '-');
  Add(picture, PositionRole::kDigitBlankFill, ' ', mantissa - 1);
  Add(picture, PositionRole::kDigitZeroFill, '0');
  if (decimal != '\0') Add(picture, PositionRole::kDecimal, decimal);
  Add(picture, PositionRole::kDigitZeroFill, '0', picture.decimals);
  Add(picture, PositionRole::kLiteral, 'E');
  Add(picture, PositionRole::kExponentSign, '+');
  Add(picture, PositionRole::kDigitZeroFill, '0', 3);
  return picture;
}

// Adds no positions; a string picture is described by string_length alone.
std::optional<Picture> CompileString(Cursor& cursor) {
  Picture picture;
  picture.kind = PictureKind::kString;
  const std::optional<int> length = cursor.Number();
  if (!length || *length < 1 || *length > kMaxWidth) return std::nullopt;
  picture.string_length = *length;
  if (!cursor.Finish(picture)) return std::nullopt;
  return picture;
}

// The closing letter has to repeat the opening one in the same case: "P##P" and "p##p" compile,
// "P##p" does not.
std::optional<Picture> CompilePattern(Cursor& cursor, char letter) {
  Picture picture;
  picture.kind = PictureKind::kPattern;
  const std::optional<std::string> body = cursor.Until(letter);
  if (!body || body->empty() || !cursor.Finish(picture)) return std::nullopt;
  for (char c : *body) {
    if (c == '#') {
      Add(picture, PositionRole::kDigitZeroFill, '0');
    } else if (c == '<') {
      Add(picture, PositionRole::kDigitBlankFill, ' ');
    } else {
      Add(picture, PositionRole::kLiteral, c);
    }
  }
  return picture;
}

// Nothing for any other character, which CompileKeyIn then adds as a literal.
std::optional<PositionRole> KeyInRole(char c) {
  switch (c) {
    case '#': return PositionRole::kDigitZeroFill;
    case '<': return PositionRole::kDigitBlankFill;
    case '?': return PositionRole::kKeyAny;
    case '@': return PositionRole::kKeyLetter;
    case '^': return PositionRole::kKeyUpper;
    case '_': return PositionRole::kKeyLower;
    default: return std::nullopt;
  }
}

// Scans by hand instead of using Until, because a backslash may quote the closing letter: K\K##K
// is a literal K followed by two digits.
std::optional<Picture> CompileKeyIn(Cursor& cursor, char letter) {
  Picture picture;
  picture.kind = PictureKind::kKeyIn;
  bool closed = false;
  while (!cursor.AtEnd()) {
    const char c = cursor.Take();
    if (c == letter) {
      closed = true;
      break;
    }
    if (c == '|') continue;  // an optional end of entry takes no position
    if (c == '\\') {
      if (cursor.AtEnd()) return std::nullopt;
      Add(picture, PositionRole::kLiteral, cursor.Take());
    } else if (const std::optional<PositionRole> role = KeyInRole(c)) {
      Add(picture, *role, *role == PositionRole::kDigitZeroFill ? '0' : ' ');
    } else {
      Add(picture, PositionRole::kLiteral, c);
    }
  }
  // A body of nothing but '|' has no positions and is refused like an empty one.
  if (!closed || picture.positions.empty() || !cursor.Finish(picture)) return std::nullopt;
  return picture;
}

// The optional fill character of a date or time picture: '0', '_' or '*'
// followed by the picture number.
char CalendarFill(Cursor& cursor) {
  const char c = cursor.Peek();
  // The digit that must follow tells a fill from other uses of the same character: "D02" is
  // picture 2 filled with zeros, and the '_' in "D2_" is a separator.
  if ((c == '0' || c == '_' || c == '*') && cursor.PeekAt(1) >= '0' && cursor.PeekAt(1) <= '9') {
    cursor.Take();
    return c == '_' ? ' ' : c;
  }
  return '\0';
}

char CalendarSeparator(Cursor& cursor) {
  const char c = cursor.Peek();
  if (c != '.' && c != '-' && c != '_' && c != '`') return '\0';
  cursor.Take();
  // The backquote prints as a comma and the underscore as a blank; '.' and '-' stand for
  // themselves.
  return PrintedMark(c);
}

// '<' gives the window directly, '>' gives it as a distance from 99: ">30" becomes 69. A bare '>'
// means 19 and thus 80, the same as writing nothing.
std::optional<int> CenturyWindow(Cursor& cursor) {
  if (cursor.Take('<')) return cursor.Number().value_or(80);
  if (cursor.Take('>')) {
    const int years_ahead = cursor.Number().value_or(19);
    // More than 99 would make the window negative.
    if (years_ahead > 99) return std::nullopt;
    return 99 - years_ahead;
  }
  return 80;
}

std::optional<Picture> CompileCalendar(Cursor& cursor, PictureKind kind) {
  Picture picture;
  picture.kind = kind;
  const char fill = CalendarFill(cursor);
  const std::optional<int> number = cursor.Number();
  // The highest numbers DateLayout and TimeLayout accept; the check below keeps their array index
  // in range.
  const int last = kind == PictureKind::kDate ? 18 : 8;
  if (!number || *number < 1 || *number > last) return std::nullopt;
  picture.picture_number = *number;
  if (kind == PictureKind::kDate) {
    const std::optional<int> window = CenturyWindow(cursor);
    if (!window) return std::nullopt;
    picture.century_window = *window;
  }
  const char separator = CalendarSeparator(cursor);
  if (!cursor.Finish(picture)) return std::nullopt;
  // The layout is copied into positions here, so a compiled system picture keeps its shape if the
  // system settings change later.
  const std::string layout =
      kind == PictureKind::kDate ? detail::DateLayout(*number) : detail::TimeLayout(*number);
  detail::AppendLayoutPositions(picture, layout, fill, separator);
  return picture;
}

// The letter is matched in either case but passed on as written to the two kinds that end with it.
std::optional<Picture> CompileKind(std::string_view text) {
  Cursor cursor(text);
  const char letter = cursor.Take();
  switch (letter) {
    case 'N': case 'n': return CompileNumeric(cursor);
    case 'E': case 'e': return CompileScientific(cursor);
    case 'S': case 's': return CompileString(cursor);
    case 'P': case 'p': return CompilePattern(cursor, letter);
    case 'K': case 'k': return CompileKeyIn(cursor, letter);
    case 'D': case 'd': return CompileCalendar(cursor, PictureKind::kDate);
    case 'T': case 't': return CompileCalendar(cursor, PictureKind::kTime);
    default: return std::nullopt;
  }
}

}  // namespace

Picture CompilePicture(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  // Trailing blanks do not count, and a text of nothing but blanks becomes empty and so takes the
  // default "S255".
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  if (text.empty()) text = "S255";
  if (text.size() > kMaxPictureLength) return Picture{};
  // The leading '@' is optional. On its own it leaves an empty text, for which CompileKind finds
  // no kind.
  if (text.front() == '@') text.remove_prefix(1);
  std::optional<Picture> picture = CompileKind(text);
  // Calendar pictures built from system layouts, for instance, have no width check of their own,
  // so the number of positions is tested here.
  if (!picture || picture->positions.size() > kMaxPictureLength) return Picture{};
  return *picture;
}

}  // namespace norvane::views
