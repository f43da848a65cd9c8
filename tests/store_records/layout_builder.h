#pragma once
// Builds table layouts for the tests: a record group over the fields added
// one after another, and keys over them.

#include <string>
#include <utility>
#include <vector>

#include "store/key_collation.h"
#include "store/record_layout.h"

namespace norvane::store::testing {

class LayoutBuilder {
 public:
  LayoutBuilder() { layout_.fields.push_back(Field(FieldType::kGroup, 0, "REC")); }

  // Appends a field at the running end of the record.
  LayoutBuilder& Add(FieldType type, std::uint16_t size, std::string name,
                     std::uint16_t count = 1) {
    FieldDescription field = Field(type, size, std::move(name));
    field.offset = end_;
    field.element_count = count;
    field.total_size = static_cast<std::uint16_t>(size * count);
    if (type == FieldType::kDecimal) field.element_size = static_cast<std::uint8_t>(size);
    if (IsStringType(type)) field.element_length = size;
    end_ = static_cast<std::uint16_t>(end_ + field.total_size);
    layout_.fields.push_back(std::move(field));
    return *this;
  }

  // Appends a field that lies over an earlier one at `offset`.
  LayoutBuilder& Over(FieldType type, std::uint16_t size, std::uint16_t offset, std::string name) {
    FieldDescription field = Field(type, size, std::move(name));
    field.offset = offset;
    field.total_size = size;
    layout_.fields.push_back(std::move(field));
    return *this;
  }

  // A key over fields given by their index in the field list (the record
  // group is field 0); a negative index makes the component descending.
  LayoutBuilder& Key(std::vector<int> fields, std::uint8_t attributes = 0) {
    KeyDescription key;
    key.number = static_cast<std::uint8_t>(layout_.keys.size());
    key.label = "KEY" + std::to_string(key.number);
    key.attributes = attributes;
    for (int field : fields) {
      key.components.push_back({static_cast<std::uint16_t>(field < 0 ? -field : field), field < 0});
    }
    layout_.keys.push_back(std::move(key));
    return *this;
  }

  LayoutBuilder& Memo(std::string label, std::uint32_t size, std::uint16_t attributes = 0) {
    MemoDescription memo;
    memo.label = std::move(label);
    memo.size = size;
    memo.attributes = attributes;
    layout_.memos.push_back(std::move(memo));
    return *this;
  }

  // The layout with the record group sized and overlay marks set.
  TableLayout Build() {
    TableLayout layout = layout_;
    layout.record_length = end_;
    layout.fields[0].total_size = end_;
    layout.fields[0].group_fields = static_cast<std::uint16_t>(layout.fields.size() - 1);
    CheckLayout(layout);
    return layout;
  }

 private:
  static FieldDescription Field(FieldType type, std::uint16_t size, std::string name) {
    FieldDescription field;
    field.type = type;
    field.name = name;
    field.label = std::move(name);
    field.total_size = size;
    return field;
  }

  TableLayout layout_;
  std::uint16_t end_ = 0;
};

// The default locale's tables: identity order, A-Z paired with a-z, digits.
inline CollationTables DefaultTables() {
  CollationTables tables;
  for (int c = 0; c < 256; ++c) {
    tables.ansi_weights[c] = tables.oem_weights[c] = tables.case_partners[c] =
        static_cast<std::uint8_t>(c);
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    tables.case_partners[c] = static_cast<std::uint8_t>(c + 32);
    tables.case_partners[c + 32] = static_cast<std::uint8_t>(c);
    tables.classes[c] = kClassUpper;
    tables.classes[c + 32] = kClassLower;
  }
  for (int c = '0'; c <= '9'; ++c) tables.classes[c] = kClassDigit;
  return tables;
}

}  // namespace norvane::store::testing
