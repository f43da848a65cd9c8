/*
 * Serves a file's records in the order of one field. The first Start reads the whole file through
 * Fill and sorts the rows; later scans reuse them. Start finds the edge of the range by binary
 * search, Fetch steps on from there, and ResetTo returns to a row index saved by AppendPosition.
 * Testing a row rereads its record, so a search changes the file's current record.
 */
#include "views/view_sorted_file.h"

#include "text/big_endian.h"
#include "views/view_cursor.h"
#include "views/view_file_access.h"

namespace norvane::views {
namespace {

using drivers::Operation;

// Rows hold the field's value, their record-order sequence number and the
// file's position text.
int CompareRows(std::string_view a, std::string_view b) {
  std::size_t at_a = 0, at_b = 0;
  const int order = CompareValue(ReadEncodedValue(a, at_a), ReadEncodedValue(b, at_b));
  if (order != 0) return order;
  const std::uint64_t x = ReadU64(a.substr(at_a)), y = ReadU64(b.substr(at_b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Fields count from 0 here and from 1 in the key range, hence field + 1.
SortedFile::SortedFile(drivers::FileDeclaration& file, std::size_t field)
    : file_(file), field_(field), range_(file, {static_cast<std::int32_t>(field + 1)}, false) {}

int SortedFile::Fill() {
  rows_.emplace(CompareRows);
  if (int error = CallFileError(file_, Operation::kSETfile)) return error;
  const ValueRef field = FieldVariable(file_, field_);
  for (std::uint64_t sequence = 0;; ++sequence) {
    const int error = CallFileError(file_, Operation::kNEXT);
    if (error == kEndOfRows) break;
    if (error) return error;
    const FileCallResult position = CallFile(file_, Operation::kPOSITIONfile);
    if (position.error) return position.error;
    std::string row;
    EncodeValue(row, ReadValue(field));
    AppendU64(row, sequence);
    row += position.text;
    if (int failed = rows_->Add(std::move(row))) return failed;
  }
  return rows_->Finish();
}

int SortedFile::ReadRow(std::uint32_t index) {
  if (int error = rows_->Row(index, row_)) return error;
  std::size_t at = 0;
  ReadEncodedValue(row_, at);
  // The value and the 8-byte sequence number are skipped; what is left is the position text.
  return CallFileError(file_, Operation::kREGETfile, nullptr, std::string_view(row_).substr(at + 8));
}

int SortedFile::PlaceOf(std::uint32_t index, KeyRange::Place& place) {
  if (int error = ReadRow(index)) return error;
  place = range_.Locate(false);
  return 0;
}

int SortedFile::Start(bool backward) {
  if (!rows_) {
    if (int error = Fill()) return error;
  }
  range_.Evaluate();
  // Rows run kBefore, then kInside, then kAfter: find the first row not
  // before the range (forwards) or the first row after it (backwards).
  const KeyRange::Place boundary = backward ? KeyRange::Place::kAfter : KeyRange::Place::kInside;
  std::int64_t low = 0, high = rows_->size();
  while (low < high) {
    const std::int64_t middle = (low + high) / 2;
    KeyRange::Place place;
    if (int error = PlaceOf(static_cast<std::uint32_t>(middle), place)) return error;
    if (place < boundary)
      low = middle + 1;
    else
      high = middle;
  }
  // With values 3, 5, 5, 8 and a range of just 5, forwards ends with low 1 and current_ 0, so
  // Fetch tries row 1; backwards ends with low and current_ 3, so Fetch tries row 2.
  current_ = backward ? low : low - 1;
  return 0;
}

int SortedFile::Fetch(bool backward) {
  const std::int64_t next = backward ? current_ - 1 : current_ + 1;
  if (next < 0 || next >= static_cast<std::int64_t>(rows_->size())) return kEndOfRows;
  current_ = next;
  KeyRange::Place place;
  if (int error = PlaceOf(static_cast<std::uint32_t>(next), place)) return error;
  // The rows are sorted, so after Start the first one outside the range ends the scan.
  return place == KeyRange::Place::kInside ? 0 : kEndOfRows;
}

int SortedFile::AppendPosition(std::string& record) const {
  AppendRowIndex(record, static_cast<std::uint32_t>(current_));
  return 0;
}

int SortedFile::ResetTo(PositionReader& position, bool continue_there) {
  std::uint32_t index = 0;
  if (int error = position.ReadRowIndex(index)) return error;
  if (!rows_ || index >= rows_->size()) return kShortPositionError;
  if (continue_there) {
    // Later fetches test rows against the range, so its bounds are evaluated again. Without
    // continue_there the scan keeps its own place and only the record is reread.
    range_.Evaluate();
    current_ = index;
  }
  return ReadRow(index);
}

}  // namespace norvane::views
