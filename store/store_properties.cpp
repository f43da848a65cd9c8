#include "store/keelbase_driver.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

constexpr int kPropertyFullBuild = 29232;

std::string Flag(bool on) { return on ? "1" : "0"; }

std::string Text(const OptionalText& text) { return text.value_or(""); }

// Properties of field i (from 1).
void FieldProperty(const FieldDescription& field, int code, std::string& out) {
  switch (code) {
    case 29458: out = std::to_string(field.type == FieldType::kGroup ? field.group_fields : 1); break;
    case 29462: out = field.name_attribute != field.label ? Text(field.name_attribute) : ""; break;
    case 29463: out = Text(field.label); break;
    case 29474: out = std::to_string(field.decimal_places); break;
    case 29475: out = std::to_string(field.element_count == 1 ? 0 : field.element_count); break;
    case 29476: out = std::to_string(field.overlay); break;
    case 31745: out = FieldTypeName(field.type); break;
    case 31929: out = std::to_string(field.total_size); break;
    default: break;
  }
}

// Properties of memo -i (from 1): names and BINARY of MEMOs, size and contents of all.
void MemoProperty(const MemoDescription& memo, BytesView contents, int code, std::string& out) {
  switch (code) {
    case 29462: if (!memo.is_blob()) out = Text(memo.name_attribute); break;
    case 29463: if (!memo.is_blob()) out = Text(memo.label); break;
    case 29473: if (!memo.is_blob()) out = Flag(memo.is_binary()); break;
    case 31929: out = std::to_string(memo.is_blob() ? contents.size() : memo.size); break;
    case 31935: out = contents; break;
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
      case 29447:
        call.text = std::to_string(state.has(drivers::kBuildRunning) ? state.builds.percent() : 0);
        break;
      case 29511:
        if (state.is_open()) {
          if (int error = state.file().FileSize(size)) return error;
        }
        call.text = std::to_string(size);
        break;
      case kPropertyFullBuild: call.text = state.builds.full() ? "1" : ""; break;
      default: break;
    }
  }
  return 0;
}

int SetProperty(KeelbaseFileState& state, DriverCall& call) {
  const int code = drivers::PropertyCode(call.Text(0));
  if (drivers::SetCommonProperty(state, code, call.Text(1))) return 0;
  if (code == 29446) {
    const bool on = drivers::PropertyCode(call.Text(1)) != 0;
    state.state = on ? state.state | drivers::kProgressEvents : state.state & ~drivers::kProgressEvents;
  } else if (code == kPropertyFullBuild) {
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
    case 29462: out = Text(key->name_attribute); break;
    case 29463: out = Text(key->label); break;
    case 29466: out = std::to_string(key->components.size()); break;
    case 29467: out = Flag(!key->unique() || key->is_index()); break;
    case 29468: out = Flag(key->optional()); break;
    case 29469: out = Flag(key->nocase()); break;
    case 29470: out = Flag((key->attributes & kKeyPrimary) != 0); break;
    case 31745: out = key->is_index() ? "INDEX" : "KEY"; break;
    case 29471:
    case 29472:
      if (component >= 1 && component <= static_cast<std::int64_t>(key->components.size())) {
        const KeyComponent& part = key->components[static_cast<std::size_t>(component - 1)];
        out = code == 29471 ? std::to_string(part.field + 1) : Flag(!part.descending);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace norvane::store
