#pragma once
// The text functions of the expression language that work on the text alone:
// SUB, INSTRING, LEFT, RIGHT, CENTER and ALL.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::views {

// At most `length` characters from `start` (1-based; negative counts from
// the end, -1 being the last character; 0 or beyond the end gives "").
std::string_view Substring(std::string_view text, std::int64_t start, std::int64_t length);

// Position of `substring` in `text` among the candidates start, start + step,
// ...: (offset / |step|) + 1, so with a step equal to the substring's length
// the result counts in units of that length. A negative step searches
// backwards from `start`. 0 when not found, for an empty substring, a start
// below 1, a step of 0 or a substring longer than the text.
std::int32_t InString(std::string_view substring, std::string_view text, std::int64_t step,
                      std::int64_t start);

// Leading blanks removed, then cut or padded with blanks to `length`.
std::string LeftJustify(std::string_view text, std::int64_t length);
// Trailing blanks removed, then right-justified in `length`.
std::string RightJustify(std::string_view text, std::int64_t length);
// Leading and trailing blanks removed, centred in `width` (the odd blank on
// the left); a wider text loses characters at both ends, the odd one on the left.
std::string Center(std::string_view text, std::int64_t width);
// The text repeated to fill `length`; an empty text repeats a blank.
std::string RepeatToLength(std::string_view text, std::int64_t length);

}  // namespace norvane::views
