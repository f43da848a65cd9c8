#pragma once
// The keys of one open table: their entries kept in step with record
// changes, lookups by key value, and duplicate tests.

#include <optional>

#include "store/key_encoding.h"
#include "store/record_items.h"
#include "store/store_table.h"

namespace norvane::store {

class TableKeys {
 public:
  // `table` must outlive this object.
  explicit TableKeys(StoreTable& table)
      : table_(table), encoder_(table.layout(), table.key_collation()) {}

  const KeyEncoder& encoder() const { return encoder_; }

  // E of `image` for `key`; none when the record has no entry (a blank value
  // of an OPT key).
  std::optional<Bytes> EntryValue(const KeyDescription& key, BytesView image) const;
  // E appended to `out`; false, with nothing appended, when the record has
  // no entry.
  bool AppendEntryValue(const KeyDescription& key, BytesView image, Bytes& out) const;

  // Brings every key in line with a record change: a new image (ADD,
  // APPEND), both (PUT) or only the old one (DELETE). INDEX keys, and every
  // key when appending, only lower their rebuild mark. Returns 0, or 40
  // when a unique key already holds the new value; the keys are then as
  // they were.
  int Maintain(std::optional<BytesView> new_image, std::optional<BytesView> old_image,
               RecordNumber record, bool appending);

  // The record whose entry has value `encoded`: the exact entry of a unique
  // key, the lowest-numbered of the equal entries of a DUP key. `entries`
  // holds the key's entries (the file itself but for a dynamic index).
  std::optional<RecordNumber> FindByValue(const KeyDescription& key, BytesView encoded,
                                          PageStore& entries) const;

  // True when a unique key's value in `image` is held by a record other
  // than `current` (never for DUP keys and blank OPT values).
  bool IsDuplicate(const KeyDescription& key, BytesView image,
                   std::optional<RecordNumber> current) const;

 private:
  // One key's part of Maintain; false on a duplicate.
  bool MaintainKey(const KeyDescription& key, std::optional<BytesView> new_image,
                   std::optional<BytesView> old_image, RecordNumber record, bool appending);
  void LowerMark(const KeyDescription& key, RecordNumber record);
  std::optional<Bytes> EntryOf(const KeyDescription& key, std::optional<BytesView> image) const;

  StoreTable& table_;
  KeyEncoder encoder_;
};

}  // namespace norvane::store
