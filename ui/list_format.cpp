/*
 * Reads list format strings with a hand-written recursive descent parser and turns colour numbers
 * into RGB. ParseListFormat builds a FormatParser, whose Parse loops over the columns; each column
 * is a width, an alignment letter and then modifiers up to the next digit. The methods share one
 * read position, pos_, and answer false as soon as something is malformed, which ends the whole
 * parse. ColourToRgb stands apart and interprets the colour numbers that the parser only stores.
 */
#include "ui/list_format.h"

#include <cctype>
#include <cstdlib>

namespace norvane::ui {
namespace {

class FormatParser {
 public:
  // Keeps a view of the text, not a copy, so the text must outlive the parser. The error pointer
  // may be null.
  FormatParser(std::string_view text, std::string* error) : text_(text), error_(error) {}

  std::optional<ListFormat> Parse() {
    ListFormat format;
    int next_field = 1;
    while (!AtEnd()) {
      ListColumn column;
      if (!ParseColumn(column)) return std::nullopt;
      // A column without a #n# modifier takes the field after the previous column's, and an icon
      // uses up one more. "40L20RI15L" gives fields 1, 2 and 4, with field 3 as the second
      // column's icon; after #5# the next column would take 6.
      if (column.field == 0) column.field = next_field;
      next_field = column.field + 1;
      if (column.icon) column.icon_field = next_field++;
      format.columns.push_back(std::move(column));
    }
    return format;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no digit, letter or bracket, so callers can peek without testing
  // for the end first.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // Always answers false, so callers can report and leave in one statement. Positions are given
  // 1-based.
  bool Fail(const std::string& what) {
    if (error_) *error_ = what + " at position " + std::to_string(pos_ + 1);
    return false;
  }

  bool ReadNumber(long& value) {
    size_t start = pos_;
    if (Peek() == '-') ++pos_;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++pos_;
    if (pos_ == start || (pos_ == start + 1 && text_[start] == '-')) return Fail("number expected");
    // The digits are copied into a string because strtol needs a terminating null, which a view
    // does not promise.
    value = std::strtol(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr, 10);
    return true;
  }

  // No value means that the character is not an alignment letter: an error after a width, but
  // merely an absent option after a heading.
  static std::optional<Align> AlignOf(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'L': return Align::kLeft;
      case 'R': return Align::kRight;
      case 'C': return Align::kCentre;
      case 'D': return Align::kDecimal;
      default: return std::nullopt;
    }
  }

  // "(n)" after an alignment letter; absent means 0.
  bool ReadOptionalIndent(int& indent) {
    if (Peek() != '(') return true;
    ++pos_;
    long value = 0;
    if (!ReadNumber(value)) return false;
    if (Peek() != ')') return Fail("')' expected");
    ++pos_;
    indent = static_cast<int>(value);
    return true;
  }

  // The text up to the next `close`, which is consumed.
  bool ReadDelimited(char close, std::string& out) {
    // There is no escape: the first closing character ends the text. When none is found the
    // position stays put, so the error points just behind the opening character.
    size_t end = text_.find(close, pos_);
    if (end == std::string_view::npos) return Fail(std::string("unclosed '") + close + "'");
    out = std::string(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }

  // The text inside parentheses, which are consumed.
  bool ReadParenthesised(std::string& out) {
    if (Peek() != '(') return Fail("'(' expected");
    ++pos_;
    return ReadDelimited(')', out);
  }

  bool ParseColumn(ListColumn& column) {
    long width = 0;
    if (!ReadNumber(width)) return false;
    column.width = static_cast<int>(width);
    auto align = AlignOf(Peek());
    if (!align) return Fail("alignment letter expected");
    column.align = *align;
    ++pos_;
    if (!ReadOptionalIndent(column.indent)) return false;
    // A digit can only start the next column's width here, because the modifiers consume their own
    // numbers.
    while (!AtEnd() && !std::isdigit(static_cast<unsigned char>(Peek()))) {
      if (!ParseModifier(column)) return false;
    }
    return true;
  }

  bool ParseHeading(ListColumn& column) {
    std::string heading;
    if (!ReadDelimited('~', heading)) return false;
    // "Name\r\nFirst" gives the heading "Name" and the second line "First". A run of break
    // characters counts as one break.
    size_t line_break = heading.find_first_of("\r\n");
    if (line_break != std::string::npos) {
      size_t second = heading.find_first_not_of("\r\n", line_break);
      column.heading2 = second == std::string::npos ? "" : heading.substr(second);
      heading.resize(line_break);
    }
    column.heading = heading;
    // Without its own letter the heading follows the column's alignment, which ParseColumn has set
    // before any modifier is read. L, R, C and D are not modifiers, so a letter here is
    // unambiguous.
    column.heading_align = column.align;
    if (auto align = AlignOf(Peek())) {
      column.heading_align = *align;
      ++pos_;
      return ReadOptionalIndent(column.heading_indent);
    }
    return true;
  }

  // A colour number: decimal, or hexadecimal when it ends in H; -1 when empty.
  static long ParseColour(std::string item) {
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    // -1 is the "keep the default" value of ColumnColours, so an omitted colour and a written -1
    // mean the same.
    if (item.empty()) return -1;
    bool negative = item.front() == '-';
    if (negative) item.erase(item.begin());
    long value = 0;
    if (std::toupper(static_cast<unsigned char>(item.back())) == 'H') {
      item.pop_back();
      value = static_cast<long>(std::strtoul(item.c_str(), nullptr, 16));
    } else {
      value = std::strtol(item.c_str(), nullptr, 10);
    }
    return negative ? -value : value;
  }

  bool ParseColours(ListColumn& column) {
    std::string list;
    if (!ReadParenthesised(list)) return false;
    long* slots[] = {&column.colours.foreground, &column.colours.background,
                     &column.colours.selected_foreground, &column.colours.selected_background};
    size_t start = 0;
    for (long* slot : slots) {
      // Slots beyond the end of the list keep their defaults: "255,,16777215" sets foreground 255,
      // background -1 and selected foreground 16777215. A start equal to the size, after a
      // trailing comma, is still valid for substr; one past it would throw.
      if (start > list.size()) break;
      size_t comma = list.find(',', start);
      *slot = ParseColour(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    }
    column.has_colours = true;
    return true;
  }

  bool ParseFieldNumber(ListColumn& column) {
    std::string number;
    if (!ReadDelimited('#', number)) return false;
    column.field = std::atoi(number.c_str());
    // Field 0 must be refused, since Parse reads it as "no field given".
    if (column.field < 1) return Fail("field number expected");
    return true;
  }

  // S(n), H(n), Z(n), T(...): letters with an optional parenthesised argument.
  bool ParseArgumentModifier(char letter, ListColumn& column) {
    std::string argument;
    if (Peek() == '(' && !ReadParenthesised(argument)) return false;
    if (letter == 'S') {
      // A bare S, or S with empty parentheses, scrolls over 100 units.
      column.scroll = argument.empty() ? 100 : std::atoi(argument.c_str());
    } else {
      column.other_modifiers += letter;
      if (!argument.empty()) column.other_modifiers += "(" + argument + ")";
    }
    return true;
  }

  bool ParseModifier(ListColumn& column) {
    // The letter is consumed before the switch, so the readers called below start at its argument.
    char c = text_[pos_++];
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case '|': column.right_border = true; return true;
      case 'M': column.resizable = true; return true;
      case '~': return ParseHeading(column);
      case '@': {
        std::string picture;
        if (!ReadDelimited('@', picture)) return false;
        column.picture = "@" + picture;
        return true;
      }
      case 'I': column.icon = true; return true;
      case 'E': return ParseColours(column);
      case '#': return ParseFieldNumber(column);
      case 'S': case 'H': case 'Z': case 'T':
        return ParseArgumentModifier(static_cast<char>(std::toupper(static_cast<unsigned char>(c))), column);
      case 'F': case '_': case 'J': case 'Y': case 'P': case 'Q': case '*': case '/': case '?':
        column.other_modifiers += c;
        return true;
      default:
        // Steps back so that the reported position is that of the unknown letter.
        --pos_;
        return Fail(std::string("unknown modifier '") + c + "'");
    }
  }

  std::string_view text_;
  std::string* error_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<ListFormat> ParseListFormat(std::string_view text, std::string* error) {
  return FormatParser(text, error).Parse();
}

std::optional<Rgb> ColourToRgb(long colour) {
  // Must come before the mask: -1 would turn into 0xFFFFFFFF and look like a system colour.
  if (colour == -1) return std::nullopt;
  // Reduces the number to 32 bits, so a system colour written as a negative number works where
  // long is wider. For example, -2147483640 becomes 0x80000008, window text.
  unsigned long value = static_cast<unsigned long>(colour) & 0xFFFFFFFFul;
  if (value & 0x80000000ul) {
    // The system colours the program names, in a light desktop scheme.
    switch (value & 0xFF) {
      case 5: return Rgb{255, 255, 255};   // window background
      case 8: return Rgb{0, 0, 0};         // window text
      case 13: return Rgb{0, 120, 215};    // highlight
      case 14: return Rgb{255, 255, 255};  // highlighted text
      case 15: return Rgb{240, 240, 240};  // button face
      case 17: return Rgb{109, 109, 109};  // grey text
      case 18: return Rgb{0, 0, 0};        // button text
      default: return std::nullopt;
    }
  }
  // Red sits in the lowest byte: 16711680 is 0xFF0000 and gives r 0, g 0, b 255.
  return Rgb{static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
             static_cast<int>((value >> 16) & 0xFF)};
}

}  // namespace norvane::ui
