#pragma once
// MATCH: comparison of a text with a pattern in one of four modes, and the
// four-character sound codes of mode 3.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::views {

enum MatchMode : int {
  kMatchEqual = 0,      // same length and same characters
  kMatchWildcard = 1,   // * any run of characters, ? any one character
  kMatchRegex = 2,      // regular expression anywhere in the text (as STRPOS)
  kMatchSoundex = 3,    // equal sound codes
  kMatchNoCase = 16,    // flag: letters compare without regard to case
};

// 1 when `text` matches `pattern` under `mode` (both without trailing blanks), else 0.
std::int32_t MatchText(std::string_view text, std::string_view pattern, std::int32_t mode);

bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignore_case);

// The first letter upper-cased, then up to three digits of the later letters
// (B F P V 1, C G J K Q S X Z 2, D T 3, L 4, M N 5, R 6), skipping letters
// without a digit or with the first letter's digit, filled with "0". A text
// without letters gives "!000".
std::string SoundCode(std::string_view text);

}  // namespace norvane::views
