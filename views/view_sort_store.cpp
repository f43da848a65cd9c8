#include "views/view_sort_store.h"

#include <algorithm>
#include <memory>

#include "views/view_bytes.h"

namespace norvane::views {

// Reads the records of one run in order through a small buffer.
class SortStore::RunReader {
 public:
  RunReader(Stream& stream, std::uint64_t start, std::uint64_t length)
      : stream_(stream), next_(start), end_(start + length) {}

  // Loads the next record into `current`; false at the end of the run.
  int Advance(bool& more) {
    more = false;
    if (next_ >= end_) return 0;
    std::string length_bytes;
    if (int error = Take(4, length_bytes)) return error;
    if (int error = Take(ReadU32(length_bytes), current)) return error;
    more = true;
    return 0;
  }

  std::string current;

 private:
  // The next `length` bytes of the run, refilling the buffer as needed.
  int Take(std::size_t length, std::string& out) {
    out.clear();
    while (out.size() < length) {
      if (used_ == buffer_.size() && Refill() != 0) return refill_error_;
      const std::size_t part = std::min(length - out.size(), buffer_.size() - used_);
      out.append(buffer_, used_, part);
      used_ += part;
      next_ += part;
    }
    return 0;
  }

  int Refill() {
    const std::uint64_t left = end_ - (next_);
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, kRunReadBuffer));
    buffer_.resize(length);
    used_ = 0;
    refill_error_ = length == 0 ? 38 : stream_.Read(next_, buffer_.data(), length);
    return refill_error_;
  }

  Stream& stream_;
  std::uint64_t next_;  // stream offset of the next byte not yet taken
  std::uint64_t end_;
  std::string buffer_;
  std::size_t used_ = 0;
  int refill_error_ = 0;
};

SortStore::SortStore(Compare compare) : compare_(std::move(compare)) {}

// The heap keeps its smallest record on top.
bool SortStore::HeapBefore(const std::string& a, const std::string& b) const {
  return compare_(a, b) > 0;
}

std::string SortStore::PopHeap() {
  std::pop_heap(heap_.begin(), heap_.end(),
                [this](const std::string& a, const std::string& b) { return HeapBefore(a, b); });
  std::string top = std::move(heap_.back());
  heap_.pop_back();
  return top;
}

int SortStore::Add(std::string_view record) {
  heap_.emplace_back(record);
  std::push_heap(heap_.begin(), heap_.end(),
                 [this](const std::string& a, const std::string& b) { return HeapBefore(a, b); });
  heap_bytes_ += record.size();
  if (heap_.size() >= kSortHeapEntryLimit || heap_bytes_ > kSortMemoryLimit) return SpillRun();
  return 0;
}

int SortStore::SpillRun() {
  std::string run;
  while (!heap_.empty()) {
    const std::string record = PopHeap();
    AppendU32(run, static_cast<std::uint32_t>(record.size()));
    run += record;
  }
  heap_bytes_ = 0;
  run_starts_.push_back(spill_.size());
  std::string length;
  AppendU32(length, static_cast<std::uint32_t>(run.size()));
  if (int error = spill_.Append(length)) return error;
  return spill_.Append(run);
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
  const bool last = index + 1 >= rows_;
  if (int error = offsets_.Read(std::uint64_t{index} * 4, bytes, last ? 4 : 8)) return error;
  const std::uint32_t start = ReadU32({bytes, 4});
  const std::uint64_t end = last ? data_.size() : ReadU32({bytes + 4, 4});
  out.resize(static_cast<std::size_t>(end - start));
  return data_.Read(start, out.data(), out.size());
}

}  // namespace norvane::views
