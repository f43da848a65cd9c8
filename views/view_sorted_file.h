#pragma once
// A joined file that no key can serve with a range: its rows are read once
// in record order and kept sorted on the field of the range (a sort store
// of field values and positions); each scan then finds the start of its
// range by binary search and re-reads its rows from their positions.

#include <cstdint>
#include <optional>
#include <string>

#include "views/view_key_range.h"
#include "views/view_position.h"
#include "text/sort_store.h"

namespace norvane::views {

class SortedFile {
 public:
  // Sorted on field `field` (from 0) of the file; the range starts empty.
  SortedFile(drivers::FileDeclaration& file, std::size_t field);

  KeyRange& range() { return range_; }

  // Places the scan before the first row of the range in the direction.
  int Start(bool backward);
  // The next row of the range: 0, kEndOfRows or an error.
  int Fetch(bool backward);
  int AppendPosition(std::string& record) const;
  // Re-reads the row at the position; with `continue_there` the scan goes
  // on from it.
  int ResetTo(PositionReader& position, bool continue_there);

 private:
  int Fill();
  int ReadRow(std::uint32_t index);
  // The place of row `index` against the range.
  int PlaceOf(std::uint32_t index, KeyRange::Place& place);

  drivers::FileDeclaration& file_;
  std::size_t field_;
  KeyRange range_;
  std::optional<SortStore> rows_;
  std::int64_t current_ = -1;
  std::string row_;  // the row last read from the store
};

}  // namespace norvane::views
