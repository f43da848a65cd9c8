#pragma once
// The locale's state, shared by the units that read and change it
// (locale.cpp for lookups and defaults, locale_settings.cpp for the system
// settings and the environment file).

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "text/locale.h"

namespace norvane::views::detail {

inline constexpr unsigned char kUpperFlag = 1;
inline constexpr unsigned char kLowerFlag = 2;
inline constexpr unsigned char kDigitFlag = 4;
inline constexpr std::size_t kMaxDigraphs = 16;

struct Digraph {
  unsigned char character;
  char first, second;
};

struct LocaleTables {
  std::array<unsigned char, 256> ansi_weights{};
  std::array<unsigned char, 256> oem_weights{};
  std::array<unsigned char, 256> case_partner{};  // the character itself when it has none
  std::array<unsigned char, 256> class_flags{};
  std::array<std::string, 12> month_names;
  std::array<std::string, 12> month_abbreviations;
  std::string am_text, pm_text;
  std::string system_am_text, system_pm_text;
  std::string short_date_layout, long_date_layout;
  std::string short_time_layout, long_time_layout;
  std::map<unsigned char, Digraph> digraphs;
  CharacterSet data_character_set = CharacterSet::kAnsi;
  bool long_file_names = false;
  std::string system_font_charset;
};

LocaleTables& Tables();

// Identity weights in both tables.
void ResetCollation(LocaleTables& tables);
// A-Z paired with a-z, 0-9 flagged as digits, nothing else.
void ResetCaseTable(LocaleTables& tables);
// Pairs upper with lower in the case table.
void PairCase(LocaleTables& tables, unsigned char upper, unsigned char lower);
// The system layouts and system AM/PM texts built from the settings `setting`
// answers (nullopt: the default of that key).
using SettingLookup = std::optional<std::string> (*)(std::string_view key);
void BuildSystemSettings(LocaleTables& tables, SettingLookup setting);

// Collating weights from an order text (see collating_order.cpp).
std::array<unsigned char, 256> WeightsFromOrder(std::string_view order);
// Sets both collating tables from an order text written in the data
// character set; an empty text resets both to identity.
void ApplyCollatingOrder(LocaleTables& tables, std::string_view order);
// The order of the system's comparison of one-character texts, applied to both tables.
void ApplySystemCollatingOrder(LocaleTables& tables);
// Case pairs from the system's classification of characters 128 to 255.
void ApplySystemCasePairs(LocaleTables& tables);

}  // namespace norvane::views::detail
