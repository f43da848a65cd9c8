#include <algorithm>

#include "store/key_entry.h"
#include "platform/text_rules.h"
#include "store/record_filter.h"
#include "drivers/error_codes.h"
#include "store/store_operations.h"
#include "text/locale.h"

namespace norvane::store {
namespace {


// Case is ignored throughout. A label such as CUS:Id answers to the whole text and also to ID, the
// part after its first colon.
bool NamesField(const FieldDescription& field, std::string_view name) {
  const std::string wanted = views::ToUpper(name);
  auto same = [&](const OptionalText& text) { return text && views::ToUpper(*text) == wanted; };
  if (same(field.name) || same(field.label)) return true;
  if (!field.label) return false;
  std::size_t colon = field.label->find(':');
  return colon != std::string::npos && views::ToUpper(field.label->substr(colon + 1)) == wanted;
}

// "Last, -Id": field names separated by commas, "-" descending, "+" or
// nothing ascending. Unknown names (and arrays) fail.
std::optional<std::vector<KeyComponent>> ParseComponents(std::string_view text,
                                                         const TableLayout& layout) {
  std::vector<KeyComponent> components;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    part = platform::TrimLeft(part);
    bool descending = !part.empty() && part.front() == '-';
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) part.remove_prefix(1);
    part = platform::Trim(part);
    auto field = std::find_if(layout.fields.begin(), layout.fields.end(),
                              [&](const FieldDescription& f) { return NamesField(f, part); });
    if (part.empty() || field == layout.fields.end() || field->element_count != 1) return std::nullopt;
    components.push_back({static_cast<std::uint16_t>(field - layout.fields.begin()), descending});
  }
  if (components.empty()) return std::nullopt;
  return components;
}

// Fills `index` from every record of the table that has an entry and
// passes the filter. Returns 0, or 40 when a unique index left out records.
int FillIndex(FileDeclaration& file, KeelbaseFileState& state, DynamicIndex& index,
              const RecordFilter* filter) {
  const StoreTable& table = state.table();
  const Bytes buffer(state.buffers.Image(file));
  int error = 0;
  for (auto record = table.NextRecord(0, false); record; record = table.NextRecord(*record, false)) {
    std::optional<Bytes> image = table.ReadRecord(*record);
    if (!image) continue;
    if (filter) {
      state.buffers.SetImage(file, *image);
      if (!filter->Passes()) continue;
    }
    std::optional<Bytes> value = state.keys().EntryValue(index.key, *image);
    if (!value) continue;
    Item entry = MakeKeyEntry(table.number(), index.key.number, index.key.unique(), *value, *record);
    if (index.entries->Find(entry.key())) {
      error = drivers::error::kDuplicateKey;
      continue;
    }
    index.entries->Insert(entry);
    ++index.count;
  }
  state.buffers.SetImage(file, buffer);
  return error;
}

}  // namespace

int BuildDynamicIndex(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call,
                      bool filtered) {
  const KeyDescription* declared = CallKey(file, state, call).key;
  if (!declared) return drivers::error::kInvalidKeyFile;
  const std::uint8_t number = declared->number;
  state.dynamic_indexes.Forget(number);
  const TableLayout& layout = state.buffers.layout();
  DynamicIndex index{layout.keys[number], PageStore::CreateInMemory(), 0};
  std::optional<std::vector<KeyComponent>> components = ParseComponents(call.Text(0), layout);
  if (!components) return drivers::error::kInvalidIndexString;
  index.key.components = std::move(*components);
  CompiledFilter filter;
  if (filtered && !call.Text(1).empty()) {
    filter = CompileRecordFilter(call.Text(1), state.buffers.Record(file), state.buffers.record_length());
    if (!filter.filter) return filter.error;
  }
  int error = FillIndex(file, state, index, filter.filter.get());
  state.dynamic_indexes.Keep(std::move(index));
  state.builds.SetFull(false);
  return error;
}

}  // namespace norvane::store
