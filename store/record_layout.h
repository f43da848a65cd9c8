#pragma once
// The store's own description of a table: its fields, memos and keys, built
// from a file declaration when the declaration is bound (or read back from a
// stored table definition), and the checks that a layout must pass before the
// store accepts it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "store/record_types.h"

namespace norvane::store {

// A text of the layout that may be absent altogether (no NAME attribute, no
// picture), which the stored definition keeps apart from an empty text.
using OptionalText = std::optional<std::string>;

struct FieldDescription {
  FieldType type = FieldType::kEnd;
  std::uint16_t offset = 0;
  OptionalText name;            // the NAME attribute when there is one, else the label
  OptionalText label;
  OptionalText name_attribute;
  std::uint16_t group_fields = 0;    // groups: the number of fields inside
  std::uint16_t element_count = 1;   // product of the dimensions
  std::uint16_t total_size = 0;      // element count times element size
  std::uint16_t overlay = 0;         // 0, or 1 + ordinal of the field it overlays
  std::uint16_t ordinal = 0;         // place in the declaration, from 0
  std::uint8_t decimal_places = 0;   // DECIMAL and PDECIMAL
  std::uint8_t element_size = 0;     // DECIMAL and PDECIMAL
  std::uint16_t element_length = 0;  // the string types
  OptionalText picture;              // the string types

  bool operator==(const FieldDescription&) const = default;
};

enum MemoAttribute : std::uint16_t {
  kMemoBinary = 2,
  kMemoBlob = 4,
};

struct MemoDescription {
  OptionalText name_attribute;
  OptionalText label;
  std::uint32_t size = 0;
  std::uint16_t attributes = 0;

  bool is_blob() const { return (attributes & kMemoBlob) != 0; }
  bool is_binary() const { return (attributes & kMemoBinary) != 0; }
};

// Key attribute byte as the store keeps it.
enum KeyAttribute : std::uint8_t {
  kKeyDup = 0x01,
  kKeyOpt = 0x02,
  kKeyNoCase = 0x04,
  kKeyReserved = 0x08,
  kKeyPrimary = 0x10,
  kKeyIndex = 0x20,    // not kept up to date by record changes
  kKeyDynamic = 0x40,  // an INDEX declared without components
};

struct KeyComponent {
  std::uint16_t field = 0;  // index in the field list, from 0
  bool descending = false;

  bool operator==(const KeyComponent&) const = default;
};

struct KeyDescription {
  std::uint8_t number = 0;  // place in the declaration, 0 to 239
  OptionalText name_attribute;
  OptionalText label;
  std::uint8_t attributes = 0;
  std::vector<KeyComponent> components;

  bool unique() const { return (attributes & kKeyDup) == 0; }
  bool optional() const { return (attributes & kKeyOpt) != 0; }
  bool nocase() const { return (attributes & kKeyNoCase) != 0; }
  bool is_index() const { return (attributes & kKeyIndex) != 0; }
  bool is_dynamic() const { return (attributes & kKeyDynamic) != 0; }
};

struct TableLayout {
  std::uint32_t record_length = 0;
  std::vector<FieldDescription> fields;
  std::vector<MemoDescription> memos;
  std::vector<KeyDescription> keys;

  bool has_blob() const;
};

// Declaration limits of the store. A record is one item of the tree, after
// its 9-byte key: no longer than the longest item.
inline constexpr std::uint32_t kMaxRecordLength = 7522;
inline constexpr std::size_t kMaxKeys = 240;
inline constexpr std::uint32_t kMaxMemoSize = 64000;

// Builds the layout of a declaration and checks it (CheckLayout). Returns 0
// or the binding error.
int BindLayout(const drivers::FileDeclaration& file, TableLayout& layout);

// Completes a layout built from a declaration and checks it: sets each
// field's overlay mark and ordinal, and returns 0 or the binding error
// (47 limits exceeded, 75 malformed description or a key on an array,
// 79 a type the store does not accept).
int CheckLayout(TableLayout& layout);

}  // namespace norvane::store
