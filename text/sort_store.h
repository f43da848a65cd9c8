#pragma once
// The sort store: records (byte strings whose order a comparison function
// gives, or plain byte order) go in one by one, come out sorted and can then
// be read by index. Records that compare equal come out in the order they
// were added.
//
// Incoming records are gathered one after another in a buffer. When it
// holds kSortEntryLimit records or more than kSortMemoryLimit bytes of them,
// they are sorted and written as one sorted run to a spill stream (each run
// is preceded by its byte length, each record by its own). At the end, when
// runs were written, the last records are spilled too and the runs are
// merged through a heap of run readers, each reading its run in blocks;
// the sorted records land in a row store of two streams (one offset per
// row, then the bytes), which gives random access to row i; each is read
// through a block buffer, since rows are mostly read in order. Streams move
// to temporary files when they grow large (text/stream.h), so the store's
// memory stays bounded whatever the number of records. When no run was
// written, the sorted records are served from the buffer itself. A reader
// that needs the sorted records only once, in order, can drain them
// instead: the merge then hands them over without building the row store.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/stream.h"

namespace norvane::views {

inline constexpr std::size_t kSortMemoryLimit = 999999;
inline constexpr std::size_t kSortEntryLimit = 0x3FFFFFE6;
inline constexpr std::size_t kRunReadBuffer = kStreamMemoryLimit;

class SortStore {
 public:
  // Negative, zero or positive as `a` sorts before, with or after `b`.
  using Compare = std::function<int(std::string_view a, std::string_view b)>;
  // Takes the next sorted record; false stops the drain.
  using Take = std::function<bool(std::string_view record)>;

  // Sorts in plain byte order: unsigned bytes, the first difference
  // decides, and a record that is a prefix of another sorts first.
  SortStore() = default;
  explicit SortStore(Compare compare);

  // All return 0 or an operating-system error.
  int Add(std::string_view record);
  // Ends the input: merges the runs (or sorts the gathered records) into rows.
  int Finish();
  // Ends the input instead of Finish and hands the sorted records to `take`
  // in order, keeping no rows: size() is 0 afterwards.
  int Drain(const Take& take);

  std::uint32_t size() const { return rows_; }
  // Row `index` (from 0) of the sorted records; only after Finish.
  int Row(std::uint32_t index, std::string& out);
  // The number of sorted runs written to the spill stream.
  int runs() const { return static_cast<int>(run_starts_.size()); }

 private:
  class RunReader;
  // A gathered record: where it lies in `bytes_`, and its first bytes as a
  // number, which decides most comparisons in byte order (while sorting, the
  // bytes that decide among records equal before them).
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t start;
    std::uint32_t length;
  };

  std::string_view RecordOf(const Entry& entry) const;
  int Order(std::string_view a, std::string_view b) const;
  void SortEntries();
  void SortByWords(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last,
                   std::size_t depth);
  static void SortByPrefix(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last);
  int SpillRun();
  // Ends the input and hands every sorted record to `take`.
  int Sorted(const Take& take);
  // True when `a`'s record goes after `b`'s; of equal records, the earlier
  // run's go first.
  bool Later(const RunReader& a, const RunReader& b) const;
  void SiftDown(std::vector<RunReader*>& heap) const;
  int Merge(const Take& take);
  int AppendRow(std::string_view record);

  Compare compare_;             // empty for byte order
  std::string bytes_;           // the records gathered since the last run
  std::vector<Entry> entries_;  // in the order added, sorted before they are used
  std::string run_;             // a run as it is written, its room kept for the next
  Stream spill_;
  std::vector<std::uint64_t> run_starts_;  // offset of each run's length
  Stream offsets_;
  Stream data_;
  StreamReader offsets_reader_{offsets_, kStreamMemoryLimit};
  StreamReader data_reader_{data_, kStreamMemoryLimit};
  std::uint32_t rows_ = 0;
};

}  // namespace norvane::views
