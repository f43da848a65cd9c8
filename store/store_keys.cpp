#include "store/store_keys.h"

#include <algorithm>

#include "store/key_entry.h"
#include "store/page_store.h"
#include "drivers/error_codes.h"

namespace norvane::store {
namespace {

// Deletes the entry with `entry_key` when it is `record`'s. A DUP entry's
// key ends in its record number, so its key alone says whose it is.
bool RemoveEntry(PageStore& store, BytesView entry_key, bool unique, RecordNumber record) {
  if (unique) {
    // The key of a unique entry does not tell the owner, so the stored item is read first.
    // Removing value A for record 9 leaves an A entry of record 4 alone.
    std::optional<Item> stored = store.Find(entry_key);
    if (!stored || RecordOfEntry(*stored, true) != record) return false;
  }
  return store.Delete(entry_key);
}

// True when the images agree in every field of `key`, so that its entry is
// the same for both.
bool SameKeyFields(const TableLayout& layout, const KeyDescription& key, BytesView a, BytesView b) {
  return std::all_of(key.components.begin(), key.components.end(),
                     [&](const KeyComponent& component) {
                       const FieldDescription& field = layout.fields[component.field];
                       return a.substr(field.offset, field.total_size) ==
                              b.substr(field.offset, field.total_size);
                     });
}

}  // namespace

std::optional<Bytes> TableKeys::EntryValue(const KeyDescription& key, BytesView image) const {
  Bytes value;
  if (!AppendEntryValue(key, image, value)) return std::nullopt;
  return value;
}

bool TableKeys::AppendEntryValue(const KeyDescription& key, BytesView image, Bytes& out) const {
  if (encoder_.IsBlankForKey(key, image)) return false;
  encoder_.AppendEncoded(key, image, out);
  return true;
}

std::optional<Bytes> TableKeys::EntryOf(const KeyDescription& key,
                                        std::optional<BytesView> image) const {
  if (!image) return std::nullopt;
  return EntryValue(key, *image);
}

int TableKeys::Maintain(std::optional<BytesView> new_image, std::optional<BytesView> old_image,
                        RecordNumber record, bool appending) {
  const auto& keys = table_.layout().keys;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (MaintainKey(keys[k], new_image, old_image, record, appending)) continue;
    for (std::size_t undo = 0; undo < k; ++undo) {
      MaintainKey(keys[undo], old_image, new_image, record, appending);
    }
    return drivers::error::kDuplicateKey;
  }
  return 0;
}

bool TableKeys::MaintainKey(const KeyDescription& key, std::optional<BytesView> new_image,
                            std::optional<BytesView> old_image, RecordNumber record,
                            bool appending) {
  if (key.is_dynamic()) return true;
  if (new_image && old_image && SameKeyFields(table_.layout(), key, *new_image, *old_image)) {
    return true;
  }
  std::optional<Bytes> old_entry = EntryOf(key, old_image);
  std::optional<Bytes> new_entry = EntryOf(key, new_image);
  // Two missing entries also compare equal, so adding a record whose OPT value is blank ends here.
  if (old_entry == new_entry) return true;
  if (key.is_index() || appending) {
    LowerMark(key, record);
    return true;
  }
  PageStore& store = table_.store();
  const TableNumber table = table_.number();
  int change = 0;
  if (new_entry) {
    Item entry = MakeKeyEntry(table, key.number, key.unique(), *new_entry, record);
    // The insert comes before the removal of the old entry: a refused value then leaves this key
    // unchanged, which the undo in Maintain relies on.
    if (store.InsertUnlessPresent(std::move(entry))) return false;
    ++change;
  }
  if (old_entry &&
      RemoveEntry(store, KeyEntrySearchKey(table, key.number, key.unique(), *old_entry, record),
                  key.unique(), record)) {
    --change;
  }
  // An added record counts +1 and a deleted one -1. A changed value inserts one entry and removes
  // one, so the sum is 0 and the count is not written.
  if (change != 0) table_.AddToKeyCount(key.number, change);
  return true;
}

// Records from the mark upwards may be missing from the key: a change of a
// record below the mark moves the mark down to it.
void TableKeys::LowerMark(const KeyDescription& key, RecordNumber record) {
  Statistics statistics = table_.KeyStatistics(key.number);
  // A mark of 0 means none is set. With the mark at 50, record 70 changes nothing and record 20
  // moves it to 20.
  if (statistics.second != 0 && statistics.second <= record) return;
  statistics.second = record;
  table_.SetKeyStatistics(key.number, statistics);
}

std::optional<RecordNumber> TableKeys::FindByValue(const KeyDescription& key, BytesView encoded,
                                                   PageStore& store) const {
  Bytes search = KeyEntrySearchKey(table_.number(), key.number, key.unique(), encoded, kLowestRecord);
  std::optional<Item> entry = key.unique() ? store.Find(search) : store.FindNextAbove(search);
  // The search of a DUP key takes the next entry above, which can belong to a larger value,
  // another key or another table, so all three are checked before the record number is used.
  if (!entry || !IsKeyEntryKey(entry->key(), table_.number(), key.number) ||
      EncodedValueOfEntry(*entry, key.unique()) != encoded) {
    return std::nullopt;
  }
  return RecordOfEntry(*entry, key.unique());
}

bool TableKeys::IsDuplicate(const KeyDescription& key, BytesView image,
                            std::optional<RecordNumber> current) const {
  if (!key.unique() || key.is_dynamic()) return false;
  std::optional<Bytes> value = EntryValue(key, image);
  if (!value) return false;
  std::optional<RecordNumber> holder = FindByValue(key, *value, table_.store());
  // A record's own entry is no duplicate when it is rewritten. Without a current record, any
  // holder counts, because an empty optional differs from every record number.
  return holder && holder != current;
}

}  // namespace norvane::store
