#include "store/record_layout.h"

#include <algorithm>

namespace norvane::store {
namespace {

constexpr int kErrInvalidDeclaration = 47;
constexpr int kErrInvalidDescriptor = 75;
constexpr int kErrUnsupportedType = 79;

// Element size of the types whose size the type fixes; 0 for the others.
std::uint16_t FixedElementSize(FieldType type) {
  switch (type) {
    case FieldType::kByte: return 1;
    case FieldType::kShort:
    case FieldType::kUShort: return 2;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
    case FieldType::kULong:
    case FieldType::kSReal: return 4;
    case FieldType::kReal: return 8;
    default: return 0;
  }
}

bool SizeIsConsistent(const FieldDescription& field) {
  std::uint16_t element = FixedElementSize(field.type);
  if (field.type == FieldType::kDecimal) element = field.element_size;
  return element == 0 || field.total_size == element * field.element_count;
}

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
    return kErrInvalidDescriptor;
  }
  struct OpenGroup {
    std::size_t last;       // index of the group's last field
    std::uint16_t overlay;  // the group's overlay mark
  };
  std::vector<OpenGroup> groups;
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldDescription& field = fields[i];
    field.ordinal = static_cast<std::uint16_t>(i);
    field.overlay = 0;
    while (!groups.empty() && groups.back().last < i) groups.pop_back();
    if (field.offset > end ||
        std::uint32_t{field.offset} + field.total_size > layout.record_length ||
        !SizeIsConsistent(field)) {
      return kErrInvalidDescriptor;
    }
    if (!groups.empty() && groups.back().overlay != 0) {
      field.overlay = groups.back().overlay;
    } else if (field.offset < end) {
      auto over = OverlaidField(fields, i, field.offset);
      if (!over) return kErrInvalidDescriptor;
      field.overlay = static_cast<std::uint16_t>(*over + 1);
    }
    if (field.type == FieldType::kGroup) {
      groups.push_back({i + field.group_fields, field.overlay});
    } else if (field.overlay == 0) {
      end = std::max<std::uint32_t>(end, field.offset + field.total_size);
    }
    if (!IsRecordType(field.type) && field.overlay == 0) return kErrUnsupportedType;
  }
  return 0;
}

int CheckKeys(const TableLayout& layout) {
  for (const KeyDescription& key : layout.keys) {
    for (const KeyComponent& component : key.components) {
      if (component.field >= layout.fields.size() ||
          layout.fields[component.field].element_count != 1) {
        return kErrInvalidDescriptor;
      }
    }
  }
  return 0;
}

}  // namespace

bool TableLayout::has_blob() const {
  return std::any_of(memos.begin(), memos.end(),
                     [](const MemoDescription& memo) { return memo.is_blob(); });
}

int CheckLayout(TableLayout& layout) {
  if (layout.record_length > kMaxRecordLength || layout.keys.size() > kMaxKeys) {
    return kErrInvalidDeclaration;
  }
  for (const MemoDescription& memo : layout.memos) {
    if (memo.size > kMaxMemoSize) return kErrInvalidDeclaration;
  }
  if (int error = MarkOverlays(layout)) return error;
  return CheckKeys(layout);
}

}  // namespace norvane::store
