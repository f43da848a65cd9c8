#pragma once
// One table of a store file: its items in the file's tree (name, definition,
// collation, statistics, records and memo pieces) read and written through
// the file's PageStore. Key entries are kept by store_keys.h.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"
#include "store/key_collation.h"
#include "store/record_bytes.h"
#include "store/record_items.h"
#include "store/record_layout.h"

namespace norvane::store {

class PageStore;

class StoreTable {
 public:
  // Creates the table `name` in `store` (which must be in write access),
  // deleting an existing table of that name first: name item, definition,
  // zeroed statistics and the process's current collation tables.
  static void Create(PageStore& store, std::string_view name, const TableLayout& layout, bool oem);

  // Opens the table `name`. Without a declared layout the stored one is
  // taken; with one, the stored definition must match it. `oem` is the
  // declaration's attribute, used when the table stores no collation.
  // Returns 0, 2 (no such table) or 47 (the definition differs).
  static int Open(PageStore& store, std::string_view name, const TableLayout* declared, bool oem,
                  std::unique_ptr<StoreTable>& out);

  // The table number `name` has in `store`, if any.
  static std::optional<TableNumber> Find(PageStore& store, std::string_view name);

  PageStore& store() const { return store_; }
  TableNumber number() const { return number_; }
  const TableLayout& layout() const { return layout_; }
  const KeyCollation& key_collation() const { return collation_; }
  bool oem() const { return oem_; }

  // Records, as record buffer images (ANSI text).
  std::optional<Bytes> ReadRecord(RecordNumber record) const;
  // The record item as the tree holds it, and its value as a record buffer
  // image (into `image`, whose room is reused): ReadRecord in two steps, for
  // readers that found the item already.
  std::optional<Item> FindRecord(RecordNumber record) const;
  void DecodeRecord(const Item& stored, Bytes& image) const;
  // Stores a new record; a number that is taken already is an internal
  // error 706, as the tree's Insert gives it (the counter that issued it
  // is behind the records).
  void InsertRecord(RecordNumber record, BytesView image);
  void ReplaceRecord(RecordNumber record, BytesView image);
  bool RemoveRecord(RecordNumber record);
  // The first record above `record` (below it when `backward`) in number order.
  std::optional<RecordNumber> NextRecord(RecordNumber record, bool backward) const;

  // Memos, one value per memo in declaration order: a MEMO's whole buffer
  // (its size in bytes), a BLOB's contents.
  std::vector<Bytes> ReadMemos(RecordNumber record) const;
  // Stores the memos, leaving pieces that did not change as they are.
  void WriteMemos(RecordNumber record, const std::vector<Bytes>& memos);
  void RemoveMemos(RecordNumber record);

  // Data statistics. A missing item counts as zero; AdjustRecordCount
  // returns false, changing nothing, when the item is missing.
  std::uint32_t RecordCount() const;
  bool AdjustRecordCount(int delta);
  // What a change of the record count that found the data statistics item
  // missing gives. When the table's name is gone too, another process
  // removed the table: what is left of its items is deleted and the result
  // is 5. When the name is still there, the item was lost to damage: that
  // is a consistency failure, and nothing is changed, so that a check can
  // name the damage and a repair has the rest of the table to work from.
  int DataStatisticsMissing();
  std::uint32_t FlagsValue() const;
  void SetFlagsValue(std::uint32_t value);

  // A key's statistics: its entry count and rebuild mark.
  Statistics KeyStatistics(std::uint8_t key_number) const;
  void SetKeyStatistics(std::uint8_t key_number, const Statistics& statistics);
  // Adds `change` to a key's entry count.
  void AddToKeyCount(std::uint8_t key_number, int change);

  // Deletes every item of the table but its name item.
  void RemoveAllItems();
  // Writes the definition, zeroed statistics and the collation of a table
  // that holds no items (after RemoveAllItems).
  void WriteStructure();
  // Replaces the collation item by the process's current tables.
  void RewriteCollation();

 private:
  // Changes a statistics item in place; false when it is missing.
  bool UpdateStatistics(const Bytes& key, const std::function<Statistics(Statistics)>& change);
  StoreTable(PageStore& store, std::string_view name, TableNumber number, TableLayout layout,
             CollationTables collation, bool oem)
      : store_(store), name_(name), number_(number), layout_(std::move(layout)),
        collation_(collation, oem), oem_(oem) {}

  std::vector<std::vector<Bytes>> MemoPieces(RecordNumber record) const;
  Statistics DataStatistics() const;
  void PutItem(const Bytes& key, BytesView value);  // inserts or replaces
  void WriteMemo(RecordNumber record, std::uint8_t memo, const std::vector<Bytes>& pieces);
  Bytes StoredMemoContents(std::size_t memo, BytesView value) const;

  PageStore& store_;
  std::string name_;
  TableNumber number_;
  TableLayout layout_;
  KeyCollation collation_;
  bool oem_;
};

// The next number of the file's counter (a table or record number).
std::uint32_t IssueNumber(PageStore& store);

// The items whose keys start with `prefix`, from the first above `after`
// (which must itself start with or equal the prefix) onwards.
std::optional<Item> NextItemWithPrefix(PageStore& store, BytesView after, BytesView prefix);
// Deletes every item whose key starts with `prefix`. An item that the walk
// finds but its deletion does not is a consistency failure: the tree is
// broken there, and going on would find it again and again.
void RemoveItemsWithPrefix(PageStore& store, BytesView prefix);

}  // namespace norvane::store
