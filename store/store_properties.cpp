#include "store/keelbase_driver.h"
#include "drivers/property_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

namespace prop = drivers::prop;

std::string Flag(bool on) { return on ? "1" : "0"; }

std::string Text(const OptionalText& text) { return text.value_or(""); }

// Properties of field i (from 1).
void FieldProperty(const FieldDescription& field, int code, std::string& out) {
  switch (code) {
    case prop::kFieldCount: out = std::to_string(field.type == FieldType::kGroup ? field.group_fields : 1); break;
    case prop::kName: out = field.name_attribute != field.label ? Text(field.name_attribute) : ""; break;
    case prop::kLabel: out = Text(field.label); break;
    case prop::kDecimalPlaces: out = std::to_string(field.decimal_places); break;
    case prop::kElementCount: out = std::to_string(field.element_count == 1 ? 0 : field.element_count); break;
    case prop::kOverlay: out = std::to_string(field.overlay); break;
    case prop::kTypeName: out = FieldTypeName(field.type); break;
    case prop::kSize: out = std::to_string(field.total_size); break;
    default: break;
  }
}

// Properties of memo -i (from 1): names and BINARY of MEMOs, size and contents of all.
void MemoProperty(const MemoDescription& memo, BytesView contents, int code, std::string& out) {
  switch (code) {
    case prop::kName: if (!memo.is_blob()) out = Text(memo.name_attribute); break;
    case prop::kLabel: if (!memo.is_blob()) out = Text(memo.label); break;
    case prop::kBinary: if (!memo.is_blob()) out = Flag(memo.is_binary()); break;
    case prop::kSize: out = std::to_string(memo.is_blob() ? contents.size() : memo.size); break;
    case prop::kContents: out = contents; break;
    default: break;
  }
}

}  // namespace

int GetProperty(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  const int code = drivers::PropertyCode(call.Text(0));
  const std::int64_t index = call.Number(0);
  if (drivers::CommonProperty(file, state, KeelbaseDescriptor(), {code, index}, call.text)) return 0;
  const TableLayout& layout = state.buffers.layout();
  if (index > 0 && index <= static_cast<std::int64_t>(layout.fields.size())) {
    FieldProperty(layout.fields[static_cast<std::size_t>(index - 1)], code, call.text);
  } else if (index < 0 && -index <= static_cast<std::int64_t>(layout.memos.size())) {
    const auto m = static_cast<std::size_t>(-index - 1);
    MemoProperty(layout.memos[m], state.buffers.MemoValues(file)[m], code, call.text);
  } else if (index == 0) {
    std::uint64_t size = 0;
    switch (code) {
      case prop::kBuildPercent:
        call.text = std::to_string(state.has(drivers::kBuildRunning) ? state.builds.percent() : 0);
        break;
      case prop::kFileSize:
        if (state.is_open()) {
          if (int error = state.file().FileSize(size)) return error;
        }
        call.text = std::to_string(size);
        break;
      case prop::kFullBuild: call.text = state.builds.full() ? "1" : ""; break;
      default: break;
    }
  }
  return 0;
}

int SetProperty(KeelbaseFileState& state, DriverCall& call) {
  const int code = drivers::PropertyCode(call.Text(0));
  if (drivers::SetCommonProperty(state, code, call.Text(1))) return 0;
  if (code == prop::kBuildRunning) {
    const bool on = drivers::PropertyCode(call.Text(1)) != 0;
    state.state = on ? state.state | drivers::kProgressEvents : state.state & ~drivers::kProgressEvents;
  } else if (code == prop::kFullBuild) {
    state.builds.SetFull(!call.Text(1).empty());
  }
  return 0;
}

int GetKeyProperty(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  const KeyDescription* key = CallKey(file, state, call).key;
  if (!key) return 0;
  const int code = drivers::PropertyCode(call.Text(0));
  const std::int64_t component = call.Number(0);
  std::string& out = call.text;
  switch (code) {
    case prop::kName: out = Text(key->name_attribute); break;
    case prop::kLabel: out = Text(key->label); break;
    case prop::kComponentCount: out = std::to_string(key->components.size()); break;
    case prop::kDuplicates: out = Flag(!key->unique() || key->is_index()); break;
    case prop::kOptional: out = Flag(key->optional()); break;
    case prop::kNoCase: out = Flag(key->nocase()); break;
    case prop::kPrimary: out = Flag((key->attributes & kKeyPrimary) != 0); break;
    case prop::kTypeName: out = key->is_index() ? "INDEX" : "KEY"; break;
    case prop::kFieldNumber:
    case prop::kAscending:
      if (component >= 1 && component <= static_cast<std::int64_t>(key->components.size())) {
        const KeyComponent& part = key->components[static_cast<std::size_t>(component - 1)];
        out = code == prop::kFieldNumber ? std::to_string(part.field + 1) : Flag(!part.descending);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace norvane::store
