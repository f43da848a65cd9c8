/*
 * Turns a stored table's layout into field declarations and uses them to write records as
 * delimited lines and to read such lines back. The constructor derives a blank record and a list
 * of elements from the declarations, and the column header, the header test and the reading of a
 * line all walk that list, so a column's position means the same in each. Read sends each text to
 * a reader chosen by the column's type. A reader returns an empty string once it has stored the
 * value, or else the end of a sentence that Read completes with the column and the text.
 */
#include "tools/keel/record_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "drivers/field_values.h"
#include "drivers/record_fields.h"
#include "platform/text_rules.h"
#include "tools/keel/import_lines.h"
#include "text/locale.h"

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
  // An element count of 0 is taken as 1, which also keeps the division below valid. A total size
  // of 20 with a count of 5 becomes dimension 5 and size 4.
  const std::uint16_t count = std::max<std::uint16_t>(stored.element_count, 1);
  if (count > 1) field.dimensions = {count};
  field.size = stored.total_size / count;
  // Packed decimals keep two digits a byte, less one half-byte for the sign, so an element of 5
  // bytes has 2 * 5 - 1 = 9 digits.
  if (drivers::IsDecimalType(stored.type)) {
    field.size = stored.element_size;
    field.decimal_places = stored.decimal_places;
    field.digits = static_cast<std::uint8_t>(2 * stored.element_size - 1);
  }
  return field;
}

using FT = drivers::FieldType;

// A field's text in a message: its start when it is long.
std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

std::string_view Trimmed(std::string_view text) { return platform::Trim(text, " \t"); }

// The range of an integer column as the text form of its stored value:
// SHORT and LONG signed, the others unsigned over their width.
bool IntegerFits(const drivers::FieldDeclaration& field, std::int64_t value) {
  // The width is capped at 4 bytes, so the shifts stay within 64 bits. A SHORT of 2 bytes takes
  // -32768 to 32767, an unsigned column of 1 byte 0 to 255.
  const int bits = 8 * static_cast<int>(std::min<std::uint32_t>(field.size, 4));
  if (field.type == FT::kShort || field.type == FT::kLong)
    return value >= -(std::int64_t{1} << (bits - 1)) && value < (std::int64_t{1} << (bits - 1));
  return value >= 0 && value < (std::int64_t{1} << bits);
}

// Drops a leading plus sign, which from_chars does not read; false when a
// minus follows it.
bool SkipPlus(std::string_view& text) {
  // "+5" becomes "5". "+-5" has to fail here, because from_chars would accept the "-5" that is
  // left. A lone "+" leaves an empty text, which the callers refuse themselves.
  if (text.empty() || text.front() != '+') return true;
  text.remove_prefix(1);
  return text.empty() || text.front() != '-';
}

std::string ReadInteger(const drivers::FieldDeclaration& field, std::string_view text, char* data) {
  std::int64_t value = 0;
  const bool signed_once = SkipPlus(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" is caught by `end` falling
  // short. A number too long for 64 bits still has all its digits consumed, which lets it pass
  // this test and be reported as out of range instead.
  if (!signed_once || text.empty() || end != text.data() + text.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range))
    return "is not a whole number";
  if (error == std::errc::result_out_of_range || !IntegerFits(field, value))
    return "is out of the column's range";
  drivers::WriteInteger(field, data, value);
  return {};
}

// A decimal number, optionally signed, with an exponent for the real types.
std::string ReadReal(const drivers::FieldDeclaration& field, std::string_view text, char* data) {
  double value = 0;
  const bool signed_once = SkipPlus(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!signed_once || text.empty() || end != text.data() + text.size() ||
      error == std::errc::invalid_argument ||
      std::isnan(value))
    return "is not a number";
  // The limit is that of the stored type, not of the double parsed: 1e39 fits a double but is
  // refused for a 4-byte real. from_chars also reads "inf", which is refused as out of range,
  // while "nan" is refused above as no number.
  const double largest = field.type == FT::kSReal || field.type == FT::kBFloat4
                             ? std::numeric_limits<float>::max()
                             : std::numeric_limits<double>::max();
  if (error == std::errc::result_out_of_range || std::isinf(value) || std::fabs(value) > largest)
    return "is out of the column's range";
  drivers::WriteReal(field, data, value);
  return {};
}

// Digits with at most the column's places after the point and its other
// digits before it.
std::string ReadDecimal(const drivers::FieldDeclaration& field, std::string_view text, char* data) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  // Without a point, `point` is npos and the whole part takes all the digits. One empty side is
  // accepted, as in ".5" or "5.", but not both. A second sign, as in "+-5", fails the digit test.
  std::string_view whole = digits.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : digits.substr(point + 1);
  const auto all_digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() && fraction.empty()) return "is not a number";
  if (!all_digits(whole) || !all_digits(fraction)) return "is not a number";
  // Zeros that do not change the value must not count against the column: "007.50" is measured as
  // "7" and "5". When there are only zeros both searches return npos; min then removes the whole
  // part entirely, and npos + 1 wraps to 0 and empties the fraction.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  // A column of 9 digits with 2 places leaves 7 before the point, so 1234567.5 fits and 12345678
  // does not.
  if (whole.size() > static_cast<std::size_t>(std::max(field.digits - field.decimal_places, 0)))
    return "is out of the column's range";
  if (fraction.size() > field.decimal_places)
    return "has more than " + std::to_string(field.decimal_places) + " decimal places";
  // The original text is converted, since the sign was dropped only from the parts checked. It
  // cannot be empty here, so front() is valid.
  drivers::WritePackedDecimal(data, field.size, field.decimal_places,
                              drivers::LeadingReal(text.front() == '+' ? text.substr(1) : text));
  return {};
}

// A text in a STRING (blank-padded), CSTRING (NUL-ended) or PSTRING (a
// length byte first). Trailing blanks are dropped, as the lines written of
// every text leave them out.
std::string ReadText(const drivers::FieldDeclaration& field, std::string_view text, char* data,
                     bool cut_texts) {
  // CSTRING and PSTRING give up one byte to the NUL or the length, so a CSTRING of 20 bytes holds
  // 19 characters.
  const std::size_t capacity = field.type == FT::kString ? field.size : field.size - 1;
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (text.size() > capacity) {
    if (!cut_texts)
      return "holds " + std::to_string(text.size()) + " characters, the column " +
             std::to_string(capacity);
    text = text.substr(0, capacity);
  }
  // Only the text itself is written. The rest of a STRING keeps what Read copied from the blank
  // record, so this relies on that copy coming first.
  switch (field.type) {
    case FT::kCString:
      std::memcpy(data, text.data(), text.size());
      data[text.size()] = '\0';
      break;
    case FT::kPString:
      data[0] = static_cast<char>(text.size());
      std::memcpy(data + 1, text.data(), text.size());
      break;
    default: std::memcpy(data, text.data(), text.size());
  }
  return {};
}

// Blanks and tabs around numbers are ignored, but texts are passed on untrimmed because their
// leading blanks belong to the value. Whatever is not an integer, real or decimal type is read as
// text.
std::string ReadValue(const drivers::FieldDeclaration& field, std::string_view text, char* data,
                      bool cut_texts) {
  if (drivers::IsIntegerType(field.type)) return ReadInteger(field, Trimmed(text), data);
  if (drivers::IsRealType(field.type)) return ReadReal(field, Trimmed(text), data);
  if (drivers::IsDecimalType(field.type)) return ReadDecimal(field, Trimmed(text), data);
  return ReadText(field, text, data, cut_texts);
}

}  // namespace

std::vector<drivers::FieldDeclaration> FieldDeclarations(const store::TableLayout& layout) {
  std::vector<drivers::FieldDeclaration> fields;
  for (const store::FieldDescription& field : layout.fields) fields.push_back(DeclarationOf(field));
  return fields;
}

// The declarations are made first, as the elements are built from them, and the elements in turn
// give the blank record and the delimited layout.
RecordText::RecordText(const store::TableLayout& layout) : fields_(FieldDeclarations(layout)) {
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

bool RecordText::IsHeader(const std::vector<std::string>& fields) const {
  // The count must match before the loop may index `fields` by column.
  if (CountWithoutTrailingEmpty(fields, columns()) != columns()) return false;
  for (std::size_t i = 0; i < columns(); ++i) {
    const std::string label = views::ToUpper(layout_.elements[i].field->label);
    const std::string named = views::ToUpper(Trimmed(fields[i]));
    // For the label "PEO:ID" both "peo:id" and "id" match. A label without a colon makes find
    // return npos, and npos + 1 is 0, so the full label is compared again.
    if (named != label && named != label.substr(label.find(':') + 1)) return false;
  }
  return true;
}

// Stops at the first fault, when `record` already holds the blank image and the columns before it,
// so a caller must not use the record unless the result is empty. The buffer needs room for the
// layout's full record length.
std::string RecordText::Read(const std::vector<std::string>& fields, char* record, bool cut_texts) const {
  const std::size_t count = CountWithoutTrailingEmpty(fields, columns());
  if (count != columns())
    return std::to_string(count) + (count == 1 ? " field" : " fields") + ", the table has " +
           std::to_string(columns());
  // Starting each line from the blank record keeps values of an earlier line from showing through
  // in bytes that the columns do not write.
  std::copy(blank_.begin(), blank_.end(), record);
  for (std::size_t i = 0; i < columns(); ++i) {
    const drivers::RecordElement& element = layout_.elements[i];
    const std::string fault = ReadValue(*element.field, fields[i], record + element.offset, cut_texts);
    if (!fault.empty())
      return "field " + std::to_string(i + 1) + " (" + element.field->label + ") \"" +
             Shown(fields[i]) + "\" " + fault;
  }
  return {};
}

}  // namespace norvane::keel
