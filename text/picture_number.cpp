// Number-like pictures: numeric, scientific, pattern, string and key-in.

#include <algorithm>
#include <cstdlib>

#include "platform/text_rules.h"
#include "text/decimal_digits.h"
#include "text/picture_internal.h"

namespace norvane::views::detail {
namespace {

// Exponents beyond this are far outside any picture's width.
constexpr int kMaxExponent = 400;

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// A number read from text as decimal digits: value = 0.digits x 10^point.
struct DecimalNumber {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  // Zero for values from 0.1 up to 1 and negative below that: 0.05 is held as the digits "5" with
  // point -1.
  int point = 0;       // digits before the decimal point
};

// The leading decimal number of a text ("  -12.5e3abc"), zero when there is none.
DecimalNumber ReadNumber(std::string_view text) {
  DecimalNumber number;
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return number;
  if (text[pos] == '-' || text[pos] == '+') number.negative = text[pos++] == '-';
  std::string digits;
  int point = 0;
  bool seen_point = false, seen_digit = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsDigitChar(c)) {
      digits += c;
      seen_digit = true;
      // Leading zeros are counted too and taken off again further down: "0.05" gives the digits
      // "005" with point 1.
      if (!seen_point) ++point;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  // The exponent letter needs a digit before it and at least one after it, so "12e" and "12e+"
  // both read as 12.
  if (seen_digit && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t e = pos + 1;
    bool negative_exponent = false;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) negative_exponent = text[e++] == '-';
    int exponent = 0;
    bool exponent_digit = false;
    for (; e < text.size() && IsDigitChar(text[e]); ++e) {
      // Capping at each step keeps a long row of exponent digits from overflowing the int.
      exponent = std::min(exponent * 10 + (text[e] - '0'), kMaxExponent);
      exponent_digit = true;
    }
    if (exponent_digit) point += negative_exponent ? -exponent : exponent;
  }
  const std::size_t first = digits.find_first_not_of('0');
  // A zero keeps its sign here. FormatNumeric and FormatScientific drop it later by asking IsZero
  // of the rounded digits.
  if (first == std::string::npos) return DecimalNumber{number.negative, "", 0};
  // Each leading zero removed moves the point one place, which leaves the value the same: "005"
  // with point 1 becomes "5" with point -1. The text "-12.5e3" arrives as "125" with point 2 + 3 =
  // 5, which is 12500.
  point -= static_cast<int>(first);
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  number.digits = digits;
  // The clamp bounds the strings ToFixed builds, whose length grows with the point.
  number.point = std::clamp(point, -kMaxExponent, kMaxExponent);
  return number;
}

// An infinity or NaN as the runtime writes them ("inf", "-nan"): no digits
// can show it. Other texts ("information") read as numbers as usual.
bool IsNotFinite(std::string_view text) {
  text = platform::Trim(text);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return text == "inf" || text == "nan";
}

struct FixedDigits {
  std::string integer;   // without leading zeros; empty for zero
  std::string fraction;  // exactly `decimals` digits
  // Asks about the rounded digits, so it can be true for a number that is not zero, such as 0.001
  // at two decimals.
  bool IsZero() const {
    return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  }
};

// The number with `decimals` digits after the point, rounded half up on its digits.
FixedDigits ToFixed(const DecimalNumber& number, int decimals) {
  // For 12.345 at two decimals, point 2 gives kept = 4: "1234" stays, the next digit '5' rounds it
  // to "1235", and the split below yields "12" and "35". The sign plays no part, so halves round
  // away from zero.
  const int kept = number.point + decimals;  // digits down to the last decimal
  std::string scaled;                        // the number x 10^decimals, truncated
  bool round_up = false;
  if (kept > 0) {
    scaled = number.digits.substr(0, kept);
    // Supplies the zeros a short number lacks: 5 at two decimals keeps three digits, "500".
    scaled.resize(kept, '0');
    round_up = static_cast<int>(number.digits.size()) > kept && number.digits[kept] >= '5';
  } else {
    // No digit is kept. With kept == 0 the first digit stands right after the last decimal and
    // decides the rounding; with kept below zero that place holds a 0, so nothing rounds up.
    round_up = kept == 0 && !number.digits.empty() && number.digits[0] >= '5';
  }
  if (round_up) IncrementDigits(scaled);
  const auto fraction_length = static_cast<std::size_t>(decimals);
  // The split below needs at least `decimals` characters, or its subtraction would wrap around.
  // 0.05 at two decimals has only "5" here and becomes "05".
  if (scaled.size() < fraction_length) scaled.insert(0, fraction_length - scaled.size(), '0');
  FixedDigits fixed;
  fixed.fraction = scaled.substr(scaled.size() - fraction_length);
  fixed.integer = scaled.substr(0, scaled.size() - fraction_length);
  const std::size_t first = fixed.integer.find_first_not_of('0');
  fixed.integer.erase(0, first == std::string::npos ? fixed.integer.size() : first);
  return fixed;
}

bool IsDigitRole(PositionRole role) {
  return role == PositionRole::kDigitZeroFill || role == PositionRole::kDigitBlankFill;
}

std::size_t CountDigits(const Picture& picture) {
  return static_cast<std::size_t>(std::count_if(
      picture.positions.begin(), picture.positions.end(),
      [](const PicturePosition& p) { return IsDigitRole(p.role); }));
}

// The printed decimal character, '\0' when the picture has none.
char DecimalCharacter(const Picture& picture) {
  for (const PicturePosition& position : picture.positions)
    if (position.role == PositionRole::kDecimal) return position.fill;
  return '\0';
}

// Moves a leading currency and sign to stand immediately before the first
// digit. The currency text moves whole, blanks inside it included; a sign
// position left blank (a value that is not negative) is dropped.
std::string Float(const Picture& picture, const std::string& text) {
  // `text` must line up with the picture's positions, since index i is used for both. A closing
  // parenthesis does not lead; it stays where it is.
  const auto leads = [&picture](std::size_t i) {
    const PicturePosition& position = picture.positions[i];
    return position.role == PositionRole::kCurrency ||
           (position.role == PositionRole::kSign && position.fill != ')');
  };
  std::size_t lead = 0;
  while (lead < text.size() && leads(lead)) ++lead;
  std::string prefix;
  for (std::size_t i = 0; i < lead; ++i)
    if (picture.positions[i].role == PositionRole::kCurrency || text[i] != ' ') prefix += text[i];
  const std::string rest = text.substr(lead);
  // A remainder of blanks only gives npos, which the minimum turns into an empty remainder.
  const std::size_t first = std::min(rest.find_first_not_of(' '), rest.size());
  std::string floated = prefix + rest.substr(first);
  // Only blanks were dropped, so `floated` is never longer than `text` and the width stays the
  // same: "$-   5.00" becomes "   $-5.00".
  return std::string(text.size() - floated.size(), ' ') + floated;
}

// A grouping character shows only after a digit. After a '*' fill it becomes '*', so that the fill
// has no gap, and otherwise it is blank.
char GroupingShown(char grouping, char preceding) {
  if (IsDigitChar(preceding)) return grouping;
  return preceding == '*' ? '*' : ' ';
}

}  // namespace

long long LeadingInteger(std::string_view value) {
  const std::size_t start = value.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  // The copy gives strtoll the terminating null a string_view lacks. Twenty characters hold a sign
  // and 19 digits, enough for the whole long long range; larger numbers come back as its limits.
  return std::strtoll(std::string(value.substr(start, 20)).c_str(), nullptr, 10);
}

std::string FormatNumeric(const Picture& picture, std::string_view value) {
  const std::size_t width = picture.positions.size();
  if (IsNotFinite(value)) return std::string(width, '#');
  const DecimalNumber number = ReadNumber(value);
  // Looks at the number before rounding, so 0.001 at two decimals is shown as a rounded zero and
  // not blanked.
  if (picture.blank_when_zero && number.digits.empty()) return std::string(width, ' ');
  const FixedDigits fixed = ToFixed(number, picture.decimals);
  // Counts on the picture having at least `decimals` digit positions, as the subtraction is
  // unsigned.
  const std::size_t integer_positions =
      CountDigits(picture) - static_cast<std::size_t>(picture.decimals);
  // Comes after rounding, because a carry can add a digit: 99.5 without decimals needs three
  // positions.
  if (fixed.integer.size() > integer_positions) return std::string(width, '#');
  // A value that rounds to zero shows no sign: -0.001 at two decimals prints like 0.
  const bool negative = number.negative && !fixed.IsZero();

  std::string text(width, ' ');
  std::size_t decimals_left = static_cast<std::size_t>(picture.decimals);
  std::size_t integer_index = 0;  // from the units digit leftwards
  // Going from the right, the last `decimals` digit positions take the fraction and those left of
  // them the integer. An implied decimal therefore needs no position of its own.
  for (std::size_t i = width; i-- > 0;) {
    const PicturePosition& position = picture.positions[i];
    switch (position.role) {
      case PositionRole::kDigitZeroFill:
      case PositionRole::kDigitBlankFill:
        if (decimals_left > 0) {
          text[i] = fixed.fraction[--decimals_left];
        } else {
          text[i] = integer_index < fixed.integer.size()
                        ? fixed.integer[fixed.integer.size() - 1 - integer_index]
                        : position.fill;
          ++integer_index;
        }
        break;
      case PositionRole::kSign: text[i] = negative ? position.fill : ' '; break;
      case PositionRole::kGrouping: break;  // needs the position to its left, below
      default: text[i] = position.fill; break;
    }
  }
  // Runs left to right once the digits and fills are in place, since each grouping character
  // depends on what is shown before it.
  for (std::size_t i = 0; i < width; ++i) {
    if (picture.positions[i].role == PositionRole::kGrouping)
      text[i] = GroupingShown(picture.positions[i].fill, i > 0 ? text[i - 1] : ' ');
  }
  // Floating comes last, when unused grouping positions are already blank and can be skipped with
  // the other leading blanks.
  return picture.floating ? Float(picture, text) : text;
}

std::string FormatScientific(const Picture& picture, std::string_view value) {
  const std::size_t width = picture.positions.size();
  if (IsNotFinite(value)) return std::string(width, '#');
  const DecimalNumber number = ReadNumber(value);
  if (picture.blank_when_zero && number.digits.empty()) return std::string(width, ' ');
  // One digit before the point: mantissa = 0.digits x 10, exponent = point - 1.
  DecimalNumber mantissa = number;
  // 1234 has point 4, so its exponent is 3 and its mantissa 1.234; at two decimals it prints as
  // 1.23E+003.
  int exponent = number.digits.empty() ? 0 : number.point - 1;
  mantissa.point = 1;
  FixedDigits fixed = ToFixed(mantissa, picture.decimals);
  // At two decimals 9.996 becomes "10" and "00", so the mantissa goes back to 1.00 and the
  // exponent rises by one.
  if (fixed.integer.size() > 1) {  // 9.99... rounded up to 10
    ++exponent;
    fixed.integer = "1";
    fixed.fraction.assign(fixed.fraction.size(), '0');
  }
  std::string digits = fixed.integer.empty() ? "0" : fixed.integer;
  if (const char decimal = DecimalCharacter(picture); decimal != '\0') digits += decimal + fixed.fraction;
  const int magnitude = std::abs(exponent);
  std::string exponent_text = std::to_string(magnitude);
  // Pads to three digits. The clamp in ReadNumber keeps the exponent from needing more.
  exponent_text.insert(0, 3 - std::min<std::size_t>(3, exponent_text.size()), '0');
  std::string text = (number.negative && !fixed.IsZero() ? "-" : "") + digits + "E" +
                     (exponent < 0 ? "-" : "+") + exponent_text;
  return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

std::string FormatPattern(const Picture& picture, std::string_view value) {
  const FixedDigits fixed = ToFixed(ReadNumber(value), 0);
  std::string text(picture.positions.size(), ' ');
  // Digits are dealt out from the right around the literals, so 123456789 in ###-##-#### gives
  // 123-45-6789. Positions left over show their fill, and the sign is not shown.
  std::size_t next = fixed.integer.size();
  for (std::size_t i = picture.positions.size(); i-- > 0;) {
    const PicturePosition& position = picture.positions[i];
    if (!IsDigitRole(position.role)) {
      text[i] = position.fill;
    } else {
      text[i] = next > 0 ? fixed.integer[--next] : position.fill;
    }
  }
  return text;
}

std::string FormatKeyIn(const Picture& picture, std::string_view value) {
  std::string text(picture.positions.size(), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const PicturePosition& position = picture.positions[i];
    if (position.role == PositionRole::kLiteral) {
      text[i] = position.fill;
    } else if (i < value.size()) {
      // The value is indexed by picture position, so it has to hold a character for each literal
      // too; the one under a literal is passed over.
      text[i] = value[i];
    }
  }
  return text;
}

std::string DeformatNumber(const Picture& picture, std::string_view text) {
  std::string source(text);
  if (!picture.currency.empty()) {
    // Blanked before the scan, so that a point, sign or letter inside the currency text is not
    // read as part of the number.
    if (const std::size_t at = source.find(picture.currency); at != std::string::npos)
      source.replace(at, picture.currency.size(), std::string(picture.currency.size(), ' '));
  }
  const char decimal = DecimalCharacter(picture);
  const bool has_decimal = decimal != '\0';
  const bool scientific = picture.kind == PictureKind::kScientific;
  bool negative = false, seen_point = false, in_exponent = false, seen_digit = false;
  std::string digits;
  for (char c : source) {
    if (IsDigitChar(c)) {
      digits += c;
      seen_digit = true;
    } else if (in_exponent && (c == '-' || c == '+') && digits.back() == 'e') {
      digits += c;
    } else if (c == '(' || c == '-') {
      negative = true;
    } else if (c == '+') {
      negative = false;
    } else if (has_decimal && c == decimal && !seen_point && !in_exponent &&
               (c != ' ' || seen_digit)) {
      // The result has a '.' whatever character the picture prints: "1.234,56" with a decimal
      // comma gives "1234.56". A blank as decimal character counts only after a digit, so leading
      // blanks are not taken for it.
      digits += '.';
      seen_point = true;
    } else if (scientific && (c == 'E' || c == 'e') && !in_exponent) {
      digits += 'e';
      in_exponent = true;
    }
  }
  if (!seen_digit) return "";
  if (!has_decimal && !scientific && picture.decimals > 0) {
    // Implied decimal: the last digits are the decimals.
    if (digits.size() <= static_cast<std::size_t>(picture.decimals))
      digits.insert(0, picture.decimals - digits.size() + 1, '0');
    // With two decimals "1234" becomes "12.34". "5" is first padded to "005", which leaves a digit
    // before the point: "0.05".
    digits.insert(digits.size() - picture.decimals, ".");
  }
  return (negative ? "-" : "") + digits;
}

std::string DeformatPattern(const Picture& picture, std::string_view text) {
  std::string digits;
  bool negative = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Roles go by index, so the text must line up with the picture. Characters past its end are
    // treated as digits.
    const PositionRole role =
        i < picture.positions.size() ? picture.positions[i].role : PositionRole::kDigitZeroFill;
    if (role == PositionRole::kLiteral) continue;
    if (IsDigitChar(c)) {
      digits += c;
    } else if (c == ' ' && role == PositionRole::kDigitBlankFill) {
      // A blank-filled position stands for a zero, which keeps the digits after it in place.
      digits += '0';
    } else if (c == '(' || c == '-') {
      negative = true;
    } else if (c == '+') {
      negative = false;
    }
  }
  return digits.empty() ? "" : (negative ? "-" : "") + digits;
}

std::string DeformatString(std::string_view text) {
  std::string kept;
  bool seen_point = false, seen_exponent = false;
  for (char c : text) {
    // A sign is kept only at the start or right after the exponent letter, so the dash in
    // "555-1234" is dropped and "5551234" remains.
    const bool sign_allowed = kept.empty() || kept.back() == 'e' || kept.back() == 'E';
    if (IsDigitChar(c)) {
      kept += c;
    } else if (c == '.' && !seen_point && !seen_exponent) {
      kept += c;
      seen_point = true;
    } else if ((c == 'e' || c == 'E') && !seen_exponent) {
      kept += c;
      seen_exponent = true;
    } else if ((c == '-' || c == '+') && sign_allowed) {
      kept += c;
    }
  }
  return kept;
}

}  // namespace norvane::views::detail
