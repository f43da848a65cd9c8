/*
 * Keeps the process-wide locale tables in one object and answers comparisons, case conversions and
 * name lookups from them. The object is filled with defaults when first used, and later changed in
 * place through Tables() by the code that applies settings. Text comparison expands digraphs,
 * folds case if asked, and then compares ANSI weights position by position. The functions that
 * return string references point into the shared object, so a reset or a new setting changes the
 * text seen through them.
 */
#include "text/locale.h"

#include <algorithm>

#include "text/locale_tables.h"
#include "text/messages.h"

namespace norvane::views {
namespace detail {
namespace {

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};

// Returns nothing whatever the name, so the defaults do not depend on the machine's own settings.
std::optional<std::string> NoSetting(std::string_view) { return std::nullopt; }

LocaleTables DefaultTables() {
  LocaleTables tables;
  ResetCollation(tables);
  ResetCaseTable(tables);
  for (int m = 0; m < 12; ++m) {
    tables.month_names[m] = kMonthNames[m];
    // Takes the first three letters, "Sep" for "September".
    tables.month_abbreviations[m] = std::string(kMonthNames[m], 3);
  }
  tables.am_text = "AM";
  tables.pm_text = "PM";
  BuildSystemSettings(tables, NoSetting);
  return tables;
}

}  // namespace

LocaleTables& Tables() {
  // Built on the first call. Nothing called by DefaultTables may use Tables(), because re-entering
  // the initialisation of a static is undefined; the helpers here therefore take the tables as a
  // parameter.
  static LocaleTables tables = DefaultTables();
  return tables;
}

// With each weight equal to its code, text sorts by unsigned byte value.
void ResetCollation(LocaleTables& tables) {
  for (int c = 0; c < 256; ++c) {
    tables.ansi_weights[c] = static_cast<unsigned char>(c);
    tables.oem_weights[c] = static_cast<unsigned char>(c);
  }
}

void ResetCaseTable(LocaleTables& tables) {
  for (int c = 0; c < 256; ++c) {
    // A character that is its own partner and has no flags has no case.
    tables.case_partner[c] = static_cast<unsigned char>(c);
    tables.class_flags[c] = 0;
  }
  for (unsigned char c = 'A'; c <= 'Z'; ++c)
    PairCase(tables, c, static_cast<unsigned char>(c - 'A' + 'a'));
  for (unsigned char c = '0'; c <= '9'; ++c) tables.class_flags[c] = kDigitFlag;
}

// The flags are assigned, not combined, so pairing a character replaces the class it had.
void PairCase(LocaleTables& tables, unsigned char upper, unsigned char lower) {
  tables.case_partner[upper] = lower;
  tables.case_partner[lower] = upper;
  tables.class_flags[upper] = kUpperFlag;
  tables.class_flags[lower] = kLowerFlag;
}

}  // namespace detail

namespace {

using detail::Tables;

// Months out of range use the nearest end: 0 gives January, 13 gives December.
int MonthIndex(int month) { return std::clamp(month, 1, 12) - 1; }

unsigned char UpperOf(const detail::LocaleTables& tables, unsigned char c) {
  return (tables.class_flags[c] & detail::kLowerFlag) != 0 ? tables.case_partner[c] : c;
}

// Compares weight by weight, the shorter text padded with blanks; with
// kIgnoreCase each character (not the padding) is upper-cased first.
int CompareWeights(std::string_view a, std::string_view b, CaseMode mode) {
  const detail::LocaleTables& tables = Tables();
  const bool ignore_case = mode == CaseMode::kIgnoreCase;
  // Weights are returned as int so that their difference can be negative.
  auto weight = [&](char c) -> int {
    const auto u = static_cast<unsigned char>(c);
    return tables.ansi_weights[ignore_case ? UpperOf(tables, u) : u];
  };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int difference = weight(a[i]) - weight(b[i]); difference != 0) return difference;
  }
  // The rest of the longer text is compared with this weight, so "ab" equals "ab  ".
  const int blank = tables.ansi_weights[' '];
  for (std::size_t i = common; i < a.size(); ++i) {
    if (const int difference = weight(a[i]) - blank; difference != 0) return difference;
  }
  for (std::size_t i = common; i < b.size(); ++i) {
    // With identity weights, "ab" against "ab" plus a tab gives 32 - 9 = 23, so the shorter text
    // sorts after the longer one.
    if (const int difference = blank - weight(b[i]); difference != 0) return difference;
  }
  return 0;
}

}  // namespace

void ResetLocale() {
  // Assigns into the existing object, so references to the tables stay valid. Message overrides
  // are kept elsewhere and need their own call.
  Tables() = detail::DefaultTables();
  ClearMessageOverrides();
}

unsigned char CollatingWeight(unsigned char c) { return Tables().ansi_weights[c]; }
unsigned char OemCollatingWeight(unsigned char c) { return Tables().oem_weights[c]; }

std::string ExpandDigraphs(std::string_view text) {
  const auto& digraphs = Tables().digraphs;
  if (digraphs.empty()) return std::string(text);
  std::string expanded;
  expanded.reserve(text.size() + 8);
  // One pass: the two characters put in are not looked up again, even if one is itself a digraph
  // character.
  for (char c : text) {
    auto found = digraphs.find(static_cast<unsigned char>(c));
    if (found == digraphs.end()) {
      expanded += c;
    } else {
      expanded += found->second.first;
      expanded += found->second.second;
    }
  }
  return expanded;
}

int CollateCompare(std::string_view a, std::string_view b, CaseMode mode) {
  // Without digraphs the texts are compared directly, which avoids two copies.
  if (Tables().digraphs.empty()) return CompareWeights(a, b, mode);
  // Expansion comes before upper-casing, so a digraph is found by its exact code and its two
  // replacement characters are then folded like other text.
  return CompareWeights(ExpandDigraphs(a), ExpandDigraphs(b), mode);
}

unsigned char ToUpper(unsigned char c) { return UpperOf(Tables(), c); }
// Checking the flag first matters, because the partner of a lower-case letter is its upper-case
// form.
unsigned char ToLower(unsigned char c) { return IsUpper(c) ? Tables().case_partner[c] : c; }

std::string ToUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
  return result;
}

std::string ToLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
  return result;
}

bool IsUpper(unsigned char c) { return (Tables().class_flags[c] & detail::kUpperFlag) != 0; }
bool IsLower(unsigned char c) { return (Tables().class_flags[c] & detail::kLowerFlag) != 0; }
bool IsLetter(unsigned char c) { return IsUpper(c) || IsLower(c); }
bool IsDigit(unsigned char c) { return (Tables().class_flags[c] & detail::kDigitFlag) != 0; }

const std::string& MonthName(int month) { return Tables().month_names[MonthIndex(month)]; }
const std::string& MonthAbbreviation(int month) {
  return Tables().month_abbreviations[MonthIndex(month)];
}
const std::string& AmText() { return Tables().am_text; }
const std::string& PmText() { return Tables().pm_text; }
const std::string& SystemAmText() { return Tables().system_am_text; }
const std::string& SystemPmText() { return Tables().system_pm_text; }

const std::string& SystemShortDateLayout() { return Tables().short_date_layout; }
const std::string& SystemLongDateLayout() { return Tables().long_date_layout; }
const std::string& SystemShortTimeLayout() { return Tables().short_time_layout; }
const std::string& SystemLongTimeLayout() { return Tables().long_time_layout; }

CharacterSet DataCharacterSet() { return Tables().data_character_set; }
bool LongFileNames() { return Tables().long_file_names; }
const std::string& SystemFontCharset() { return Tables().system_font_charset; }

}  // namespace norvane::views
