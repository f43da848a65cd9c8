/*
 * Turns a table layout into readable lines: a summary with the record length and the counts, then
 * the fields, memos and keys in stored order. The helpers build one line each and append optional
 * parts when the layout has them. References to fields by number are checked against the field
 * list before use, so a layout with a bad number can still be described.
 */
#include "tools/keel/table_structure.h"

#include "store/record_types.h"

namespace norvane::keel {
namespace {

std::string Label(const store::OptionalText& label) { return label.value_or("(no label)"); }

std::string TypeText(const store::FieldDescription& field) {
  std::string type(store::FieldTypeName(field.type));
  // Packed decimals hold two digits a byte, less the half byte taken by the sign. Four bytes with
  // two decimal places give 2 * 4 - 1 = 7 digits, shown as "(7,2)". The element size is used
  // because the total size would count a whole array.
  if (store::IsDecimalType(field.type))
    type += "(" + std::to_string(2 * field.element_size - 1) + "," +
            std::to_string(field.decimal_places) + ")";
  if (field.element_count > 1) type += "[" + std::to_string(field.element_count) + "]";
  return type;
}

std::string DescribeField(const store::TableLayout& layout, const store::FieldDescription& field) {
  std::string line = "field " + Label(field.label) + " " + TypeText(field) + " at " +
                     std::to_string(field.offset) + ", " + std::to_string(field.total_size) + " bytes";
  if (field.type == store::FieldType::kGroup)
    line += ", " + std::to_string(field.group_fields) + " fields";
  if (field.name_attribute) line += ", name " + *field.name_attribute;
  if (field.picture && !field.picture->empty()) line += ", picture " + *field.picture;
  // An overlay number counts fields from 1, with 0 for none, hence the - 1. A number past the last
  // field adds nothing to the line.
  if (field.overlay != 0 && field.overlay <= layout.fields.size())
    line += ", over " + Label(layout.fields[field.overlay - 1].label);
  return line;
}

std::string DescribeMemo(const store::MemoDescription& memo) {
  std::string line = std::string(memo.is_blob() ? "blob " : "memo ") + Label(memo.label) + ", " +
                     std::to_string(memo.size) + " bytes";
  if (memo.is_binary()) line += ", binary";
  if (memo.name_attribute) line += ", name " + *memo.name_attribute;
  return line;
}

std::string KeyAttributes(const store::KeyDescription& key) {
  // The wording comes from unique(), which is why the duplicates bit is absent from the table
  // below.
  std::string text = key.unique() ? "unique" : "duplicates";
  const std::pair<std::uint8_t, const char*> attributes[] = {
      {store::kKeyOpt, "optional"}, {store::kKeyNoCase, "nocase"},  {store::kKeyPrimary, "primary"},
      {store::kKeyIndex, "index"},  {store::kKeyDynamic, "dynamic"},
  };
  for (auto [bit, name] : attributes)
    if (key.attributes & bit) text += std::string(", ") + name;
  return text;
}

}  // namespace

std::string DescribeKey(const store::TableLayout& layout, const store::KeyDescription& key) {
  std::string line = Label(key.label) + " (" + KeyAttributes(key) + ")";
  std::string components;
  for (const store::KeyComponent& component : key.components) {
    // The first component brings " on " and later ones a comma, as in " on A, -B" with B
    // descending; a key without components gets neither. Component fields count from 0, unlike
    // overlay numbers, and one out of range is shown by its number.
    components += components.empty() ? " on " : ", ";
    if (component.descending) components += "-";
    components += component.field < layout.fields.size() ? Label(layout.fields[component.field].label)
                                                         : "field " + std::to_string(component.field);
  }
  return line + components;
}

std::vector<std::string> DescribeLayout(const store::TableLayout& layout) {
  std::vector<std::string> lines;
  lines.push_back("record " + std::to_string(layout.record_length) + " bytes, " +
                  std::to_string(layout.fields.size()) + " fields, " +
                  std::to_string(layout.memos.size()) + " memos, " +
                  std::to_string(layout.keys.size()) + " keys");
  for (const store::FieldDescription& field : layout.fields) lines.push_back(DescribeField(layout, field));
  for (const store::MemoDescription& memo : layout.memos) lines.push_back(DescribeMemo(memo));
  for (const store::KeyDescription& key : layout.keys) lines.push_back("key " + DescribeKey(layout, key));
  return lines;
}

}  // namespace norvane::keel
