#include "store/store_sequence.h"

#include "store/key_entry.h"
#include "store/page_store.h"

namespace norvane::store {
namespace {

// The key of an item, taking over its bytes.
Bytes KeyOf(Item&& item) {
  Bytes key = std::move(item.bytes);
  key.resize(item.key_length);
  return key;
}

}  // namespace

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

bool Sequence::InOrder(StoreTable& table, const Item& item) const {
  return key_ ? IsKeyEntryKey(item.key(), table.number(), key_->number)
              : IsRecordKey(item.key(), table.number());
}

std::optional<Item> Sequence::Neighbour(StoreTable& table, BytesView from, bool backward) const {
  PageStore& store = ItemsOf(table);
  std::optional<Item> item = backward ? store.FindLastBelow(from) : store.FindNextAbove(from);
  if (!item || !InOrder(table, *item)) return std::nullopt;
  return item;
}

std::optional<Item> Sequence::AtOrNeighbour(StoreTable& table, BytesView key, bool backward) const {
  if (std::optional<Item> exact = ItemsOf(table).Find(key)) return exact;
  return Neighbour(table, key, backward);
}

// The last record by number, or the last entry of the key.
std::optional<Item> Sequence::LastOfOrder(StoreTable& table) const {
  Bytes beyond = key_ ? KeyEntryPrefix(table.number(), key_->number) : RecordsPrefix(table.number());
  beyond.back() = static_cast<char>(beyond.back() + 1);  // the first key after the order's items
  return Neighbour(table, beyond, true);
}

std::optional<Item> Sequence::FirstCandidate(const TableKeys& keys, StoreTable& table,
                                             bool backward) const {
  const TableNumber number = table.number();
  switch (start_) {
    case Start::kContinue: return Neighbour(table, search_, backward);
    case Start::kEnds:
      if (backward) return LastOfOrder(table);
      return Neighbour(table, key_ ? KeyEntryPrefix(number, key_->number) : RecordsPrefix(number), false);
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
                                             bool backward) const {
  std::optional<Item> item = FirstCandidate(keys, table, backward);
  // In number order the item is the record itself; in key order it is an
  // entry, and an entry whose record has gone is passed over.
  if (!key_) {
    if (!item) return std::nullopt;
    Bytes position(item->key());
    return SequenceStep{RecordNumberOfKey(position), std::move(*item), std::move(position)};
  }
  while (item) {
    const RecordNumber record = RecordOfEntry(*item, key_->unique());
    if (std::optional<Item> stored = table.FindRecord(record)) {
      return SequenceStep{record, std::move(*stored), KeyOf(std::move(*item))};
    }
    item = Neighbour(table, item->key(), backward);
  }
  return std::nullopt;
}

void Sequence::MoveTo(SequenceStep step, TableNumber table) {
  start_ = Start::kContinue;
  search_ = std::move(step.position);
  if (then_by_number_) {
    key_.reset();
    search_ = RecordKey(table, step.record);
    then_by_number_ = false;
  }
}

}  // namespace norvane::store
