/*
 * Helpers for reading a file declaration: classifying field types, counting array elements,
 * fetching texts by their length convention and locating a key by its address.
 */
#include "drivers/declaration.h"

#include <cstring>

#include "drivers/driver.h"

namespace norvane::drivers {

bool IsStringType(FieldType type) {
  return type == FieldType::kString || type == FieldType::kCString || type == FieldType::kPString;
}

bool IsDecimalType(FieldType type) {
  return type == FieldType::kDecimal || type == FieldType::kPDecimal;
}

std::string_view WithoutPrefix(std::string_view label) {
  // Only the first colon counts: "A:B:C" gives "B:C".
  const auto colon = label.find(':');
  return colon == std::string_view::npos ? label : label.substr(colon + 1);
}

std::uint32_t FieldDeclaration::element_count() const {
  // Starting from 1 makes a field without dimensions count as one element; dimensions 3 and 4 give
  // 12, and a zero dimension gives 0.
  std::uint32_t count = 1;
  for (std::uint32_t dimension : dimensions) count *= dimension;
  return count;
}

std::string DeclaredText::Read() const {
  if (text == nullptr) return {};
  if (length == -1) return std::string(text);
  // The length byte is read as unsigned, so lengths from 128 to 255 do not turn negative.
  if (length == -2) return std::string(text + 1, static_cast<unsigned char>(text[0]));
  if (length < 0) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

FileDeclaration::FileDeclaration() = default;
FileDeclaration::~FileDeclaration() = default;

int FileDeclaration::KeyIndex(const KeyDeclaration* key) const {
  if (key == nullptr || keys.empty()) return -1;
  const KeyDeclaration* first = keys.data();
  // Identity is by address, not content: a copy of a key with equal components gives -1.
  if (key < first || key >= first + keys.size()) return -1;
  return static_cast<int>(key - first);
}

}  // namespace norvane::drivers
