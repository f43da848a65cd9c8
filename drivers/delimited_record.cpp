/*
 * Turns a record buffer into one line of delimited text and back. Formatting walks the layout's
 * elements in order, converts each by its field type and quotes text where needed. Parsing walks
 * the same elements with a reader that pulls bytes through a callback and only moves forward,
 * storing each field text straight into the record. Both directions rely on the same settings and
 * on the layout's elements and pictures having matching indexes.
 */
#include "drivers/delimited_record.h"

#include <algorithm>
#include <cstring>

#include "drivers/field_values.h"
#include "platform/text_rules.h"

namespace norvane::drivers {
namespace {

using FT = FieldType;

// "@N-_9.2" for a 4-byte field with 2 places: room for every digit, the sign
// and the point. Without places the picture has no decimal part, since a
// point with zero decimals would group the thousands and not read back.
std::string DecimalPicture(const FieldDeclaration& field) {
  std::string picture = "@N-_" + std::to_string(2 * field.size + 1);
  if (field.decimal_places > 0) picture += "." + std::to_string(field.decimal_places);
  return picture;
}

std::string IntegerText(const FieldDeclaration& field, const char* data) {
  return std::to_string(ReadInteger(field, data));
}

std::string DecimalText(const RecordElement& element, const views::Picture& picture,
                        const char* data) {
  const std::string value =
      PackedDecimalText(data, element.field->size, element.field->decimal_places);
  const std::string shown = views::FormatValue(picture, value);
  // Only the left side is trimmed, so the padding of the picture's full width does not reach the
  // line.
  return std::string(platform::TrimLeft(shown));
}

// The characters of a text field, trailing blanks removed.
std::string_view StoredText(const FieldDeclaration& field, const char* data) {
  std::string_view text(data, field.size);
  // A field without a NUL is taken whole, since find then gives npos.
  if (field.type == FT::kCString) text = text.substr(0, text.find('\0'));
  if (field.type == FT::kPString) text.remove_prefix(1);
  return platform::TrimRight(text);
}

std::string QuotedText(const DelimitedSettings& settings, std::string_view text) {
  // With always_quote off, quotes still appear when the text contains the quote, the field
  // delimiter or the end of record, as the reader would otherwise split the text there.
  const bool quote = settings.always_quote || text.find(settings.quote) != std::string_view::npos ||
                     text.find(settings.field_delimiter) != std::string_view::npos ||
                     text.find(settings.end_of_record) != std::string_view::npos;
  std::string out;
  if (quote) out += settings.quote;
  for (char c : text) {
    out += c;
    // A quote inside the text is doubled: a"b is written as "a""b". This happens only in quoted
    // output, because containing a quote already forces quoting.
    if (c == settings.quote) out += c;
  }
  if (quote) out += settings.quote;
  return out;
}

std::string FieldText(const DelimitedSettings& settings, const RecordElement& element,
                      const views::Picture& picture, const char* record) {
  const FieldDeclaration& field = *element.field;
  const char* data = record + element.offset;
  if (IsIntegerType(field.type)) return IntegerText(field, data);
  if (IsRealType(field.type)) return FixedSixDecimals(ReadReal(field, data));
  if (IsDecimalType(field.type)) return DecimalText(element, picture, data);
  return QuotedText(settings, StoredText(field, data));
}

// Walks one line: matches of the delimiters, the field texts.
class LineReader {
 public:
  // Both arguments are kept by reference and must outlive the reader.
  LineReader(const DelimitedSettings& settings, const ByteAt& byte_at)
      : settings_(settings), byte_at_(byte_at) {}

  std::size_t position() const { return position_; }
  bool AtDelimiter() const { return Matches(settings_.field_delimiter); }
  bool AtEndOfRecord() const { return Matches(settings_.end_of_record); }
  // The end of the record: the end of the file, the end-of-record sequence,
  // or a Ctrl-Z when it ends the file.
  bool AtRecordEnd() const {
    const int c = Peek();
    // The test for the end of the file stops every skipping loop below, since Peek() stays
    // negative from there on.
    return c < 0 || AtEndOfRecord() || (settings_.ctrl_z_is_eof && c == kCtrlZ);
  }
  bool AtFieldEnd() const { return AtRecordEnd() || AtDelimiter(); }

  // The field end is tested before the blank, so a tab used as delimiter, or the CR that starts
  // the end of record, is not swallowed as a blank.
  void SkipLeadingBlanks() {
    while (!AtFieldEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) ++position_;
  }
  void SkipToFieldEnd() {
    while (!AtFieldEnd()) ++position_;
  }
  void SkipToRecordEnd() {
    while (!AtRecordEnd()) ++position_;
  }
  // Moves on without looking, so AtDelimiter() must have been true just before.
  void SkipDelimiter() { position_ += settings_.field_delimiter.size(); }
  // At the end of the file or at a Ctrl-Z there is no sequence to pass, and the position stays
  // put.
  void SkipEndOfRecord() {
    if (AtEndOfRecord()) position_ += settings_.end_of_record.size();
  }

  std::string UnquotedText() {
    std::string text;
    while (!AtFieldEnd()) text += static_cast<char>(Peek()), ++position_;
    return text;
  }
  // After the opening quote: a doubled quote is one quote, a single quote
  // ends the text.
  std::string QuotedText() {
    ++position_;
    std::string text;
    // Delimiters and Ctrl-Z are plain data inside quotes. For "a""b", the second quote is followed
    // by another, so one is stored; the quote after b is followed by the comma, so the loop ends
    // with the position on that comma.
    for (int c = Peek(); c >= 0; c = Peek()) {
      if (c == static_cast<unsigned char>(settings_.quote)) {
        ++position_;
        if (Peek() != c) break;
      } else if (!settings_.end_of_record_in_quote && AtEndOfRecord()) {
        // The sequence is left unread, so the caller finds the end of the record here.
        break;
      }
      text += static_cast<char>(c);
      ++position_;
    }
    return text;
  }
  int Peek() const { return byte_at_(position_); }

 private:
  bool Matches(const std::string& sequence) const {
    for (std::size_t i = 0; i < sequence.size(); ++i)
      if (byte_at_(position_ + i) != static_cast<unsigned char>(sequence[i])) return false;
    // An empty sequence never matches; otherwise every position would count as a delimiter or
    // record end.
    return !sequence.empty();
  }

  const DelimitedSettings& settings_;
  const ByteAt& byte_at_;
  std::size_t position_ = 0;
};

void StoreText(const FieldDeclaration& field, char* data, const std::string& text) {
  const std::size_t capacity = field.type == FT::kString ? field.size : field.size - 1;
  // Longer text is cut: a CSTRING of 8 bytes keeps 7 characters and its NUL. Shorter text in a
  // STRING leaves the rest of the field untouched, which is why the record must come in blank.
  const std::size_t length = std::min(capacity, text.size());
  switch (field.type) {
    case FT::kCString:
      std::memcpy(data, text.data(), length);
      data[length] = '\0';
      break;
    case FT::kPString:
      data[0] = static_cast<char>(capacity);
      std::memcpy(data + 1, text.data(), length);
      break;
    default: std::memcpy(data, text.data(), length);
  }
}

// The type tests run in the same order as in FieldText, so a value is read back by the rule that
// wrote it.
void StoreValue(const FieldDeclaration& field, char* data, const std::string& text) {
  if (IsIntegerType(field.type))
    WriteInteger(field, data, LeadingInteger(text, IsSignedType(field.type)));
  else if (IsRealType(field.type))
    WriteReal(field, data, LeadingReal(text));
  else if (IsDecimalType(field.type))
    WritePackedDecimal(data, field.size, field.decimal_places, LeadingReal(text));
  else
    StoreText(field, data, text);
}

}  // namespace

DelimitedLayout MakeDelimitedLayout(const std::vector<RecordElement>& elements) {
  DelimitedLayout layout;
  layout.elements = elements;
  // Elements that are not decimals get an empty picture, so that index i means the same element in
  // both lists.
  for (const RecordElement& element : elements)
    layout.pictures.push_back(IsDecimalType(element.field->type)
                                  ? views::CompilePicture(DecimalPicture(*element.field))
                                  : views::Picture{});
  return layout;
}

std::size_t LongestRecordText(const std::vector<RecordElement>& elements) {
  // The sum depends on the types alone, not on any data: a STRING of 20, a LONG and a 4-byte
  // DECIMAL give 20 + 13 + 8 = 41.
  std::size_t longest = 0;
  for (const RecordElement& element : elements) {
    const FieldDeclaration& field = *element.field;
    switch (field.type) {
      case FT::kByte: longest += 4; break;
      case FT::kShort: case FT::kUShort: longest += 6; break;
      case FT::kDate: case FT::kTime: case FT::kLong: case FT::kULong: longest += 13; break;
      case FT::kSReal: case FT::kReal: case FT::kBFloat4: case FT::kBFloat8: longest += 21; break;
      case FT::kDecimal: case FT::kPDecimal: longest += 2 * field.size; break;
      default: longest += field.size;
    }
  }
  return longest;
}

std::string FormatDelimitedRecord(const DelimitedSettings& settings, const DelimitedLayout& layout,
                                  const char* record) {
  std::string line;
  for (std::size_t i = 0; i < layout.elements.size(); ++i) {
    // The delimiter goes between fields only, so none follows the last one.
    if (i > 0) line += settings.field_delimiter;
    line += FieldText(settings, layout.elements[i], layout.pictures[i], record);
  }
  return line + settings.end_of_record;
}

std::size_t ParseDelimitedRecord(const DelimitedSettings& settings, const DelimitedLayout& layout,
                                 const ByteAt& byte_at, char* record) {
  LineReader reader(settings, byte_at);
  bool record_ended = false;
  for (const RecordElement& element : layout.elements) {
    reader.SkipLeadingBlanks();
    // A line with fewer fields than the layout ends here, and the remaining fields keep the blanks
    // the caller put in.
    if (reader.AtRecordEnd()) {
      record_ended = true;
      break;
    }
    // A delimiter straight away means an empty field: nothing is stored, and only the delimiter is
    // passed.
    if (!reader.AtDelimiter()) {
      const FieldDeclaration& field = *element.field;
      // Quotes have a meaning for string types only; a number that starts with one is read as
      // unquoted text.
      const bool quoted = IsStringType(field.type) &&
                          reader.Peek() == static_cast<unsigned char>(settings.quote);
      StoreValue(field, record + element.offset, quoted ? reader.QuotedText() : reader.UnquotedText());
      // Drops whatever stands between a closing quote and the next delimiter. Unquoted text
      // already ends at the field end.
      reader.SkipToFieldEnd();
    }
    if (!reader.AtDelimiter()) {
      record_ended = true;
      break;
    }
    reader.SkipDelimiter();
  }
  // Reached with record_ended still false when the line holds more fields than the layout. With
  // two elements, 1,"A",9 and CR LF, the 9 is skipped and the result is 9 bytes, end of record
  // included.
  if (!record_ended) reader.SkipToRecordEnd();
  reader.SkipEndOfRecord();
  return reader.position();
}

}  // namespace norvane::drivers
