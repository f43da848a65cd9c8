// Loading the locale at start-up and applying environment files.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/charset.h"
#include "platform/names.h"
#include "platform/os_error.h"
#include "text/environment_file.h"
#include "text/locale.h"
#include "text/locale_tables.h"
#include "text/messages.h"

namespace norvane::views {
namespace {

using detail::LocaleTables;

constexpr std::string_view kMessagePrefix = "ZELMSG";
constexpr std::size_t kMaxMonthName = 12;
constexpr std::size_t kMaxAbbreviation = 3;
constexpr std::size_t kMaxAmPm = 2;
// Nine digits give at most 999999999, which fits a 32-bit int, so std::stoi below cannot overflow.
constexpr std::size_t kMaxMessageDigits = 9;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must match because CollateCompare pads with blanks and would take "OEM" and "OEM  "
  // as equal.
  return a.size() == b.size() && CollateCompare(a, b, CaseMode::kIgnoreCase) == 0;
}

std::string FirstItem(const std::vector<std::string>& items) {
  return items.empty() ? std::string() : items.front();
}

// The message number of a "ZELMSG<n>" name, 0 for any other name. The prefix
// is compared by collating weight, character for character.
int MessageNumber(std::string_view name) {
  // At least one digit must follow the prefix. "ZELMSG007" gives 7, while "ZELMSG0" gives 0 and so
  // counts as no message name.
  if (name.size() <= kMessagePrefix.size() || name.size() > kMessagePrefix.size() + kMaxMessageDigits)
    return 0;
  for (std::size_t i = 0; i < kMessagePrefix.size(); ++i) {
    if (CollatingWeight(static_cast<unsigned char>(name[i])) !=
        CollatingWeight(static_cast<unsigned char>(kMessagePrefix[i])))
      return 0;
  }
  const std::string_view digits = name.substr(kMessagePrefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(std::string(digits));
}

// The value as one text: the quoted text when it starts with a quote.
std::string SingleText(const std::string& value) {
  // An unquoted value is kept whole, with its blanks and commas, instead of being split into
  // items.
  return !value.empty() && value.front() == '"' ? FirstItem(SplitItems(value)) : value;
}

void SetNames(std::array<std::string, 12>& names, const std::vector<std::string>& items,
              std::size_t max_length) {
  // Fewer than 12 items leave the remaining names as they were; items past the twelfth are
  // ignored.
  for (std::size_t m = 0; m < std::min<std::size_t>(12, items.size()); ++m)
    names[m] = items[m].substr(0, max_length);
}

void SetCaseTable(LocaleTables& tables, const std::vector<std::string>& items) {
  if (SameIgnoringCase(FirstItem(items), "WINDOWS")) {
    detail::ApplySystemCasePairs(tables);
    return;
  }
  // The two items list upper-case and lower-case characters position by position. Without two
  // items of equal length the present table stays.
  if (items.size() < 2 || items[0].size() != items[1].size()) return;
  detail::ResetCaseTable(tables);
  for (std::size_t i = 0; i < items[0].size(); ++i) {
    const auto upper = static_cast<unsigned char>(items[0][i]);
    const auto lower = static_cast<unsigned char>(items[1][i]);
    // Codes below 128 are skipped, so the A-Z pairs set by the reset cannot be changed from the
    // file.
    if (upper >= 128 && lower >= 128) detail::PairCase(tables, upper, lower);
  }
}

void SetAmPm(LocaleTables& tables, const std::vector<std::string>& items) {
  if (SameIgnoringCase(FirstItem(items), "WINDOWS")) {
    // Copies the texts held at this moment, so the system settings must have been applied before,
    // as LoadLocale does.
    tables.am_text = tables.system_am_text;
    tables.pm_text = tables.system_pm_text;
    return;
  }
  // Each text changes only if its item is present: a single item sets AM and leaves PM.
  if (!items.empty()) tables.am_text = items[0].substr(0, kMaxAmPm);
  if (items.size() > 1) tables.pm_text = items[1].substr(0, kMaxAmPm);
}

void SetDigraphs(LocaleTables& tables, const std::vector<std::string>& items) {
  // The new list replaces the old one, so an empty value removes the digraphs.
  tables.digraphs.clear();
  for (const std::string& item : items) {
    // An item is the character followed by its two replacements: "Xab" makes X compare as "ab".
    // Other lengths are skipped, and once the table is full so are the remaining items.
    if (item.size() != 3 || tables.digraphs.size() == detail::kMaxDigraphs) continue;
    const auto c = static_cast<unsigned char>(item[0]);
    tables.digraphs[c] = detail::Digraph{c, item[1], item[2]};
  }
}

void SetCollatingOrder(LocaleTables& tables, const std::string& value) {
  // Taken as one text because blanks and commas are themselves characters to be ordered.
  const std::string order = SingleText(value);
  if (SameIgnoringCase(order, "WINDOWS")) {
    detail::ApplySystemCollatingOrder(tables);
  } else {
    detail::ApplyCollatingOrder(tables, order);
  }
}

// Applies one setting to the shared tables; an unknown name has no effect. Names are compared
// through those same tables, so settings applied earlier take part in the matching.
void ApplySetting(const EnvironmentSetting& setting) {
  LocaleTables& tables = detail::Tables();
  const std::string& name = setting.name;
  // Handled before the conversion below, because ApplyCollatingOrder needs the order in the data
  // character set and converts it itself.
  if (SameIgnoringCase(name, "ZELCOLSEQ")) {
    SetCollatingOrder(tables, setting.value);
    return;
  }
  // Uses the character set in force now, so ZELCHARSET affects the settings that follow it in the
  // file, not those before it.
  const std::string value = tables.data_character_set == CharacterSet::kOem
                                ? platform::OemToAnsi(setting.value)
                                : setting.value;
  if (const int message = MessageNumber(name); message != 0) {
    SetMessageOverride(message, SingleText(value));
    return;
  }
  const std::vector<std::string> items = SplitItems(value);
  if (SameIgnoringCase(name, "ZELCHARSET")) {
    tables.data_character_set =
        SameIgnoringCase(FirstItem(items), "OEM") ? CharacterSet::kOem : CharacterSet::kAnsi;
  } else if (SameIgnoringCase(name, "ZELCASE")) {
    SetCaseTable(tables, items);
  } else if (SameIgnoringCase(name, "ZELMONTH")) {
    SetNames(tables.month_names, items, kMaxMonthName);
  } else if (SameIgnoringCase(name, "ZELMON")) {
    SetNames(tables.month_abbreviations, items, kMaxAbbreviation);
  } else if (SameIgnoringCase(name, "ZELAMPM")) {
    SetAmPm(tables, items);
  } else if (SameIgnoringCase(name, "ZELDIGRAPH")) {
    SetDigraphs(tables, items);
  } else if (SameIgnoringCase(name, "ZELBUTTON")) {
    // Items go to consecutive message numbers: the first to kFirstButtonMessage, the second to the
    // number after it.
    for (std::size_t k = 0; k < items.size(); ++k)
      SetMessageOverride(kFirstButtonMessage + static_cast<int>(k), items[k]);
  } else if (SameIgnoringCase(name, "ZELLFN")) {
    // Any value other than "ON" turns the flag off.
    tables.long_file_names = SameIgnoringCase(FirstItem(items), "ON");
  } else if (SameIgnoringCase(name, "ZELSYSTEMCHARSET")) {
    tables.system_font_charset = FirstItem(items);
  }
}

// Month names, digraphs and the data character set are left as they are.
void ApplySystemLocale() {
  LocaleTables& tables = detail::Tables();
  detail::ApplySystemCollatingOrder(tables);
  detail::ApplySystemCasePairs(tables);
  tables.am_text = tables.system_am_text;
  tables.pm_text = tables.system_pm_text;
}

}  // namespace

std::string EnvironmentFilePath() {
  std::error_code error;
  // On Linux this link names the running executable. If it cannot be read the result is empty, and
  // LoadLocale then skips the file.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return platform::ReplaceExtension(program.string(), ".ENV");
}

void ApplyEnvironmentFile(std::string_view path) {
  if (SameIgnoringCase(path, "WINDOWS")) {
    ApplySystemLocale();
    return;
  }
  const auto settings = ReadEnvironmentFile(std::string(path));
  if (!settings) return;
  // Applied in file order, so a later setting of the same name acts on what the earlier one left.
  for (const EnvironmentSetting& setting : *settings) ApplySetting(setting);
}

void LoadLocale() {
  // The order matters: the reset would wipe out anything applied before it, the system settings
  // supply the AM/PM texts that "WINDOWS" copies, and the file comes last so that it wins.
  ResetLocale();
  ApplySystemSettings();
  const std::string path = EnvironmentFilePath();
  if (!path.empty()) ApplyEnvironmentFile(path);
  // Sets the stored error to kOsOk, so that a failure during loading, such as an absent file, is
  // not seen by later code.
  platform::SetLastOsError(platform::kOsOk);
}

}  // namespace norvane::views
