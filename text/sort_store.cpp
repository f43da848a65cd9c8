#include "text/sort_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "text/big_endian.h"

namespace norvane::views {
namespace {

constexpr std::size_t kWordBytes = 8;

// Eight bytes of a record from `from` on as a big-endian number, a short
// record padded with zeros: where two records agree before `from` and their
// numbers differ, the numbers order the records as their bytes do.
std::uint64_t WordAt(std::string_view record, std::size_t from) {
  std::uint64_t word = 0;
  if (from + kWordBytes <= record.size()) {
    std::memcpy(&word, record.data() + from, kWordBytes);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
  }
  for (std::size_t i = from; i < from + kWordBytes; ++i) {
    word = word << 8 | (i < record.size() ? static_cast<unsigned char>(record[i]) : 0u);
  }
  return word;
}

std::uint64_t LeadingBytes(std::string_view record) { return WordAt(record, 0); }

}  // namespace

// Reads the records of one run in order through a buffer of one block.
class SortStore::RunReader {
 public:
  RunReader(Stream& stream, std::uint64_t start, std::uint64_t length, std::size_t run)
      : run(run), reader_(stream, kRunReadBuffer), next_(start), end_(start + length) {}

  // Loads the next record into `current`; false at the end of the run.
  int Advance(bool& more) {
    more = false;
    if (next_ >= end_) return 0;
    char length[4];
    if (int error = reader_.Read(next_, length, sizeof length)) return error;
    current.resize(ReadU32({length, sizeof length}));
    if (int error = reader_.Read(next_ + sizeof length, current.data(), current.size()))
      return error;
    next_ += sizeof length + current.size();
    prefix = LeadingBytes(current);
    more = true;
    return 0;
  }

  const std::size_t run;  // the run's number: of equal records, the earlier run's go first
  std::string current;
  std::uint64_t prefix = 0;  // LeadingBytes of `current`

 private:
  StreamReader reader_;
  std::uint64_t next_;  // stream offset of the next record's length
  std::uint64_t end_;
};

SortStore::SortStore(Compare compare) : compare_(std::move(compare)) {}

std::string_view SortStore::RecordOf(const Entry& entry) const {
  return std::string_view(bytes_.data() + entry.start, entry.length);
}

// std::string_view compares its characters as unsigned bytes.
int SortStore::Order(std::string_view a, std::string_view b) const {
  return compare_ ? compare_(a, b) : a.compare(b);
}

int SortStore::Add(std::string_view record) {
  entries_.push_back({LeadingBytes(record), static_cast<std::uint32_t>(bytes_.size()),
                      static_cast<std::uint32_t>(record.size())});
  bytes_ += record;
  if (entries_.size() >= kSortEntryLimit || bytes_.size() > kSortMemoryLimit) return SpillRun();
  return 0;
}

void SortStore::SortEntries() {
  if (compare_) {
    // Stable, so that equal records keep the order they were added in.
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
      return compare_(RecordOf(a), RecordOf(b)) < 0;
    });
    return;
  }
  SortByWords(entries_.begin(), entries_.end(), 0);
}

// Sorts [first, last) by the entries' `prefix` words. Many entries go by
// their bytes, least significant first, each pass keeping the order of the
// one before (a pass whose byte is the same in every entry is left out; one
// look at every entry counts the bytes of all passes); few go through a
// comparison sort.
void SortStore::SortByPrefix(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) {
  constexpr std::ptrdiff_t kFewEntries = 256;
  if (last - first < kFewEntries) {
    std::sort(first, last, [](const Entry& a, const Entry& b) { return a.prefix < b.prefix; });
    return;
  }
  std::vector<Entry> moved(static_cast<std::size_t>(last - first));
  Entry* from = &*first;
  Entry* to = moved.data();
  const std::size_t count = moved.size();
  std::array<std::array<std::size_t, 257>, kWordBytes> counts{};
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t byte = 0; byte < kWordBytes; ++byte) ++counts[byte][((from[i].prefix >> (8 * byte)) & 0xFF) + 1];
  }
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257>& starts = counts[static_cast<std::size_t>(shift / 8)];
    if (std::find(starts.begin(), starts.end(), count) != starts.end()) continue;
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (std::size_t i = 0; i < count; ++i) to[starts[(from[i].prefix >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != &*first) std::copy(from, from + count, first);
}

// Sorts [first, last), whose records agree on their first `depth` words, in
// byte order: by the word at `depth` (which each entry's `prefix` holds from
// here on), then every run of equal words by the words after it. Records
// sharing long stretches of bytes (the same name in many key entries) so
// cost a pass per word instead of whole comparisons again and again. A
// record that ends within the words already equal differs from the others
// only by being shorter: such records go first, the shortest first. Records
// equal in byte order are equal bytes, so their order cannot show.
void SortStore::SortByWords(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last,
                            std::size_t depth) {
  for (; depth > 0 && last - first > 1; ++depth) {
    const std::size_t consumed = depth * kWordBytes;
    const auto live = std::partition(first, last, [&](const Entry& e) { return e.length <= consumed; });
    std::sort(first, live, [](const Entry& a, const Entry& b) { return a.length < b.length; });
    first = live;
    if (first == last) return;
    bool all_equal = true;
    const std::uint64_t some = WordAt(RecordOf(*first), consumed);
    for (auto entry = first; entry != last; ++entry) {
      entry->prefix = WordAt(RecordOf(*entry), consumed);
      all_equal = all_equal && entry->prefix == some;
    }
    if (!all_equal) break;  // else the words after it decide, without a sort by this one
  }
  if (last - first < 2) return;
  SortByPrefix(first, last);
  while (first != last) {
    const std::uint64_t word = first->prefix;
    const auto end = std::find_if(first, last, [word](const Entry& e) { return e.prefix != word; });
    if (end - first > 1) SortByWords(first, end, depth + 1);
    first = end;
  }
}

// The run's length, then each record in order with its own length, in one write.
int SortStore::SpillRun() {
  SortEntries();
  run_.clear();
  AppendU32(run_, static_cast<std::uint32_t>(4 * entries_.size() + bytes_.size()));
  for (const Entry& entry : entries_) {
    AppendU32(run_, entry.length);
    run_ += RecordOf(entry);
  }
  run_starts_.push_back(spill_.size());
  if (int error = spill_.Append(run_)) return error;
  bytes_.clear();
  entries_.clear();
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

bool SortStore::Later(const RunReader& a, const RunReader& b) const {
  if (!compare_ && a.prefix != b.prefix) return a.prefix > b.prefix;
  const int order = Order(a.current, b.current);
  return order != 0 ? order > 0 : a.run > b.run;
}

// Moves the top reader of `heap` (a heap as std::make_heap keeps it, the
// reader with the first record on top) down to its place.
void SortStore::SiftDown(std::vector<RunReader*>& heap) const {
  for (std::size_t at = 0;;) {
    std::size_t first = at;
    for (std::size_t child = 2 * at + 1; child <= 2 * at + 2 && child < heap.size(); ++child) {
      if (Later(*heap[first], *heap[child])) first = child;
    }
    if (first == at) return;
    std::swap(heap[at], heap[first]);
    at = first;
  }
}

int SortStore::Merge(const Take& take) {
  std::vector<std::unique_ptr<RunReader>> readers;
  std::vector<RunReader*> heap;
  for (std::uint64_t start : run_starts_) {
    char length[4];
    if (int error = spill_.Read(start, length, 4)) return error;
    auto reader = std::make_unique<RunReader>(spill_, start + 4, ReadU32({length, 4}), readers.size());
    bool more = false;
    if (int error = reader->Advance(more)) return error;
    if (more) heap.push_back(reader.get());
    readers.push_back(std::move(reader));
  }
  auto later = [this](const RunReader* a, const RunReader* b) { return Later(*a, *b); };
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    RunReader& first = *heap.front();
    if (!take(first.current)) break;
    bool more = false;
    if (int error = first.Advance(more)) return error;
    if (more) {
      SiftDown(heap);
    } else {
      std::pop_heap(heap.begin(), heap.end(), later);
      heap.pop_back();
    }
  }
  spill_.Close();
  return 0;
}

int SortStore::Finish() {
  if (run_starts_.empty()) {
    SortEntries();
    rows_ = static_cast<std::uint32_t>(entries_.size());
    return 0;
  }
  int error = 0;
  const int drained = Drain([&](std::string_view record) {
    error = AppendRow(record);
    return error == 0;
  });
  return drained ? drained : error;
}

int SortStore::Drain(const Take& take) {
  if (run_starts_.empty()) {
    SortEntries();
    for (const Entry& entry : entries_) {
      if (!take(RecordOf(entry))) break;
    }
  } else if (!entries_.empty()) {
    if (int error = SpillRun()) return error;
  }
  // From here the records come from the runs, or have all been taken.
  bytes_ = std::string();
  entries_ = std::vector<Entry>();
  run_ = std::string();
  return run_starts_.empty() ? 0 : Merge(take);
}

int SortStore::Row(std::uint32_t index, std::string& out) {
  if (run_starts_.empty()) {
    if (index >= entries_.size()) return kEndOfStream;
    out.assign(RecordOf(entries_[index]));
    return 0;
  }
  char bytes[8];
  const bool last = index + 1 >= rows_;
  if (int error = offsets_reader_.Read(std::uint64_t{index} * 4, bytes, last ? 4 : 8))
    return error;
  const std::uint32_t start = ReadU32({bytes, 4});
  const std::uint64_t end = last ? data_.size() : ReadU32({bytes + 4, 4});
  out.resize(static_cast<std::size_t>(end - start));
  return data_reader_.Read(start, out.data(), out.size());
}

}  // namespace norvane::views
