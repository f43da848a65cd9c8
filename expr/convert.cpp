/*
 * Turns numbers into text and text into numbers, and orders reals and texts. NumberLength finds
 * how much of a text is a number; TextToReal parses just that prefix, while IsCompleteNumber asks
 * whether the prefix is the whole text. Nothing here raises an expression error: text without a
 * number reads as 0, and magnitudes out of range saturate.
 */
#include "expr/convert.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text_rules.h"
#include "text/locale.h"

namespace norvane::views {

namespace {

constexpr std::size_t kMaxNumberCharacters = 39;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of `text`: optional sign, digits with an
// optional point (at least one digit), optional exponent. 0 when none.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so 5. and .5 are numbers while a lone point or sign
  // is not.
  std::size_t digits = 0;
  while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead with j so that an e without digits stays outside the number: 12e+ has length 2,
    // 12e+5 has length 5.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exponent_start = j;
    while (j < text.size() && IsDecimalDigit(text[j])) ++j;
    if (j > exponent_start) i = j;
  }
  return i;
}

double ParseNumber(std::string_view number) {
  // from_chars does not accept a leading plus sign.
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Saturate as the lexer does: huge magnitudes to the largest double, tiny ones to 0.
    const bool negative = number[0] == '-';
    const std::size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::max();
    if (negative) value = -value;
  }
  return value;
}

}  // namespace

std::string IntegerText(std::int32_t value) { return std::to_string(value); }

std::string RealText(double value) {
  if (value == 0.0) return "0";  // also for -0.0
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

double TextToReal(std::string_view text) {
  text = platform::TrimLeft(platform::TrimRight(text));
  // Cut after the blanks are gone, so leading blanks do not use up the limit.
  text = text.substr(0, kMaxNumberCharacters);
  const std::size_t length = NumberLength(text);
  return length == 0 ? 0.0 : ParseNumber(text.substr(0, length));
}

bool IsCompleteNumber(std::string_view text) {
  text = platform::TrimLeft(platform::TrimRight(text));
  return !text.empty() && NumberLength(text) == text.size();
}

std::int32_t RealToInteger(double value) { return TruncatedToRange<std::int32_t>(value); }

int CompareReals(double a, double b) {
  // Also settles equal infinities, whose difference would be NaN.
  if (a == b) return 0;
  const double difference = a - b;
  if (std::isfinite(difference)) {
    const int exponent = std::ilogb(difference);
    // A nonzero value never equals zero here, since its difference from zero has its own exponent.
    const int exponent_a = a == 0.0 ? 0 : std::ilogb(a);
    const int exponent_b = b == 0.0 ? 0 : std::ilogb(b);
    // 0.1 + 0.2 and 0.3 differ by 2 to the power -54 and both have exponent -2, so the gap is 52
    // and they count as equal.
    if (exponent_a - exponent > 50 && exponent_b - exponent > 50) return 0;
  }
  return a < b ? -1 : 1;
}

int CompareTexts(std::string_view a, std::string_view b) {
  const int difference = CollateCompare(a, b);
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

}  // namespace norvane::views
