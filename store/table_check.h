#pragma once
// The full consistency check of a store file: the page store's walk of the
// tree and the regions, then every table's own items against each other,
// then items that belong to no table.
//
// A table's items are checked by TableCheck: the data statistics hold the
// real record count, every record image has the record's length, every
// key's statistics hold its real entry count, every key entry belongs to an
// existing record and carries that record's encoded value, every record is
// in every key (up to the key's rebuild mark: an INDEX's entries from the
// mark on may be stale and are left alone), and every memo piece belongs to
// a record and a memo of the table. The file's counter must not lie below
// a number in use: the next record added would take that number, until
// RepairCounter raises it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/page_store.h"
#include "store/store_keys.h"
#include "store/store_table.h"

namespace norvane::store {

class TableCheck {
 public:
  // `name` is how faults name the table.
  TableCheck(StoreTable& table, std::string name);

  // The faults found; a structure that cannot be read ends the walk with a
  // fault of its own.
  std::vector<std::string> Run();
  std::size_t records() const { return records_.size(); }
  // Keys whose rebuild mark says that records from there on may be missing:
  // no fault (a build on its way leaves them so), but reading in their
  // order misses records until a build completes them.
  const std::vector<std::string>& keys_to_build() const { return keys_to_build_; }

 private:
  void CheckRecords();
  void CheckDataStatistics();
  void CheckKey(const KeyDescription& key);
  // Entries of `key`; the records that have a right entry go to `indexed`.
  std::uint32_t CheckEntries(const KeyDescription& key, std::uint32_t mark,
                             std::unordered_set<RecordNumber>& indexed);
  void CheckEntry(const KeyDescription& key, const Item& entry,
                  std::unordered_set<RecordNumber>& indexed);
  void CheckRecordsIndexed(const KeyDescription& key, std::uint32_t mark,
                           const std::unordered_set<RecordNumber>& indexed);
  void CheckUndeclaredKeys();
  void CheckMemoPieces();
  std::optional<Statistics> StatisticsItem(const Bytes& key, const std::string& what);
  std::string KeyName(const KeyDescription& key) const;
  void Fault(const std::string& what);

  StoreTable& table_;
  PageStore& store_;
  TableKeys keys_;
  std::string name_;
  std::vector<RecordNumber> records_;  // in number order
  std::unordered_set<RecordNumber> record_set_;
  std::vector<std::string> faults_;
  std::vector<std::string> keys_to_build_;
};

struct StoreFileCheck {
  std::vector<std::string> faults;  // empty when the file is sound
  std::vector<std::string> keys_to_build;  // as TableCheck gives them
  bool counter_behind = false;  // the counter lies below a number in use (RepairCounter)
  std::size_t tables = 0;
  std::size_t records = 0;
};

// Checks the whole file `store` (every table opened by its stored
// structure). Reads only; the caller ends the access.
StoreFileCheck CheckStoreFile(PageStore& store);

// The file's counter: the last table or record number issued.
std::uint32_t LastNumberIssued(const PageStore& store);

// The highest table or record number in use, and what uses it ("record
// number 1001 of table UNNAMED"); 0 in a file without tables.
struct NumberInUse {
  std::uint32_t number = 0;
  std::string user;
};
NumberInUse HighestNumberInUse(PageStore& store);

// Raises a counter that lies below a number in use to that number, one
// number at a time through the store's own counter, so that the next number
// issued is free again; a sound counter is left as it is. Needs write
// access; the caller commits. Returns the counter as it was.
std::uint32_t RepairCounter(PageStore& store);

}  // namespace norvane::store
