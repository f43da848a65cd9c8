#pragma once
// Key entries in the tree. A unique key's entry is (table, key number, E)
// with the record number as its value, so two records can never share E; a
// DUP key's entry carries the record number at the end of its item key and
// no value, so equal values are ordered by record number.

#include <cstdint>

#include "store/item.h"
#include "store/record_bytes.h"
#include "store/record_items.h"

namespace norvane::store {

inline constexpr std::size_t kKeyEntryPrefixSize = kTablePrefixSize + 1;
inline constexpr RecordNumber kLowestRecord = 0;
inline constexpr RecordNumber kHighestRecord = 0xFFFFFFFF;

// The bytes every entry of one key starts with.
Bytes KeyEntryPrefix(TableNumber table, std::uint8_t key_number);
// True when `key` is the item key of an entry of that key.
bool IsKeyEntryKey(BytesView key, TableNumber table, std::uint8_t key_number);

Item MakeKeyEntry(TableNumber table, std::uint8_t key_number, bool unique,
                      BytesView encoded, RecordNumber record);
// The same entry from `row`, E followed by the record number (most
// significant byte first), after the key's KeyEntryPrefix: the entry's bytes
// are the two joined, the record number closing a DUP entry's item key and
// forming a unique entry's value.
Item KeyEntryOfRow(BytesView prefix, bool unique, BytesView row);
// What follows the prefix in the item key of that entry: all of `row` for a
// DUP key, E alone for a unique one.
BytesView EntryKeyAfterPrefix(bool unique, BytesView row);

// The item key to search for an entry: the exact entry of a unique key; for
// a DUP key the given record number bounds the equal values (kLowestRecord
// lands before all of them, kHighestRecord after).
Bytes KeyEntrySearchKey(TableNumber table, std::uint8_t key_number, bool unique,
                        BytesView encoded, RecordNumber record);

// The parts of a stored entry. Entries that are too short throw
// drivers::ConsistencyFailure.
RecordNumber RecordOfEntry(const Item& entry, bool unique);
BytesView EncodedValueOfEntry(const Item& entry, bool unique);
// The same from the entry's item key.
BytesView EncodedValueOfEntryKey(BytesView key, bool unique);

}  // namespace norvane::store
