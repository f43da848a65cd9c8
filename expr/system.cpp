/*
 * Looks up one entry of an INI-style settings file and resolves path names for expressions.
 * SettingsValue reads the file from the top on each call and keeps nothing between calls; whatever
 * it cannot find gives the fallback. Both path functions answer the current directory for an empty
 * path.
 */
#include "expr/system.h"

#include <filesystem>
#include <fstream>

#include "platform/file.h"
#include "platform/text_rules.h"
#include "text/locale.h"

namespace norvane::views {

namespace {

constexpr std::size_t kMaxSectionLength = 64;
constexpr std::size_t kMaxValueLength = 1024;
constexpr std::size_t kMaxFileNameLength = 260;

std::string_view Trim(std::string_view text) { return platform::Trim(text, " \t\r"); }

bool SameName(std::string_view a, std::string_view b) {
  return CollateCompare(a, b, CaseMode::kIgnoreCase) == 0;
}

// Colons are refused as well as slashes, and "." and ".." because they name directories.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

std::string SettingsValue(std::string_view section, std::string_view entry,
                          std::string_view fallback, std::string_view file) {
  section = section.substr(0, kMaxSectionLength);
  entry = entry.substr(0, kMaxSectionLength);
  file = file.substr(0, kMaxFileNameLength);
  const std::string result(fallback.substr(0, kMaxValueLength));
  if (!IsPlainFileName(file)) return result;
  // A file that does not open yields no lines, so the loop is skipped and the fallback is
  // returned.
  std::ifstream in{std::string(file)};
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    const std::string_view text = Trim(line);
    if (text.starts_with('[')) {
      const std::size_t close = text.find(']');
      // A header without "]" ends the section before it, as it matches no name.
      in_section = close != std::string_view::npos && SameName(Trim(text.substr(1, close - 1)), section);
      continue;
    }
    const std::size_t equals = text.find('=');
    if (in_section && equals != std::string_view::npos && SameName(Trim(text.substr(0, equals)), entry)) {
      // The first match wins, and the split is at the first "=": "a=b=c" gives "b=c".
      return std::string(Trim(text.substr(equals + 1)).substr(0, kMaxValueLength));
    }
  }
  return result;
}

std::string ShortPath(std::string_view path) {
  return path.empty() ? std::filesystem::current_path().string()
                      : platform::ShortPathName(std::string(path));
}

std::string LongPath(std::string_view path) {
  return path.empty() ? std::filesystem::current_path().string()
                      : platform::FullPathName(std::string(path));
}

}  // namespace norvane::views
