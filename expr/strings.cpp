/*
 * Cuts, searches, justifies and repeats byte strings, with positions counted from 1. The functions
 * that build a string pass its length through LimitedLength, so a negative length gives an empty
 * result and a huge one is capped at kMaxTextLength. InString walks backwards itself and leaves
 * forward searches to FindFrom. Substring returns a view into its argument, so the text must
 * outlive the result.
 */
#include "expr/strings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "expr/convert.h"
#include "platform/text_rules.h"

namespace norvane::views {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

std::size_t LimitedLength(std::int64_t length) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, kMaxTextLength));
}

// First occurrence of `pattern` at or after `from` by a skip table
// (for long patterns in long texts).
std::size_t SkipTableFind(std::string_view text, std::string_view pattern, std::size_t from) {
  const std::size_t m = pattern.size();
  std::array<std::size_t, 256> shift;
  shift.fill(m);
  // The last character is left out, so each shift is at least 1 and the search advances. For
  // `hello` the shifts are h 4, e 3, l 1, and 5 for the rest, o included.
  for (std::size_t i = 0; i + 1 < m; ++i) shift[static_cast<unsigned char>(pattern[i])] = m - 1 - i;
  for (std::size_t pos = from; pos + m <= text.size();) {
    if (std::memcmp(text.data() + pos, pattern.data(), m) == 0) return pos;
    pos += shift[static_cast<unsigned char>(text[pos + m - 1])];
  }
  return kNotFound;
}

// First occurrence of `pattern` at or after `from`.
std::size_t FindFrom(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.size() > 4 && text.size() > 256) return SkipTableFind(text, pattern, from);
  if (pattern.size() == 1) return text.find(pattern[0], from);
  for (std::size_t pos = from; pos + pattern.size() <= text.size(); ++pos) {
    if (text.compare(pos, pattern.size(), pattern) == 0) return pos;
  }
  return kNotFound;
}

// The result counts strides, not characters: offset 6 with step 3 gives 6 / 3 + 1 = 3.
std::int32_t Result(std::size_t offset, std::int64_t step) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(offset) / std::abs(step) + 1);
}

}  // namespace

std::string_view Substring(std::string_view text, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start == 0 || start > size || length <= 0) return {};
  // A negative start counts from the end: size 5 and start -2 give 4, the last two characters. A
  // start before the text is moved to 1.
  if (start < 0) start = std::max<std::int64_t>(size + start + 1, 1);
  return text.substr(start - 1, std::min(length, size - start + 1));
}

std::int32_t InString(std::string_view substring, std::string_view text, std::int64_t step,
                      std::int64_t start) {
  const auto m = static_cast<std::int64_t>(substring.size());
  const auto n = static_cast<std::int64_t>(text.size());
  if (m == 0 || start < 1 || step == 0 || m > n) return 0;
  const std::int64_t first = start - 1;
  if (step < 0) {
    // Backwards from a start beyond the text: skip, in whole steps, to the
    // first place where the substring fits instead of walking there.
    const std::int64_t stride = -step, last_fit = n - m;
    std::int64_t pos = first;
    // With n 10, m 2, start 21 and step -5, pos 20 drops by (20 - 8 + 4) / 5 * 5 = 15 to 5, the
    // first candidate not above 8.
    if (pos > last_fit) pos -= (pos - last_fit + stride - 1) / stride * stride;
    for (; pos >= 0; pos -= stride) {
      if (text.compare(pos, m, substring) == 0) return Result(pos, step);
    }
    return 0;
  }
  for (std::int64_t pos = first; pos + m <= n;) {
    const std::size_t found = FindFrom(text, substring, pos);
    if (found == kNotFound) return 0;
    const std::int64_t distance = static_cast<std::int64_t>(found) - first;
    if (distance % step == 0) return Result(found, step);
    // From first 0 with step 4, a hit at 5 is no candidate and the search resumes at (5 / 4 + 1) *
    // 4 = 8.
    pos = first + (distance / step + 1) * step;  // the next candidate after it
  }
  return 0;
}

std::string LeftJustify(std::string_view text, std::int64_t length) {
  std::string result(platform::TrimLeft(text).substr(0, LimitedLength(length)));
  result.resize(LimitedLength(length), ' ');
  return result;
}

std::string RightJustify(std::string_view text, std::int64_t length) {
  const std::size_t width = LimitedLength(length);
  std::string_view clipped = platform::TrimRight(text);
  if (clipped.size() > width) clipped.remove_prefix(clipped.size() - width);
  std::string result(width - clipped.size(), ' ');
  result.append(clipped);
  return result;
}

std::string Center(std::string_view text, std::int64_t width_argument) {
  const std::size_t width = LimitedLength(width_argument);
  std::string_view trimmed = platform::TrimRight(platform::TrimLeft(text));
  if (trimmed.size() > width) {
    const std::size_t excess = trimmed.size() - width;
    // An odd excess loses its extra character on the left: 8 characters in width 5 drop 2 in front
    // and 1 behind.
    trimmed = trimmed.substr((excess + 1) / 2, width);
  }
  const std::size_t spare = width - trimmed.size();
  std::string result((spare + 1) / 2, ' ');
  result.append(trimmed);
  result.resize(width, ' ');
  return result;
}

std::string RepeatToLength(std::string_view text, std::int64_t length_argument) {
  const std::size_t length = LimitedLength(length_argument);
  // An empty text could never grow in the loop below, so a blank stands in. `abc` with length 8
  // grows from 3 to 6 to 8 characters, `abcabcab`.
  if (text.empty()) text = " ";
  std::string result(text.substr(0, length));
  result.reserve(length);
  while (result.size() < length) result.append(result, 0, length - result.size());  // doubles
  return result;
}

}  // namespace norvane::views
