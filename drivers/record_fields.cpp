/*
 * Turns a declared field list into the flat elements that own bytes in the record, and uses them
 * to blank a record or convert its text. OverlayMarks finds the entries that share earlier bytes,
 * and RecordElements expands the rest. CheckRecordLayout should pass first, because the other
 * functions do not test offsets and sizes against the buffer.
 */
#include "drivers/record_fields.h"

#include <algorithm>
#include <cstring>

#include "drivers/error_codes.h"
#include "platform/charset.h"

namespace norvane::drivers {

std::uint32_t FixedSize(FieldType type) {
  switch (type) {
    case FieldType::kByte: return 1;
    case FieldType::kShort:
    case FieldType::kUShort: return 2;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
    case FieldType::kULong:
    case FieldType::kSReal:
    case FieldType::kBFloat4: return 4;
    case FieldType::kReal:
    case FieldType::kBFloat8: return 8;
    default: return 0;
  }
}

namespace {

struct OpenGroup {
  std::size_t last_entry;   // index one past its members
  std::uint32_t end;        // offset one past its bytes
  bool overlay;
};

// Appends the elements of entry `index` (repeated at `delta`) and returns
// the index after it and its members.
std::size_t ExpandEntry(const std::vector<FieldDeclaration>& fields, const std::vector<bool>& marks,
                        std::size_t index, std::uint32_t delta, std::vector<RecordElement>& out) {
  const FieldDeclaration& field = fields[index];
  const std::uint32_t count = field.element_count();
  if (field.type != FieldType::kGroup) {
    if (!marks[index])
      for (std::uint32_t k = 0; k < count; ++k)
        out.push_back({&field, field.offset + delta + k * field.size});
    return index + 1;
  }
  // Clamped, so a group that claims too many entries cannot run past the list.
  const std::size_t stop = std::min(fields.size(), index + 1 + field.group_fields);
  if (marks[index]) return stop;
  // Member offsets count from the record's start, so repeats only add to delta: a member at offset
  // 6 in a group of two 10-byte elements gives 6 and 16.
  for (std::uint32_t k = 0; k < count; ++k)
    for (std::size_t member = index + 1; member < stop;)
      member = ExpandEntry(fields, marks, member, delta + k * field.size, out);
  return stop;
}

}  // namespace

std::vector<bool> OverlayMarks(const std::vector<FieldDeclaration>& fields) {
  std::vector<bool> marks(fields.size(), false);
  std::vector<OpenGroup> groups;
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    while (!groups.empty() && groups.back().last_entry <= i) {
      // Covers bytes the members did not raise end over, such as the further elements of a group
      // array.
      if (!groups.back().overlay) end = std::max(end, groups.back().end);
      groups.pop_back();
    }
    const FieldDeclaration& field = fields[i];
    const bool in_overlay = !groups.empty() && groups.back().overlay;
    // A group raises end when it closes, not when it opens; otherwise its own members would count
    // as overlays. In the people record end goes 0, 4, 34, 64, 65 and nothing is marked.
    marks[i] = in_overlay || field.offset < end;
    if (field.type == FieldType::kGroup)
      groups.push_back({i + 1 + field.group_fields, field.offset + field.total_size(), marks[i]});
    else if (!marks[i])
      end = std::max(end, field.offset + field.total_size());
  }
  return marks;
}

// The elements point into `fields`, which must outlive them and not be resized.
std::vector<RecordElement> RecordElements(const std::vector<FieldDeclaration>& fields) {
  const std::vector<bool> marks = OverlayMarks(fields);
  std::vector<RecordElement> elements;
  for (std::size_t i = 0; i < fields.size();) i = ExpandEntry(fields, marks, i, 0, elements);
  return elements;
}

int CheckRecordLayout(const FileDeclaration& file) {
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    const FieldDeclaration& field = file.fields[i];
    // Summed in 64 bits: 65536 elements of 65536 bytes would wrap to 0 in 32.
    const std::uint64_t end = std::uint64_t(field.offset) + std::uint64_t(field.element_count()) * field.size;
    if (end > file.record_length) return error::kInvalidDescriptor;
    if (field.type == FieldType::kGroup && field.group_fields > file.fields.size() - 1 - i)
      return error::kInvalidDescriptor;
    const std::uint32_t fixed = FixedSize(field.type);
    // The nonzero size matters later, where PSTRING code computes size - 1.
    if (field.type != FieldType::kGroup && (fixed ? field.size != fixed : field.size == 0)) return error::kInvalidDescriptor;
  }
  if (file.record_length > 0 && file.record == nullptr) return error::kInvalidDescriptor;
  return 0;
}

std::vector<char> BlankRecord(const std::vector<RecordElement>& elements, std::uint32_t length) {
  std::vector<char> blank(length, 0);
  for (const RecordElement& element : elements) {
    const FieldType type = element.field->type;
    if (type == FieldType::kString)
      std::memset(blank.data() + element.offset, ' ', element.field->size);
    else if (type == FieldType::kPString)
      std::memset(blank.data() + element.offset + 1, ' ', element.field->size - 1);
  }
  return blank;
}

// Works in place, byte for byte. Overlays are not among the elements, so shared text is not
// converted twice.
void ConvertStringElements(const std::vector<RecordElement>& elements, char* record, bool to_oem) {
  for (const RecordElement& element : elements) {
    const FieldDeclaration& field = *element.field;
    if (!IsStringType(field.type)) continue;
    char* text = record + element.offset;
    std::size_t length = field.size;
    if (field.type == FieldType::kCString) {
      // Without a NUL the whole field is converted.
      length = std::find(text, text + field.size, '\0') - text;
    } else if (field.type == FieldType::kPString) {
      // The length byte is read unsigned and capped: 200 in an 11-byte field gives 10 characters.
      length = std::min<std::size_t>(static_cast<unsigned char>(text[0]), field.size - 1);
      ++text;
    }
    for (std::size_t i = 0; i < length; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      text[i] = static_cast<char>(to_oem ? platform::AnsiToOem(c) : platform::OemToAnsi(c));
    }
  }
}

}  // namespace norvane::drivers
