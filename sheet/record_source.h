#pragma once
// Where an export gets its records from: a source reads one record after the
// other, in the order chosen for the export, into the variables the export's
// fields refer to.

namespace norvane::sheet {

// The code Next answers when no record is left.
inline constexpr int kNoMoreRecords = 33;

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Reads the next record: 0 when one was read, kNoMoreRecords at the end,
  // any other code when reading failed.
  virtual int Next() = 0;
};

}  // namespace norvane::sheet
