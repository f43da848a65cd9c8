#pragma once
// The two single-byte code pages of the application's text: ANSI (Windows-1252),
// in which all program text is held, and OEM (code page 437), in which data
// files may be written. Conversion between them and to and from Unicode, and
// the character classification of the ANSI code page, all from our own tables.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::platform {

unsigned char AnsiToOem(unsigned char c);
unsigned char OemToAnsi(unsigned char c);
std::string AnsiToOem(std::string_view text);
std::string OemToAnsi(std::string_view text);

// Unicode code point of an ANSI character, and back ('?' when unmapped).
char32_t AnsiToUnicode(unsigned char c);
unsigned char UnicodeToAnsi(char32_t c);
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Classification of ANSI characters as the system sees them.
bool IsSystemUpper(unsigned char c);
bool IsSystemLower(unsigned char c);
bool IsSystemAlpha(unsigned char c);
bool IsSystemDigit(unsigned char c);
unsigned char SystemToUpper(unsigned char c);
unsigned char SystemToLower(unsigned char c);
// The system's comparison of two one-character texts (negative, 0, positive):
// a linguistic order in which letters sort alphabetically with their accented
// forms and case variants next to each other.
int SystemCompareChars(unsigned char a, unsigned char b);

}  // namespace norvane::platform
