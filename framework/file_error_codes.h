#pragma once
// The one helper for the texts the file, relation and view managers store.

#include <string>
#include <string_view>

namespace norvane::framework {

// A text without its trailing blanks, as dynamic texts are stored.
inline std::string TrimmedRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

}  // namespace norvane::framework
