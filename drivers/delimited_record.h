#pragma once
// One record as one line of delimited text: the fields as text, separated by
// the field delimiter, text fields in quotes, the line ended by the
// end-of-record sequence; and the reverse, a line split into the fields.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drivers/record_fields.h"
#include "text/pictures.h"

namespace norvane::drivers {

struct DelimitedSettings {
  std::string field_delimiter = ",";
  std::string end_of_record = "\r\n";
  char quote = '"';
  bool always_quote = true;
  bool end_of_record_in_quote = true;  // an end of record inside quotes is data
  bool ctrl_z_is_eof = true;
};

inline constexpr char kCtrlZ = 26;

struct DelimitedLayout {
  std::vector<RecordElement> elements;
  std::vector<views::Picture> pictures;  // per element; used for DECIMAL and PDECIMAL
};

// The layout of a record: its elements, and a display picture for each
// packed decimal (the full width of its digits, sign and point).
DelimitedLayout MakeDelimitedLayout(const std::vector<RecordElement>& elements);

// The longest text a record can give (sizes the read buffer).
std::size_t LongestRecordText(const std::vector<RecordElement>& elements);

// The line for `record`, end of record included.
std::string FormatDelimitedRecord(const DelimitedSettings& settings, const DelimitedLayout& layout,
                                  const char* record);

// The bytes of a line as the parser sees them: the byte at a position from
// the record's start, or -1 past the end of the file.
using ByteAt = std::function<int(std::size_t)>;

// Fills `record` (already blank) from the line starting at position 0 and
// returns the number of bytes the record took.
std::size_t ParseDelimitedRecord(const DelimitedSettings& settings, const DelimitedLayout& layout,
                                 const ByteAt& byte_at, char* record);

}  // namespace norvane::drivers
