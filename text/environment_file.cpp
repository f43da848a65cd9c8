/*
 * Turns the text of an environment file into name and value pairs, and a value into a list of
 * items. ReadEnvironmentFile loads the bytes for ParseEnvironmentText, which cuts lines and passes
 * the two sides of the equals sign to SettingName and SettingValue. SplitItems is a separate step
 * for callers that want a list, and works on a value already decoded.
 */
#include "text/environment_file.h"

#include <fstream>
#include <iterator>

namespace norvane::views {
namespace {

constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kMaxNameLength = 31;
constexpr std::size_t kMaxValueLength = 1024;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks are dropped anywhere, so "ZEL CASE" reads as "ZELCASE", while a tab or other control
// character ends the name.
std::string SettingName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (IsControl(c)) break;
    if (c != ' ') name += c;
  }
  return name.substr(0, kMaxNameLength);
}

// "<65>" is 'A' (the character ending the number is dropped), "<<" is '<'.
std::string DecodeEscapes(std::string_view text) {
  std::string decoded;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos++];
    // A '<' at the very end has nothing to escape and stays as it is.
    if (c != '<' || pos >= text.size()) {
      decoded += c;
    } else if (text[pos] == '<') {
      decoded += '<';
      ++pos;
    } else if (IsDecimalDigit(text[pos])) {
      unsigned code = 0;
      while (pos < text.size() && IsDecimalDigit(text[pos])) code = code * 10 + (text[pos++] - '0');
      // Just the low eight bits count: "<321>" gives 321 - 256 = 65, 'A'.
      decoded += static_cast<char>(code & 0xFF);
      if (pos < text.size()) ++pos;
    } else {
      decoded += c;
    }
  }
  return decoded;
}

std::string SettingValue(std::string_view text) {
  // The length limit applies to the text as written, before escapes shrink it. Decoding comes
  // before trimming, so a "<32>" at either end is trimmed too.
  std::string value = DecodeEscapes(text.substr(0, kMaxValueLength));
  const std::size_t last = value.find_last_not_of(" \t");
  value.erase(last == std::string::npos ? 0 : last + 1);
  // Leading tabs stay; trailing ones were removed above.
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

// A quoted item starting at value[pos] == '"'; pos ends after the closing quote.
std::string QuotedItem(std::string_view value, std::size_t& pos) {
  std::string item;
  ++pos;
  while (pos < value.size()) {
    if (value[pos] == '"') {
      if (pos + 1 < value.size() && value[pos + 1] == '"') {
        item += '"';
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    item += value[pos++];
  }
  // Without a closing quote the item runs to the end of the value.
  return item;
}

}  // namespace

std::vector<EnvironmentSetting> ParseEnvironmentText(std::string_view text) {
  // Without the mark, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find(kEndOfFile));
  std::vector<EnvironmentSetting> settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first equals sign splits the line, so a value may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name = SettingName(line.substr(0, equals));
    if (name.empty()) continue;
    settings.push_back({std::move(name), SettingValue(line.substr(equals + 1))});
  }
  return settings;
}

std::optional<std::vector<EnvironmentSetting>> ReadEnvironmentFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return ParseEnvironmentText(text);
}

std::vector<std::string> SplitItems(std::string_view value) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  const auto skip_blanks = [&] {
    while (pos < value.size() && value[pos] == ' ') ++pos;
  };
  while (true) {
    skip_blanks();
    if (pos >= value.size()) break;
    // A comma met where an item should start stands for an empty item.
    if (value[pos] == ',') {
      items.emplace_back();
      ++pos;
      continue;
    }
    if (value[pos] == '"') {
      items.push_back(QuotedItem(value, pos));
    } else {
      const std::size_t end = value.find_first_of(" ,", pos);
      items.emplace_back(value.substr(pos, end - pos));
      pos = end == std::string_view::npos ? value.size() : end;
    }
    skip_blanks();
    // The comma after an item belongs to it: "a,,b" gives "a", "" and "b", but "a," gives just
    // "a".
    if (pos < value.size() && value[pos] == ',') ++pos;
  }
  return items;
}

}  // namespace norvane::views
