#pragma once
// The small rules for texts that every layer applies: blank tests, trimming
// and quoting. Program texts are blank padded, so "blank" means spaces only
// unless a caller names other characters.

#include <string>
#include <string_view>

namespace norvane::platform {

inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// True when `text` is empty or holds only spaces.
bool IsBlank(std::string_view text);

// `text` without its leading, trailing or both leading and trailing
// characters of `blanks`.
std::string_view TrimLeft(std::string_view text, std::string_view blanks = kSpaces);
std::string_view TrimRight(std::string_view text, std::string_view blanks = kSpaces);
std::string_view Trim(std::string_view text, std::string_view blanks = kSpaces);

// `text` in single quotes, each quote inside doubled: the literal form of
// the expression language and of the date and time formats.
std::string Quoted(std::string_view text);

}  // namespace norvane::platform
