#pragma once
// The process-wide locale: collating order, case pairs, digraphs, month names,
// AM/PM texts, the system date and time layouts, the data character set and
// the flags read from the environment file. Set up once at start-up by
// LoadLocale and read everywhere text is compared, cased or formatted.

#include <string>
#include <string_view>

namespace norvane::views {

enum class CharacterSet { kAnsi, kOem };
enum class CaseMode { kSensitive, kIgnoreCase };

// Defaults, then the system's international settings, then the environment
// file beside the program. Failures are silent.
void LoadLocale();
// Back to the built-in defaults (identity order, A-Z/a-z, English names, ...)
// with the system layouts rebuilt from default settings; clears message overrides.
void ResetLocale();
// Reads the system's international settings: system layouts and system AM/PM texts.
void ApplySystemSettings();
// Applies a file of NAME=value settings; a missing file is ignored. The path
// "WINDOWS" (any case) applies the system's collating order, case pairs and
// AM/PM texts instead.
void ApplyEnvironmentFile(std::string_view path);
// The program's own path with its extension replaced by ".ENV".
std::string EnvironmentFilePath();

// Collating weight of a character in the table for ANSI text and for OEM text.
unsigned char CollatingWeight(unsigned char c);
unsigned char OemCollatingWeight(unsigned char c);
// Compares by collating weight after digraph expansion; the shorter text
// counts as padded with blanks. With kIgnoreCase both are upper-cased first.
// Negative, zero or positive.
int CollateCompare(std::string_view a, std::string_view b,
                   CaseMode mode = CaseMode::kSensitive);
// Each digraph character replaced by its two characters (unchanged without digraphs).
std::string ExpandDigraphs(std::string_view text);

// Case conversion through the locale case table.
unsigned char ToUpper(unsigned char c);
unsigned char ToLower(unsigned char c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// A letter is a character with a case partner.
bool IsLetter(unsigned char c);
bool IsUpper(unsigned char c);
bool IsLower(unsigned char c);
bool IsDigit(unsigned char c);

// Month 1-12: full name (up to 12 characters) and abbreviation (up to 3).
const std::string& MonthName(int month);
const std::string& MonthAbbreviation(int month);
// AM/PM texts of the locale (pictures @T3, @T6) and of the system settings
// (pictures @T7, @T8); up to 2 characters each.
const std::string& AmText();
const std::string& PmText();
const std::string& SystemAmText();
const std::string& SystemPmText();

// Layouts of the system pictures @D17, @D18, @T7 and @T8, one character per
// position:
//   m / M  month digit, zero / blank fill       d / D  day digit, zero / blank fill
//   y      year digit (two or four of them)     U / N  month-name letter, upper-cased / as stored
//   h / H  hour digit, zero / blank fill        i      minute digit
//   s      second digit                         X      AM/PM marker (two of them)
//   'c     the literal character c              any other character: a separator
const std::string& SystemShortDateLayout();
const std::string& SystemLongDateLayout();
const std::string& SystemShortTimeLayout();
const std::string& SystemLongTimeLayout();

CharacterSet DataCharacterSet();
bool LongFileNames();
// The "ZELSYSTEMCHARSET" setting as written (empty when not set).
const std::string& SystemFontCharset();

}  // namespace norvane::views
