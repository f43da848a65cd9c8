#pragma once
// Reading environment files: lines of NAME=value with "<nnn>" character
// escapes, and the splitting of values into lists of items.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::views {

struct EnvironmentSetting {
  std::string name;   // blanks removed, at most 31 characters
  std::string value;  // escapes decoded, leading and trailing blanks removed
};

// The settings of a file in order; nothing when the file cannot be read.
std::optional<std::vector<EnvironmentSetting>> ReadEnvironmentFile(const std::string& path);
std::vector<EnvironmentSetting> ParseEnvironmentText(std::string_view text);

// Items separated by blanks or commas; an item may be quoted, with two double
// quotes inside standing for one. Each comma ends an item, so ",," holds an
// empty one.
std::vector<std::string> SplitItems(std::string_view value);

}  // namespace norvane::views
