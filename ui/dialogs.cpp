/*
 * Turns the text notations of dialogs and context menus into structures. A bar separates the parts
 * in each of them: message lines, filter descriptions with their patterns, and menu items.
 * ParseMenuText cuts the menu text into items and tracks the submenu depth, while ParseMenuItem
 * reads the marks and property list of one item. Numbers are given out only after the whole menu
 * is parsed.
 */
#include "ui/dialogs.h"

#include <cctype>
#include <cstdlib>

#include "ui/properties.h"

namespace norvane::ui {
namespace {

std::string WithoutMarks(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '&') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain;
}

// Reads the leading marks and the property list of one menu item.
MenuEntry ParseMenuItem(std::string text, int depth) {
  MenuEntry entry;
  entry.depth = depth;
  // Tested before the marks, since a lone "-" would otherwise be read as an unchecked item without
  // text.
  if (text == "-") {
    entry.separator = true;
    entry.text = text;
    return entry;
  }
  size_t pos = 0;
  // Marks may come in any order and the last check mark wins: "~+Open" gives a disabled, checked
  // "Open".
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '~') entry.disabled = true;
    else if (text[pos] == '+') entry.check = 1;
    else if (text[pos] == '-') entry.check = 2;
    else break;
  }
  if (pos < text.size() && text[pos] == '[') {
    size_t close = text.find(']', pos);
    // Without a closing bracket the rest of the item counts as the list and the text stays empty.
    std::string list = text.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1);
    pos = close == std::string::npos ? text.size() : close + 1;
    // Entries "number(value)" separated by commas; only the icon is used.
    size_t start = 0;
    while (start < list.size()) {
      size_t open = list.find('(', start);
      size_t comma = list.find(',', start);
      int number = std::atoi(list.substr(start).c_str());
      std::string value;
      // The parenthesis belongs to this entry only if it comes before the next comma; in
      // "5,31848(x)" the first entry has no value.
      if (open != std::string::npos && (comma == std::string::npos || open < comma)) {
        size_t shut = list.find(')', open);
        value = list.substr(open + 1, shut == std::string::npos ? std::string::npos : shut - open - 1);
        // Looks for the separator after the closing parenthesis, so commas inside a value do not
        // split it.
        comma = shut == std::string::npos ? std::string::npos : list.find(',', shut);
      }
      if (number == prop::kIcon) entry.icon = !value.empty() && value[0] == '~' ? value.substr(1) : value;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  entry.text = text.substr(pos);
  return entry;
}

}  // namespace

std::vector<std::string> MessageLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Gives at least one line, even for empty text, and keeps empty lines: "a||b" gives "a", "" and
  // "b".
  while (true) {
    size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return lines;
}

std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
  std::vector<std::string> parts = MessageLines(filter);
  std::vector<std::pair<std::string, std::string>> pairs;
  // A last description without a pattern is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

std::vector<MenuEntry> ParseMenuText(const std::string& text, int depth) {
  std::vector<MenuEntry> entries;
  std::string item;
  auto flush = [&] {
    // Empty items are skipped, so the bar after a "}" adds no entry.
    if (!item.empty()) entries.push_back(ParseMenuItem(item, depth));
    item.clear();
  };
  for (char c : text) {
    if (c == '|') {
      flush();
    } else if (c == '{') {
      // The title takes the depth outside its submenu; only the items after it lie one deeper.
      MenuEntry title = ParseMenuItem(item, depth);
      title.submenu = true;
      entries.push_back(title);
      item.clear();
      ++depth;
    } else if (c == '}') {
      flush();
      if (depth > 1) --depth;
    } else {
      item += c;
    }
  }
  flush();
  int number = 0;
  // Numbers run on through submenus: in "Open|More{A|-|B}|Quit", Open is 1, A 2, B 3 and Quit 4.
  // Disabled items are counted too.
  for (MenuEntry& entry : entries)
    if (!entry.separator && !entry.submenu) entry.number = ++number;
  return entries;
}

bool SameItemText(const std::string& item, const std::string& wanted) {
  return WithoutMarks(item) == WithoutMarks(wanted);
}

}  // namespace norvane::ui
