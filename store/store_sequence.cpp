#include "store/store_sequence.h"

#include <algorithm>

#include "store/key_entry.h"
#include "store/page_store.h"

namespace norvane::store {
namespace {

// A run read after a SET... or a change holds one item, as the search it
// stands for, since a program may read only a few records or change each one
// it reads (unless the program asked for a longer first run after a start);
// each run that is read to its end doubles the next one, up to a length and
// a size that keep a sequence's memory small.
constexpr std::size_t kFirstRunLength = 1;
constexpr std::size_t kLongestRunLength = 64;
constexpr std::size_t kRunBytes = 64 * 1024;
// Readying the records of a run pays only for a long one: for the short runs
// after a SET... (a page of a list) it costs more than it saves.
constexpr std::size_t kShortestPrefetchedRun = 32;

// The length of the run after `run`, which was read to its end.
std::size_t LongerRun(const std::vector<Item>& run) {
  std::size_t bytes = 0;
  for (const Item& item : run) bytes += item.size();
  const std::size_t affordable = kRunBytes * run.size() / std::max<std::size_t>(bytes, 1);
  return std::clamp(std::min(run.size() * 2, affordable), kFirstRunLength, kLongestRunLength);
}

Bytes KeyOf(const Item& item) { return Bytes(item.key()); }

}  // namespace

std::optional<Item> ReadAhead::Neighbour(PageStore& store, BytesView from, BytesView prefix,
                                         bool backward) {
  const std::uint64_t stamp = store.ChangeStamp();
  const bool standing = Follows(store, prefix, backward, stamp) && PassTo(from);
  if (!standing || (next_ == items_.size() && !complete_)) {
    Refill(store, from, prefix, backward, stamp, standing);
  }
  if (next_ == items_.size()) return std::nullopt;
  return items_[next_];
}

void ReadAhead::Forget() {
  items_.clear();
  next_ = 0;
  store_ = nullptr;
}

bool ReadAhead::Follows(const PageStore& store, BytesView prefix, bool backward,
                        std::uint64_t stamp) const {
  return store_ == &store && stamp_ == stamp && backward_ == backward && prefix_ == prefix;
}

// Moves on to the item after `from` when `from` is the key the run follows
// now or the key of the item after it (the one read last); false otherwise.
bool ReadAhead::PassTo(BytesView from) {
  if (next_ < items_.size() && items_[next_].key() == from) {
    ++next_;
    return true;
  }
  return (next_ == 0 ? BytesView(from_) : items_[next_ - 1].key()) == from;
}

// Reads the run after `from`: longer than the last one when that was read to
// its end (`used_up`), else a short one again (the first after Forget as
// long as asked).
void ReadAhead::Refill(PageStore& store, BytesView from, BytesView prefix, bool backward,
                       std::uint64_t stamp, bool used_up) {
  const std::size_t length = used_up ? LongerRun(items_) : store_ ? kFirstRunLength : first_run_;
  from_.assign(from);  // `from` may lie in the run replaced here
  if (backward) {
    store.ItemsBefore(from_, prefix, length, items_);
  } else {
    store.ItemsAfter(from_, prefix, length, items_);
  }
  next_ = 0;
  ++runs_read_;
  complete_ = items_.size() < length;
  prefix_.assign(prefix);
  store_ = &store;
  stamp_ = stamp;
  backward_ = backward;
}

void Sequence::Clear() {
  const std::size_t first_run = ahead_.first_run();
  *this = Sequence();
  ahead_.set_first_run(first_run);
}

void Sequence::SetFirstRunLength(std::size_t length) {
  ahead_.set_first_run(std::clamp(length, kFirstRunLength, kLongestRunLength));
}

void Sequence::StartByNumber() {
  Clear();
  start_ = Start::kEnds;
}

void Sequence::StartAtRecord(RecordNumber record) {
  Clear();
  start_ = Start::kRecord;
  record_ = record;
}

void Sequence::Follow(const KeyAccess& key) {
  Clear();
  key_ = *key.key;
  entries_ = key.entries;
}

void Sequence::StartAtKeyEnd(const KeyAccess& key) {
  Follow(key);
  start_ = Start::kEnds;
}

void Sequence::StartAtKeyValue(const KeyAccess& key, Bytes encoded, bool then_by_number) {
  Follow(key);
  start_ = Start::kKeyValue;
  search_ = std::move(encoded);
  then_by_number_ = then_by_number;
}

void Sequence::StartAtKeyRecord(const KeyAccess& key, RecordNumber record) {
  Follow(key);
  start_ = Start::kKeyRecord;
  record_ = record;
}

void Sequence::StartAtEntry(const KeyAccess& key, Bytes encoded, RecordNumber record) {
  Follow(key);
  start_ = Start::kEntry;
  search_ = std::move(encoded);
  record_ = record;
}

PageStore& Sequence::ItemsOf(StoreTable& table) const { return key_ ? *entries_ : table.store(); }

// The bytes every item of the order starts with, made at the first read:
// a sequence follows the items of one table.
const Bytes& Sequence::OrderPrefix(TableNumber table) {
  if (order_prefix_.empty()) {
    order_prefix_ = key_ ? KeyEntryPrefix(table, key_->number) : RecordsPrefix(table);
  }
  return order_prefix_;
}

bool Sequence::InOrder(StoreTable& table, const Item& item) const {
  return key_ ? IsKeyEntryKey(item.key(), table.number(), key_->number)
              : IsRecordKey(item.key(), table.number());
}

std::optional<Item> Sequence::Neighbour(StoreTable& table, BytesView from, bool backward) {
  std::optional<Item> item =
      ahead_.Neighbour(ItemsOf(table), from, OrderPrefix(table.number()), backward);
  if (!item || !InOrder(table, *item)) return std::nullopt;
  return item;
}

std::optional<Item> Sequence::AtOrNeighbour(StoreTable& table, BytesView key, bool backward) {
  if (std::optional<Item> exact = ItemsOf(table).Find(key)) return exact;
  return Neighbour(table, key, backward);
}

// The last record by number, or the last entry of the key.
std::optional<Item> Sequence::LastOfOrder(StoreTable& table) {
  Bytes beyond = OrderPrefix(table.number());
  beyond.back() = static_cast<char>(beyond.back() + 1);  // the first key after the order's items
  return Neighbour(table, beyond, true);
}

std::optional<Item> Sequence::FirstCandidate(const TableKeys& keys, StoreTable& table,
                                             bool backward) {
  const TableNumber number = table.number();
  switch (start_) {
    case Start::kContinue: return Neighbour(table, search_, backward);
    case Start::kEnds:
      if (backward) return LastOfOrder(table);
      return Neighbour(table, OrderPrefix(number), false);
    case Start::kRecord: {
      std::optional<Item> item = AtOrNeighbour(table, RecordKey(number, record_), backward);
      return item ? item : LastOfOrder(table);
    }
    case Start::kKeyValue: {
      const KeyDescription& key = *key_;
      RecordNumber bound = backward ? kHighestRecord : kLowestRecord;
      return AtOrNeighbour(table, KeyEntrySearchKey(number, key.number, key.unique(), search_, bound),
                           backward);
    }
    case Start::kKeyRecord: {
      const KeyDescription& key = *key_;
      std::optional<Bytes> image = table.ReadRecord(record_);
      if (!image) return LastOfOrder(table);
      return MakeKeyEntry(number, key.number, key.unique(), keys.encoder().Encode(key, *image),
                          record_);
    }
    case Start::kEntry: {
      const KeyDescription& key = *key_;
      return AtOrNeighbour(table, KeyEntrySearchKey(number, key.number, key.unique(), search_, record_),
                           backward);
    }
  }
  return std::nullopt;
}

std::optional<SequenceStep> Sequence::Locate(const TableKeys& keys, StoreTable& table,
                                             bool backward) {
  std::optional<Item> item = FirstCandidate(keys, table, backward);
  // In number order the item is the record itself; in key order it is an
  // entry, and an entry whose record has gone is passed over.
  if (!key_) {
    if (!item) return std::nullopt;
    Bytes position(item->key());
    return SequenceStep{RecordNumberOfKey(position), std::move(*item), std::move(position)};
  }
  PrefetchRecordsOfRun(table);
  while (item) {
    const RecordNumber record = RecordOfEntry(*item, key_->unique());
    if (std::optional<Item> stored = table.FindRecord(record)) {
      return SequenceStep{record, std::move(*stored), KeyOf(*item)};
    }
    item = Neighbour(table, item->key(), backward);
  }
  return std::nullopt;
}

// In key order every entry read leads to a search for its record: those of
// a run of entries just read are readied together.
void Sequence::PrefetchRecordsOfRun(StoreTable& table) {
  if (ahead_.runs_read() == prefetched_run_) return;
  prefetched_run_ = ahead_.runs_read();
  if (ahead_.run().size() < kShortestPrefetchedRun) return;
  prefetch_keys_.clear();
  for (const Item& entry : ahead_.run()) {
    if (IsKeyEntryKey(entry.key(), table.number(), key_->number)) {
      prefetch_keys_.push_back(RecordKey(table.number(), RecordOfEntry(entry, key_->unique())));
    }
  }
  table.store().Prefetch(prefetch_keys_);
}

void Sequence::PositionOf(const SequenceStep& step, Bytes& position) const {
  position.clear();
  PutBig32(position, step.record);
  if (key_) position.append(EncodedValueOfEntryKey(step.position, key_->unique()));
}

void Sequence::MoveTo(SequenceStep step, TableNumber table) {
  start_ = Start::kContinue;
  search_ = std::move(step.position);
  if (then_by_number_) {
    key_.reset();
    order_prefix_.clear();
    ahead_.Forget();
    search_ = RecordKey(table, step.record);
    then_by_number_ = false;
  }
}

}  // namespace norvane::store
