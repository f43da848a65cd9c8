/*
 * Sorts the rows of a source cursor and serves them again by index. Fill must run first: it
 * encodes each source row as its term values, a sequence number and the source's position, and
 * hands it to the store, which orders rows through CompareRows. Fetch, ResetTo and Seek then move
 * current_, and a row is delivered by decoding past its values to the saved position and having
 * the source reread it.
 */
#include "views/view_sort_cursor.h"

#include "text/big_endian.h"

namespace norvane::views {
namespace {

// Sequence numbers run up from the middle when the source is read forwards
// and down when it is read backwards, so ties keep the forward order.
constexpr std::uint64_t kSequenceMiddle = std::uint64_t{1} << 63;

}  // namespace

// The store's comparison calls back through this, so the object must stay at one address; source
// and terms are held by reference and must outlive it.
SortCursor::SortCursor(Cursor& source, const std::vector<OrderTerm>& terms, std::size_t first_term)
    : source_(source),
      terms_(terms),
      first_term_(first_term),
      store_([this](std::string_view a, std::string_view b) { return CompareRows(a, b); }) {}

std::string SortCursor::EncodeRow(std::uint64_t sequence, std::string_view position) const {
  std::string row;
  for (std::size_t i = first_term_; i < terms_.size(); ++i)
    EncodeValue(row, EvaluateValue(*terms_[i].tree));
  AppendU64(row, sequence);
  row += position;
  return row;
}

int SortCursor::CompareRows(std::string_view a, std::string_view b) const {
  std::size_t at_a = 0, at_b = 0;
  for (std::size_t i = first_term_; i < terms_.size(); ++i) {
    const ValueView x = ReadEncodedValue(a, at_a), y = ReadEncodedValue(b, at_b);
    const int order = CompareValue(x, y);
    if (order != 0) return terms_[i].descending ? -order : order;
  }
  // Ties fall to the sequence number, which is not negated for descending terms, so equal rows
  // keep forward order there too.
  const std::uint64_t x = ReadU64(a.substr(at_a)), y = ReadU64(b.substr(at_b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

int SortCursor::Fill(Direction direction) {
  direction_ = direction;
  std::uint64_t sequence = kSequenceMiddle;
  int error;
  std::string position;
  while ((error = source_.Fetch()) == 0) {
    position.clear();
    if (int failed = source_.AppendPosition(position)) return failed;
    if (int failed = store_.Add(EncodeRow(sequence, position))) return failed;
    sequence = direction == Direction::kForward ? sequence + 1 : sequence - 1;
  }
  if (error != kEndOfRows) return error;
  if (int failed = store_.Finish()) return failed;
  current_ = direction == Direction::kForward ? -1 : static_cast<std::int64_t>(store_.size());
  return 0;
}

int SortCursor::ReadRow(std::uint32_t index) {
  if (int error = store_.Row(index, row_)) return error;
  std::size_t at = 0;
  for (std::size_t i = first_term_; i < terms_.size(); ++i) ReadEncodedValue(row_, at);
  // The 8 bytes skipped are the sequence number.
  PositionReader position(std::string_view(row_).substr(at + 8));
  return source_.Reread(position);
}

int SortCursor::Fetch() {
  const std::int64_t next = direction_ == Direction::kForward ? current_ + 1 : current_ - 1;
  if (next < 0 || next >= static_cast<std::int64_t>(store_.size())) {
    // Parks just outside the end reached, so that a fetch after a change of direction returns the
    // row at that end.
    current_ = next < 0 ? -1 : static_cast<std::int64_t>(store_.size());
    return kEndOfRows;
  }
  current_ = next;
  return ReadRow(static_cast<std::uint32_t>(current_));
}

int SortCursor::ResetTo(std::uint32_t index) {
  if (index >= store_.size()) return kShortPositionError;
  current_ = index;
  return ReadRow(index);
}

int SortCursor::CompareWithValues(std::uint32_t index, const std::vector<Value>& values,
                                  int& order) {
  if (int error = store_.Row(index, row_)) return error;
  std::size_t at = 0;
  order = 0;
  // Fewer values than terms compare as a prefix, so several rows can give order 0; with no values
  // they all do.
  for (std::size_t i = 0; i < values.size() && first_term_ + i < terms_.size(); ++i) {
    const int compared = CompareValue(ReadEncodedValue(row_, at), ViewOf(values[i]));
    if (compared != 0) {
      order = terms_[first_term_ + i].descending ? -compared : compared;
      return 0;
    }
  }
  return 0;
}

int SortCursor::Seek(const std::vector<Value>& values) {
  const bool forward = direction_ == Direction::kForward;
  // Forwards: the first row not before the values; backwards: the last row not after them.
  std::int64_t low = 0, high = store_.size();
  while (low < high) {
    const std::int64_t middle = (low + high) / 2;
    int order = 0;
    if (int error = CompareWithValues(static_cast<std::uint32_t>(middle), values, order))
      return error;
    const bool left_part = forward ? order < 0 : order <= 0;
    if (left_part)
      low = middle + 1;
    else
      high = middle;
  }
  // With rows 10, 20, 20, 30 and the value 20, forwards ends with low 1 and current_ 0, so Fetch
  // returns row 1; backwards ends with low and current_ 3, so Fetch returns row 2.
  current_ = forward ? low - 1 : low;
  return 0;
}

}  // namespace norvane::views
