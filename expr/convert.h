#pragma once
// The runtime's conversions between integers, reals and texts, and its
// comparison of reals and of texts.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace norvane::views {

// Texts that functions and concatenation produce are cut to this length, so
// that hostile expressions cannot exhaust memory.
inline constexpr std::size_t kMaxTextLength = 1 << 16;

// Decimal text of an integer.
std::string IntegerText(std::int32_t value);
// General format with 15 significant digits, no trailing decimal point
// ("3.5", "100000", "1e+20").
std::string RealText(double value);

// The leading decimal number of a text (trailing blanks removed, leading
// blanks skipped, at most 39 characters read); 0 when there is none.
double TextToReal(std::string_view text);
// True when the text without trailing blanks is non-empty and is a number
// as a whole.
bool IsCompleteNumber(std::string_view text);

// Truncation toward zero into the range of `Integer`: values beyond it, the
// infinities included, saturate at its limits; NaN gives 0.
template <typename Integer>
Integer TruncatedToRange(double value) {
  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Integer>(value);
}
std::int32_t RealToInteger(double value);

// The tolerant comparison of reals (-1, 0, 1): equal when the difference is
// zero or its binary exponent lies more than 50 below that of each operand
// (zero counts as having the exponent of 1.0).
int CompareReals(double a, double b);
inline bool RealsEqual(double a, double b) { return CompareReals(a, b) == 0; }

// Comparison of texts (-1, 0, 1) by collating weight, the shorter padded
// with blanks, digraphs expanded.
int CompareTexts(std::string_view a, std::string_view b);

}  // namespace norvane::views
