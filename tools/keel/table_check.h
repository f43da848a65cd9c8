#pragma once
// The check of one table's own items against each other: the data
// statistics hold the real record count, every record image has the record's
// length, every key's statistics hold its real entry count, every key entry
// belongs to an existing record and carries that record's encoded value,
// every record is in every key (up to the key's rebuild mark), and every
// memo piece belongs to a record and a memo of the table.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/page_store.h"
#include "store/store_keys.h"
#include "store/store_table.h"

namespace norvane::keel {

class TableCheck {
 public:
  // `name` is how faults name the table.
  TableCheck(store::StoreTable& table, std::string name);

  // The faults found; a structure that cannot be read ends the walk with a
  // fault of its own.
  std::vector<std::string> Run();
  std::size_t records() const { return records_.size(); }

 private:
  void CheckRecords();
  void CheckDataStatistics();
  void CheckKey(const store::KeyDescription& key);
  // Entries of `key`; the records that have a right entry go to `indexed`.
  std::uint32_t CheckEntries(const store::KeyDescription& key, std::uint32_t mark,
                             std::unordered_set<store::RecordNumber>& indexed);
  void CheckEntry(const store::KeyDescription& key, const store::Item& entry,
                  std::unordered_set<store::RecordNumber>& indexed);
  void CheckRecordsIndexed(const store::KeyDescription& key, std::uint32_t mark,
                           const std::unordered_set<store::RecordNumber>& indexed);
  void CheckUndeclaredKeys();
  void CheckMemoPieces();
  std::optional<store::Statistics> StatisticsItem(const store::Bytes& key, const std::string& what);
  std::string KeyName(const store::KeyDescription& key) const;
  void Fault(const std::string& what);

  store::StoreTable& table_;
  store::PageStore& store_;
  store::TableKeys keys_;
  std::string name_;
  std::vector<store::RecordNumber> records_;  // in number order
  std::unordered_set<store::RecordNumber> record_set_;
  std::vector<std::string> faults_;
};

}  // namespace norvane::keel
