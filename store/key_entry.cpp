/*
 * Builds the tree entries that lead from an encoded key value to a record number, and takes them
 * apart. Building goes from prefix to search key to entry, so a search key and a stored entry's
 * key agree byte for byte. Reading must be given the same `unique` as building, since it decides
 * whether the record number closes the key or forms the value.
 */
#include "store/key_entry.h"

#include "drivers/consistency.h"
#include "store/internal_errors.h"

namespace norvane::store {
namespace {

constexpr std::size_t kRecordNumberSize = 4;

}  // namespace

Bytes KeyEntryPrefix(TableNumber table, std::uint8_t key_number) {
  Bytes prefix = TablePrefix(table);
  PutByte(prefix, key_number);
  return prefix;
}

bool IsKeyEntryKey(BytesView key, TableNumber table, std::uint8_t key_number) {
  // The length test comes first so that both reads stay within the key.
  return key.size() >= kKeyEntryPrefixSize && Big32(key, 0) == table &&
         ByteAt(key, kTablePrefixSize) == key_number;
}

Bytes KeyEntrySearchKey(TableNumber table, std::uint8_t key_number, bool unique,
                        BytesView encoded, RecordNumber record) {
  Bytes key = KeyEntryPrefix(table, key_number);
  // Room for a record number: a DUP entry's key ends in it, a unique one's value is it.
  key.reserve(kKeyEntryPrefixSize + encoded.size() + kRecordNumberSize);
  key += encoded;
  if (!unique) PutBig32(key, record);
  return key;
}

Item MakeKeyEntry(TableNumber table, std::uint8_t key_number, bool unique,
                  BytesView encoded, RecordNumber record) {
  Bytes bytes = KeyEntrySearchKey(table, key_number, unique, encoded, record);
  Item entry;
  // Measured before a unique entry's record number is appended, which leaves that number outside
  // the key: a 10-byte E gives a key of prefix + 10 with a 4-byte value, or prefix + 14 and no
  // value for DUP.
  entry.key_length = static_cast<std::uint16_t>(bytes.size());
  if (unique) PutBig32(bytes, record);  // the value, in the room the key left
  entry.bytes = bytes;
  return entry;
}

Item KeyEntryOfRow(BytesView prefix, bool unique, BytesView row) {
  Item entry;
  entry.bytes.reserve(prefix.size() + row.size());
  entry.bytes.append(prefix).append(row);
  entry.key_length = static_cast<std::uint16_t>(prefix.size() + EntryKeyAfterPrefix(unique, row).size());
  return entry;
}

BytesView EntryKeyAfterPrefix(bool unique, BytesView row) {
  return unique ? row.substr(0, row.size() - kRecordNumberSize) : row;
}

RecordNumber RecordOfEntry(const Item& entry, bool unique) {
  if (unique) {
    if (entry.value().size() != kRecordNumberSize) {
      throw drivers::ConsistencyFailure(internal_error::kBadKeyEntry);
    }
    return Big32(entry.value(), 0);
  }
  BytesView key = entry.key();
  if (key.size() < kKeyEntryPrefixSize + kRecordNumberSize) {
    throw drivers::ConsistencyFailure(internal_error::kBadKeyEntry);
  }
  // Counted from the end, since E's length differs from key to key.
  return Big32(key, key.size() - kRecordNumberSize);
}

BytesView EncodedValueOfEntry(const Item& entry, bool unique) {
  return EncodedValueOfEntryKey(entry.key(), unique);
}

BytesView EncodedValueOfEntryKey(BytesView key, bool unique) {
  std::size_t trailer = unique ? 0 : kRecordNumberSize;
  // Keeps the unsigned subtraction below from wrapping; an empty E passes.
  if (key.size() < kKeyEntryPrefixSize + trailer) {
    throw drivers::ConsistencyFailure(internal_error::kBadKeyEntry);
  }
  return key.substr(kKeyEntryPrefixSize, key.size() - kKeyEntryPrefixSize - trailer);
}

}  // namespace norvane::store
