/*
 * Sorts byte records by a given comparison, in memory while they fit and through sorted runs in a
 * spill stream when they do not. Add gathers records in a heap and writes it out as a run when a
 * limit is reached. Finish drains the heap or merges the runs into data_, noting the start of each
 * record in offsets_. Row reads records back by sorted index, so it is of use only after Finish.
 */
#include "views/view_sort_store.h"

#include <algorithm>
#include <memory>

#include "views/view_bytes.h"

namespace norvane::views {

// Reads the records of one run in order through a small buffer.
class SortStore::RunReader {
 public:
  RunReader(Stream& stream, std::uint64_t start, std::uint64_t length)
      : reader_(stream, kRunReadBuffer), next_(start), end_(start + length) {}

  // Loads the next record into `current`; false at the end of the run.
  int Advance(bool& more) {
    more = false;
    // A run with records of 10 and 6 bytes whose length field lies at 0 has start 4 and length 24:
    // next_ goes 4, 18, 28, and 28 is end_.
    if (next_ >= end_) return 0;
    char length[4];
    if (int error = reader_.Read(next_, length, sizeof length)) return error;
    current.resize(ReadU32({length, sizeof length}));
    if (int error = reader_.Read(next_ + sizeof length, current.data(), current.size()))
      return error;
    next_ += sizeof length + current.size();
    more = true;
    return 0;
  }

  std::string current;

 private:
  StreamReader reader_;
  std::uint64_t next_;  // stream offset of the next record's length
  std::uint64_t end_;
};

SortStore::SortStore(Compare compare) : compare_(std::move(compare)) {}

// The heap keeps its smallest record on top.
bool SortStore::HeapBefore(const std::string& a, const std::string& b) const {
  // The standard heap functions keep the greatest element on top, so the test is reversed.
  return compare_(a, b) > 0;
}

std::string SortStore::PopHeap() {
  std::pop_heap(heap_.begin(), heap_.end(),
                [this](const std::string& a, const std::string& b) { return HeapBefore(a, b); });
  std::string top = std::move(heap_.back());
  heap_.pop_back();
  return top;
}

int SortStore::Add(std::string record) {
  heap_bytes_ += record.size();
  heap_.push_back(std::move(record));
  // A heap does not keep equal records in order of arrival; SortCursor and SortedFile number their
  // rows to settle ties.
  std::push_heap(heap_.begin(), heap_.end(),
                 [this](const std::string& a, const std::string& b) { return HeapBefore(a, b); });
  if (heap_.size() >= kSortHeapEntryLimit || heap_bytes_ > kSortMemoryLimit) return SpillRun();
  return 0;
}

// The run's length, then each record with its own length, straight into
// the spill stream's buffer.
int SortStore::SpillRun() {
  run_starts_.push_back(spill_.size());
  std::string length;
  // Must be worked out before the loop empties the heap: records of 10 and 6 bytes give 16 + 4 * 2
  // = 24, the bytes that follow this length.
  AppendU32(length, static_cast<std::uint32_t>(heap_bytes_ + 4 * heap_.size()));
  if (int error = spill_.Append(length)) return error;
  while (!heap_.empty()) {
    const std::string record = PopHeap();
    length.clear();
    AppendU32(length, static_cast<std::uint32_t>(record.size()));
    if (int error = spill_.Append(length)) return error;
    if (int error = spill_.Append(record)) return error;
  }
  heap_bytes_ = 0;
  return 0;
}

int SortStore::AppendRow(std::string_view record) {
  std::string offset;
  AppendU32(offset, static_cast<std::uint32_t>(data_.size()));
  if (int error = offsets_.Append(offset)) return error;
  if (int error = data_.Append(record.data(), record.size())) return error;
  ++rows_;
  return 0;
}

int SortStore::Merge() {
  std::vector<std::unique_ptr<RunReader>> readers;
  for (std::uint64_t start : run_starts_) {
    char length[4];
    if (int error = spill_.Read(start, length, 4)) return error;
    auto reader = std::make_unique<RunReader>(spill_, start + 4, ReadU32({length, 4}));
    bool more = false;
    if (int error = reader->Advance(more)) return error;
    if (more) readers.push_back(std::move(reader));
  }
  auto later = [this](const std::unique_ptr<RunReader>& a, const std::unique_ptr<RunReader>& b) {
    return HeapBefore(a->current, b->current);
  };
  std::make_heap(readers.begin(), readers.end(), later);
  // Takes the reader with the smallest current record, copies that record out, and puts the reader
  // back with its next one or drops it when its run has ended.
  while (!readers.empty()) {
    std::pop_heap(readers.begin(), readers.end(), later);
    RunReader& reader = *readers.back();
    if (int error = AppendRow(reader.current)) return error;
    bool more = false;
    if (int error = reader.Advance(more)) return error;
    if (more)
      std::push_heap(readers.begin(), readers.end(), later);
    else
      readers.pop_back();
  }
  spill_.Close();
  return 0;
}

int SortStore::Finish() {
  if (!run_starts_.empty()) {
    if (!heap_.empty()) {
      // Records left in the heap become one more run, so that the merge sees them too.
      if (int error = SpillRun()) return error;
    }
    return Merge();
  }
  while (!heap_.empty()) {
    if (int error = AppendRow(PopHeap())) return error;
  }
  heap_bytes_ = 0;
  return 0;
}

int SortStore::Row(std::uint32_t index, std::string& out) {
  char bytes[8];
  // A record ends where the next begins, the last one at the end of data_. Records of 10, 6 and 5
  // bytes have offsets 0, 10 and 16: row 1 reads 10 and 16, row 2 reads only 16 and ends at 21.
  const bool last = index + 1 >= rows_;
  if (int error = offsets_reader_.Read(std::uint64_t{index} * 4, bytes, last ? 4 : 8))
    return error;
  const std::uint32_t start = ReadU32({bytes, 4});
  const std::uint64_t end = last ? data_.size() : ReadU32({bytes + 4, 4});
  out.resize(static_cast<std::size_t>(end - start));
  return data_reader_.Read(start, out.data(), out.size());
}

}  // namespace norvane::views
