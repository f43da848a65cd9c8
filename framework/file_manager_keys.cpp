// The file manager's keys: adding them with their attributes and components,
// and the key queries through which the view manager builds order and
// filter texts.

#include <algorithm>

#include "platform/text_rules.h"
#include "framework/file_manager.h"

namespace norvane::framework {
namespace {

constexpr std::size_t kMaxDescription = 80;

}  // namespace

// Call it after init, which empties KEYS and fills the FIELDS used here. The entry keeps the
// address of `key`, so the declaration must outlive it.
void FileManager::add_key(const drivers::KeyDeclaration& key, std::string_view description, bool auto_increment) {
  KeyEntry entry;
  entry.KEY = &key;
  entry.DESCRIPTION = std::string(description.substr(0, kMaxDescription));
  entry.AUTOINC = auto_increment;
  if (auto_increment) HASAUTOINC = 1;
  entry.DUPS = (key.attributes & (drivers::kKeyDeclDup | drivers::kKeyDeclIndex)) != 0;
  entry.NOCASE = (key.attributes & drivers::kKeyDeclNoCase) != 0;
  // Taken before the push_back below, so it is the 1-based place this entry will get: 1 for the
  // first key added, leaving 0 to mean none.
  if (key.attributes & drivers::kKeyDeclPrimary) PRIMARYKEY = static_cast<std::uint8_t>(KEYS.size() + 1);
  for (std::int32_t component : key.components) {
    // Positive: a field counted from 1, ascending; negative: the complement
    // of a field counted from 0, descending.
    const bool ascending = component > 0;
    // Component 3 gives index 2, ascending; component -3 gives ~(-3) = 2, descending. A component
    // of 0 becomes the largest size_t and is skipped by the range test.
    const size_t field = ascending ? static_cast<size_t>(component - 1) : static_cast<size_t>(~component);
    if (field >= FILE->fields.size()) continue;
    const drivers::FieldDeclaration& declaration = FILE->fields[field];
    KeyComponentEntry part;
    part.FIELD = FIELDS[field];
    part.ASCEND = ascending;
    part.FIELDNAME = entry.NOCASE && drivers::IsStringType(declaration.type) ? "UPPER(" + declaration.label + ")"
                                                                      : declaration.label;
    entry.FIELDS.push_back(std::move(part));
  }
  KEYS.push_back(std::move(entry));
}

// Keys are matched by address, not content, so callers must pass the same declaration object they
// added. The pointer returned is good only until KEYS changes.
const KeyEntry* FileManager::key_entry(const drivers::KeyDeclaration& key) const {
  auto found = std::find_if(KEYS.begin(), KEYS.end(), [&](const KeyEntry& entry) { return entry.KEY == &key; });
  return found == KEYS.end() ? nullptr : &*found;
}

// For components A ascending and B descending the text is "A,-B", and from = 2 gives "-B". A start
// below 1 counts as 1; one past the end gives an empty text.
std::string FileManager::key_components_text(const drivers::KeyDeclaration& key, int from) const {
  const KeyEntry* entry = key_entry(key);
  std::string text;
  if (!entry) return text;
  for (size_t i = static_cast<size_t>(std::max(from, 1)) - 1; i < entry->FIELDS.size(); ++i) {
    if (!text.empty()) text += ',';
    if (!entry->FIELDS[i].ASCEND) text += '-';
    text += entry->FIELDS[i].FIELDNAME;
  }
  return text;
}

std::string FileManager::key_field_label(const drivers::KeyDeclaration& key, int component) const {
  const KeyEntry* entry = key_entry(key);
  if (!entry || component < 1 || component > static_cast<int>(entry->FIELDS.size())) return {};
  return entry->FIELDS[component - 1].FIELDNAME;
}

views::ValueRef FileManager::key_field(const drivers::KeyDeclaration& key, int component) const {
  const KeyEntry* entry = key_entry(key);
  if (!entry || component < 1 || component > static_cast<int>(entry->FIELDS.size())) return {};
  return entry->FIELDS[component - 1].FIELD;
}

int FileManager::key_component_count(const drivers::KeyDeclaration& key) const {
  const KeyEntry* entry = key_entry(key);
  return entry ? static_cast<int>(entry->FIELDS.size()) : 0;
}

std::string FileManager::filter_literal(const drivers::KeyDeclaration& key, int component,
                                        const views::ValueRef& value) const {
  const views::ValueRef field = key_field(key, component);
  // The key's field, not the value, decides whether quotes are needed.
  const bool text = field.value_class() == views::ValueClass::kString;
  if (!text) return std::string(platform::TrimRight(value.Text()));
  const std::string quoted = platform::Quoted(std::string(platform::TrimRight(value.Text())));
  // Follows the wrapping add_key gave the label, so both sides of a filter comparison are in upper
  // case: O'Brien becomes UPPER('O''Brien').
  return key_field_label(key, component).find("UPPER(") != std::string::npos ? "UPPER(" + quoted + ")" : quoted;
}

}  // namespace norvane::framework
