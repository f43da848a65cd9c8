#include "store/record_layout.h"

#include <algorithm>

#include "drivers/record_fields.h"
#include "store/item.h"
#include "store/record_items.h"
#include "drivers/error_codes.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

// The field that an overlay at `offset` lies over: the last earlier field at
// that offset that is not itself an overlay.
std::optional<std::uint16_t> OverlaidField(const std::vector<FieldDescription>& fields,
                                           std::size_t before, std::uint16_t offset) {
  for (std::size_t j = before; j-- > 0;) {
    if (fields[j].offset == offset && fields[j].overlay == 0) {
      return static_cast<std::uint16_t>(j);
    }
  }
  return std::nullopt;
}

// Walks the fields in declaration order, keeping the running end of the
// record's own bytes; a field that starts before that end overlays an earlier
// one, and so does every field inside a group that overlays.
int MarkOverlays(TableLayout& layout) {
  auto& fields = layout.fields;
  if (fields.empty()) return 0;
  const FieldDescription& record = fields.front();
  if (record.type != FieldType::kGroup || record.offset != 0 ||
      record.total_size != layout.record_length) {
    return drivers::error::kInvalidDescriptor;
  }
  struct OpenGroup {
    std::size_t last;       // index of the group's last field
    std::uint32_t end;      // offset one past its bytes
    std::uint16_t overlay;  // the group's overlay mark
  };
  std::vector<OpenGroup> groups;
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldDescription& field = fields[i];
    field.ordinal = static_cast<std::uint16_t>(i);
    field.overlay = 0;
    while (!groups.empty() && groups.back().last < i) {
      if (groups.back().overlay == 0) end = std::max(end, groups.back().end);
      groups.pop_back();
    }
    if (field.offset > end ||
        std::uint32_t{field.offset} + field.total_size > layout.record_length) {
      return drivers::error::kInvalidDescriptor;
    }
    if (!groups.empty() && groups.back().overlay != 0) {
      field.overlay = groups.back().overlay;
    } else if (field.offset < end) {
      auto over = OverlaidField(fields, i, field.offset);
      if (!over) return drivers::error::kInvalidDescriptor;
      field.overlay = static_cast<std::uint16_t>(*over + 1);
    }
    if (field.type == FieldType::kGroup) {
      groups.push_back({i + field.group_fields, std::uint32_t{field.offset} + field.total_size,
                        field.overlay});
    } else if (field.overlay == 0) {
      end = std::max<std::uint32_t>(end, field.offset + field.total_size);
    }
    if (!IsRecordType(field.type) && field.overlay == 0) return drivers::error::kUnsupportedType;
  }
  return 0;
}

// The size of one element of `field` as its type and description give it;
// 0 for a group and for the types whose element size is not kept.
std::uint32_t ElementSize(const FieldDescription& field) {
  if (const std::uint32_t fixed = drivers::FixedSize(field.type)) return fixed;
  if (IsDecimalType(field.type)) return field.element_size;
  if (IsStringType(field.type)) return field.element_length;
  return 0;
}

// Every field holds at least one element, its size is its element count
// times its element size, and only a group may have no bytes; a group's
// members lie inside it.
int CheckFieldSizes(const std::vector<FieldDescription>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDescription& field = fields[i];
    if (field.element_count == 0 || field.total_size % field.element_count != 0)
      return drivers::error::kInvalidDescriptor;
    const std::uint32_t element = ElementSize(field);
    if (element != 0 && std::uint32_t{field.element_count} * element != field.total_size)
      return drivers::error::kInvalidDescriptor;
    if (field.type != FieldType::kGroup) {
      if (field.total_size == 0) return drivers::error::kInvalidDescriptor;
      continue;
    }
    if (field.group_fields > fields.size() - 1 - i) return drivers::error::kInvalidDescriptor;
    const std::uint32_t end = std::uint32_t{field.offset} + field.total_size;
    for (std::size_t m = i + 1; m <= i + field.group_fields; ++m) {
      if (fields[m].offset < field.offset || std::uint32_t{fields[m].offset} + fields[m].total_size > end)
        return drivers::error::kInvalidDescriptor;
    }
  }
  return 0;
}

// A key entry is one item too: its encoded components (each as long as its
// field) after the same 9 bytes a record key takes.
int CheckKeys(const TableLayout& layout) {
  for (const KeyDescription& key : layout.keys) {
    std::size_t encoded_length = 0;
    for (const KeyComponent& component : key.components) {
      if (component.field >= layout.fields.size() ||
          layout.fields[component.field].element_count != 1) {
        return drivers::error::kInvalidDescriptor;
      }
      encoded_length += layout.fields[component.field].total_size;
    }
    if (encoded_length > kMaxRecordLength) return drivers::error::kInvalidDeclaration;
  }
  return 0;
}

OptionalText AttributeText(const std::string& text) {
  return text.empty() ? OptionalText() : OptionalText(text);
}

// The declaration's fields as the store describes them (their sizes were
// checked against the record before they are narrowed).
void BindFields(const drivers::FileDeclaration& file, std::vector<FieldDescription>& fields) {
  for (const drivers::FieldDeclaration& declared : file.fields) {
    FieldDescription field;
    field.type = declared.type;
    field.offset = static_cast<std::uint16_t>(declared.offset);
    // The stored structure names a field by its label in upper case, as
    // every program that declares the file writes and compares it.
    field.name = declared.name.empty() ? views::ToUpper(declared.label) : declared.name;
    field.label = declared.label;
    field.name_attribute = AttributeText(declared.name);
    field.group_fields = declared.group_fields;
    field.element_count = static_cast<std::uint16_t>(declared.element_count());
    field.total_size = static_cast<std::uint16_t>(declared.total_size());
    if (IsDecimalType(declared.type)) {
      field.decimal_places = declared.decimal_places;
      field.element_size = static_cast<std::uint8_t>(declared.size);
    } else if (IsStringType(declared.type)) {
      field.element_length = static_cast<std::uint16_t>(declared.size);
      field.picture = AttributeText(declared.picture);
    }
    fields.push_back(std::move(field));
  }
}

// Key attributes in the store's byte: the low bits as declared, INDEX moved
// down, and the dynamic mark for an INDEX without components.
std::uint8_t KeyAttributes(const drivers::KeyDeclaration& declared) {
  auto attributes = static_cast<std::uint8_t>(declared.attributes & 0x1F);
  if (declared.attributes & drivers::kKeyDeclIndex) attributes |= kKeyIndex;
  if (declared.is_dynamic_index()) attributes |= kKeyDynamic;
  return attributes;
}

// A declared component: a field number from 1 (ascending) or the complement
// of one from 0 (descending). Numbers naming no field are left out of range.
KeyComponent BindComponent(std::int32_t declared) {
  if (declared > 0) return {static_cast<std::uint16_t>(std::min(declared - 1, 0xFFFF)), false};
  return {static_cast<std::uint16_t>(std::min(~declared, 0xFFFF)), true};
}

void BindKeys(const drivers::FileDeclaration& file, std::vector<KeyDescription>& keys) {
  for (std::size_t k = 0; k < file.keys.size(); ++k) {
    const drivers::KeyDeclaration& declared = file.keys[k];
    KeyDescription key;
    key.number = static_cast<std::uint8_t>(k);
    key.name_attribute = AttributeText(declared.name);
    key.label = views::ToUpper(declared.label);
    key.attributes = KeyAttributes(declared);
    for (std::int32_t component : declared.components) {
      key.components.push_back(BindComponent(component));
    }
    keys.push_back(std::move(key));
  }
}

void BindMemos(const drivers::FileDeclaration& file, std::vector<MemoDescription>& memos) {
  for (const drivers::MemoDeclaration& declared : file.memos) {
    memos.push_back({AttributeText(declared.name), views::ToUpper(declared.label), declared.size,
                     static_cast<std::uint16_t>(declared.attributes & (kMemoBinary | kMemoBlob))});
  }
}

}  // namespace

static_assert(kMaxRecordLength + kRecordKeySize == kMaxItemLength);

int BindLayout(const drivers::FileDeclaration& file, TableLayout& layout) {
  layout = TableLayout();
  if (file.record_length > kMaxRecordLength || file.keys.size() > kMaxKeys) {
    return drivers::error::kInvalidDeclaration;
  }
  if (int error = drivers::CheckRecordLayout(file)) return error;
  layout.record_length = file.record_length;
  BindFields(file, layout.fields);
  BindKeys(file, layout.keys);
  BindMemos(file, layout.memos);
  return CheckLayout(layout);
}

bool TableLayout::has_blob() const {
  return std::any_of(memos.begin(), memos.end(),
                     [](const MemoDescription& memo) { return memo.is_blob(); });
}

int CheckLayout(TableLayout& layout) {
  if (layout.record_length > kMaxRecordLength || layout.keys.size() > kMaxKeys) {
    return drivers::error::kInvalidDeclaration;
  }
  for (const MemoDescription& memo : layout.memos) {
    if (memo.size > kMaxMemoSize) return drivers::error::kInvalidDeclaration;
  }
  if (int error = CheckFieldSizes(layout.fields)) return error;
  if (int error = MarkOverlays(layout)) return error;
  return CheckKeys(layout);
}

}  // namespace norvane::store
