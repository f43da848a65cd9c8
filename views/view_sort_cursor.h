#pragma once
// A sort cursor: reads every row of its source once, keeps the values of
// its ORDER terms with the source's position of the row in a sort store,
// and then serves the rows by index, forwards or backwards, re-reading each
// from its saved position. Rows with equal values keep the order in which
// the source delivers them forwards.

#include <cstdint>
#include <vector>

#include "views/view_cursor.h"
#include "text/sort_store.h"

namespace norvane::views {

class SortCursor {
 public:
  // Sorts on `terms` from `first_term` on.
  SortCursor(Cursor& source, const std::vector<OrderTerm>& terms, std::size_t first_term);

  // Reads the source in `direction` until it reports the end of its rows.
  int Fill(Direction direction);
  // The next row in the current direction: 0 or kEndOfRows or an error.
  int Fetch();
  void SetDirection(Direction direction) { direction_ = direction; }
  std::uint32_t index() const { return static_cast<std::uint32_t>(current_); }
  // Re-reads row `index`; the next fetch continues after it.
  int ResetTo(std::uint32_t index);
  // The next fetch returns the first row (in the current direction) whose
  // values of the sorted terms are not before `values`.
  int Seek(const std::vector<Value>& values);

 private:
  std::string EncodeRow(std::uint64_t sequence, std::string_view position) const;
  int CompareRows(std::string_view a, std::string_view b) const;
  int ReadRow(std::uint32_t index);
  // Compares the row's leading values with `values` in sort order.
  int CompareWithValues(std::uint32_t index, const std::vector<Value>& values, int& order);

  Cursor& source_;
  const std::vector<OrderTerm>& terms_;
  std::size_t first_term_;
  SortStore store_;
  Direction direction_ = Direction::kForward;
  std::int64_t current_ = -1;  // -1 before the first row, size() after the last
  std::string row_;            // the row last read from the store
};

}  // namespace norvane::views
