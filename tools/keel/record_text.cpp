/*
 * Translates a stored table layout into field declarations and uses them to turn records into
 * delimited text and back. The constructor prepares the blank record, the settings and the column
 * layout once, and Columns, Format and Parse then share them unchanged, so a dumped line has the
 * form that Parse reads.
 */
#include "tools/keel/record_text.h"

#include <algorithm>

#include "drivers/record_fields.h"

namespace norvane::keel {
namespace {

// A stored field as the declaration the delimited text routines read.
drivers::FieldDeclaration DeclarationOf(const store::FieldDescription& stored) {
  drivers::FieldDeclaration field;
  field.type = stored.type;
  field.offset = stored.offset;
  field.label = stored.label.value_or("");
  field.name = stored.name_attribute.value_or("");
  field.picture = stored.picture.value_or("");
  field.group_fields = stored.group_fields;
  // A count of 0 or 1 means a single value; only a larger count makes an array. A total size of 12
  // with a count of 3 gives elements of 4 bytes.
  const std::uint16_t count = std::max<std::uint16_t>(stored.element_count, 1);
  if (count > 1) field.dimensions = {count};
  field.size = stored.total_size / count;
  if (drivers::IsDecimalType(stored.type)) {
    field.size = stored.element_size;
    field.decimal_places = stored.decimal_places;
    // A decimal element of 5 bytes has 2 * 5 - 1 = 9 digits.
    field.digits = static_cast<std::uint8_t>(2 * stored.element_size - 1);
  }
  return field;
}

}  // namespace

std::vector<drivers::FieldDeclaration> FieldDeclarations(const store::TableLayout& layout) {
  std::vector<drivers::FieldDeclaration> fields;
  for (const store::FieldDescription& field : layout.fields) fields.push_back(DeclarationOf(field));
  return fields;
}

RecordText::RecordText(const store::TableLayout& layout) : fields_(FieldDeclarations(layout)) {
  // Elements reach their field through a pointer, so they are made from the member fields_ and not
  // from a temporary list.
  const std::vector<drivers::RecordElement> elements = drivers::RecordElements(fields_);
  blank_ = drivers::BlankRecord(elements, layout.record_length);
  settings_.end_of_record = "\n";
  layout_ = drivers::MakeDelimitedLayout(elements);
}

std::string RecordText::Columns() const {
  std::string columns;
  for (const drivers::RecordElement& element : layout_.elements) {
    if (!columns.empty()) columns += settings_.field_delimiter;
    columns += element.field->label;
  }
  return columns;
}

std::string RecordText::Format(const char* record) const {
  return drivers::FormatDelimitedRecord(settings_, layout_, record);
}

std::size_t RecordText::Parse(std::string_view text, char* record) const {
  // Starting from the blank record keeps values of the previous line out of fields this line
  // leaves unset. `record` must have room for the whole record length.
  std::copy(blank_.begin(), blank_.end(), record);
  const drivers::ByteAt byte_at = [text](std::size_t at) {
    // The cast keeps bytes from 0x80 up from turning negative and being confused with the -1 that
    // marks the end.
    return at < text.size() ? static_cast<unsigned char>(text[at]) : -1;
  };
  return drivers::ParseDelimitedRecord(settings_, layout_, byte_at, record);
}

}  // namespace norvane::keel
