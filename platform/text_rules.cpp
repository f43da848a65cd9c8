/*
 * Trims and tests by searching for the first or last character outside the blank set. The trims
 * return views into the caller's text, which must outlive them.
 */
#include "platform/text_rules.h"

namespace norvane::platform {

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // substr would throw for npos, so a text of nothing but blanks gives an empty view here.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimRight(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
  return TrimRight(TrimLeft(text, blanks), blanks);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    // it's becomes 'it''s'.
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

}  // namespace norvane::platform
