/*
 * Writes the parts of a position record back to back and reads them in the same order, moving the
 * offset only past a part that is there in full.
 */
#include "views/view_position.h"

#include "text/big_endian.h"

namespace norvane::views {

void AppendFilePosition(std::string& record, std::string_view file_position) {
  AppendU16(record, static_cast<std::uint16_t>(file_position.size()));
  record += file_position;
}

void AppendRowIndex(std::string& record, std::uint32_t index) { AppendU32(record, index); }

void AppendFlag(std::string& record, std::uint8_t flag) {
  record.push_back(static_cast<char>(flag));
}

int PositionReader::ReadFilePosition(std::string_view& file_position) {
  if (!Has(2)) return kShortPositionError;
  const std::size_t length = ReadU16(record_.substr(offset_));
  // Checked again with the length included: a prefix of 10 with only 8 bytes after it gives 81 and
  // leaves the offset and the result as they were.
  if (!Has(2 + length)) return kShortPositionError;
  file_position = record_.substr(offset_ + 2, length);
  offset_ += 2 + length;
  return 0;
}

int PositionReader::ReadRowIndex(std::uint32_t& index) {
  if (!Has(4)) return kShortPositionError;
  index = ReadU32(record_.substr(offset_));
  offset_ += 4;
  return 0;
}

int PositionReader::ReadFlag(std::uint8_t& flag) {
  if (!Has(1)) return kShortPositionError;
  flag = static_cast<std::uint8_t>(record_[offset_++]);
  return 0;
}

}  // namespace norvane::views
