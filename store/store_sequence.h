#pragma once
// The sequence of an open table: where NEXT and PREVIOUS read from, in
// record-number order or in the order of a key. A SET... or RESET... fixes
// how the first read finds its record; every read then continues strictly
// after (or before) the entry or record it read. Entries whose record has
// gone are passed over.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "store/record_bytes.h"
#include "store/record_items.h"
#include "store/store_keys.h"
#include "store/store_table.h"

namespace norvane::store {

// A key as the operations use it: its description and the store that holds
// its entries (shared, so that a sequence keeps a dynamic index's store alive
// even when the index is built anew).
struct KeyAccess {
  const KeyDescription* key = nullptr;
  std::shared_ptr<PageStore> entries;
  explicit operator bool() const { return key != nullptr; }
};

// The record a read would take, its item as found, and the position the
// sequence then moves to (the item key of the entry or record read).
struct SequenceStep {
  RecordNumber record = 0;
  Item stored;
  Bytes position;
};

// The items that follow a position in one direction, read ahead in one walk
// of the tree so that reading on needs no search. The run stands while its
// store's change stamp stays the same; a copy starts empty, since the run
// only saves searches.
class ReadAhead {
 public:
  ReadAhead() = default;
  ReadAhead(const ReadAhead& other) : first_run_(other.first_run_) {}
  ReadAhead& operator=(const ReadAhead& other) {
    Forget();
    first_run_ = other.first_run_;
    return *this;
  }

  // The item right after `from` (before it when `backward`) whose key starts
  // with `prefix`; none when there is no such item.
  std::optional<Item> Neighbour(PageStore& store, BytesView from, BytesView prefix, bool backward);
  void Forget();
  // How many items the first run after Forget reads.
  void set_first_run(std::size_t length) { first_run_ = length; }
  std::size_t first_run() const { return first_run_; }
  // The items of the run read last, and how many runs have been read.
  const std::vector<Item>& run() const { return items_; }
  std::uint64_t runs_read() const { return runs_read_; }

 private:
  bool Follows(const PageStore& store, BytesView prefix, bool backward, std::uint64_t stamp) const;
  bool PassTo(BytesView from);
  void Refill(PageStore& store, BytesView from, BytesView prefix, bool backward,
              std::uint64_t stamp, bool used_up);

  std::vector<Item> items_;      // in the direction of travel
  std::size_t next_ = 0;         // the first item not yet passed
  Bytes from_;                   // the key the run follows
  Bytes prefix_;
  const PageStore* store_ = nullptr;  // none: no run
  std::uint64_t stamp_ = 0;
  bool backward_ = false;
  bool complete_ = false;        // the run goes on to the last item with the prefix
  std::uint64_t runs_read_ = 0;
  std::size_t first_run_ = 1;
};

class Sequence {
 public:
  // SETfile, SETfileptr with 0 or less: the first or last record by number.
  void StartByNumber();
  // SETfileptr, RESETfile: that record, else the next or previous one, else
  // the last record of the table.
  void StartAtRecord(RecordNumber record);
  // The sequences in key order take the key and the store of its entries
  // (the file's, or a dynamic index's own).
  // SETkey, SETkeyptr with 0 or less: the first or last entry of the key.
  void StartAtKeyEnd(const KeyAccess& key);
  // SETfilekey (`then_by_number`) and SETkeykey: the entry with the value
  // `encoded` (for a DUP key the first or last of the equal ones), else the
  // next or previous entry.
  void StartAtKeyValue(const KeyAccess& key, Bytes encoded, bool then_by_number);
  // SETkeyptr: that record, continuing in key order from its current value;
  // when it is absent the last entry of the key.
  void StartAtKeyRecord(const KeyAccess& key, RecordNumber record);
  // SETkeykeyptr, RESETkey: the entry (value, record), else the next or
  // previous entry.
  void StartAtEntry(const KeyAccess& key, Bytes encoded, RecordNumber record);
  // Forgets the start and the position; the first run's length stays.
  void Clear();
  // How many entries the first run after a start reads: a caller that reads
  // a page of records at a time asks for the page (SEND "READAHEAD=n").
  void SetFirstRunLength(std::size_t length);
  std::size_t first_run_length() const { return ahead_.first_run(); }

  // The key the sequence follows; none for record-number order.
  std::optional<std::uint8_t> key_number() const {
    return key_ ? std::optional<std::uint8_t>(key_->number) : std::nullopt;
  }

  // The record a read in that direction would take, without moving.
  std::optional<SequenceStep> Locate(const TableKeys& keys, StoreTable& table, bool backward);
  // Moves to a located step after its record was read.
  void MoveTo(SequenceStep step, TableNumber table);
  // The position of a located step's record in the order followed: the
  // record number (most significant byte first), then in key order the
  // entry's encoded value.
  void PositionOf(const SequenceStep& step, Bytes& position) const;

 private:
  enum class Start { kContinue, kEnds, kRecord, kKeyValue, kKeyRecord, kEntry };

  std::optional<Item> FirstCandidate(const TableKeys& keys, StoreTable& table, bool backward);
  std::optional<Item> Neighbour(StoreTable& table, BytesView from, bool backward);
  std::optional<Item> AtOrNeighbour(StoreTable& table, BytesView key, bool backward);
  std::optional<Item> LastOfOrder(StoreTable& table);
  const Bytes& OrderPrefix(TableNumber table);
  bool InOrder(StoreTable& table, const Item& item) const;
  PageStore& ItemsOf(StoreTable& table) const;
  void Follow(const KeyAccess& key);
  void PrefetchRecordsOfRun(StoreTable& table);

  Start start_ = Start::kEnds;
  std::optional<KeyDescription> key_;  // the key followed; none: by record number
  std::shared_ptr<PageStore> entries_;  // where the key's entries are
  Bytes order_prefix_;               // of the items followed; empty until the first read
  Bytes search_;                     // the position (kContinue) or the key value searched
  RecordNumber record_ = 0;          // kRecord, kKeyRecord, kEntry
  bool then_by_number_ = false;      // SETfilekey: continue by number after the first read
  ReadAhead ahead_;                  // the items after the position
  std::uint64_t prefetched_run_ = 0;  // the run of entries whose records were prefetched
  std::vector<Bytes> prefetch_keys_;
};

}  // namespace norvane::store
