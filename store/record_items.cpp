/*
 * Builds and reads the byte keys and values of a table's items. Most keys grow by appending: the
 * table number, a kind byte, then the numbers that tell items of that kind apart, so a shorter key
 * is a prefix of the longer ones built on it. The value decoders check the size before they read.
 */
#include "store/record_items.h"

#include "drivers/consistency.h"
#include "store/internal_errors.h"

namespace norvane::store {
namespace {

Bytes TableKind(TableNumber table, std::uint8_t kind) {
  Bytes key = TablePrefix(table);
  PutByte(key, kind);
  return key;
}

}  // namespace

Bytes TablePrefix(TableNumber table) {
  Bytes prefix;
  PutBig32(prefix, table);
  return prefix;
}

// No table number leads this key, since that number is what a lookup by name has to find.
Bytes TableNameKey(BytesView name) {
  Bytes key;
  PutByte(key, kItemTableName);
  key += name;
  return key;
}

Bytes TableNameValue(TableNumber table) { return TablePrefix(table); }

TableNumber TableNumberFromValue(BytesView value) {
  if (value.size() != kTablePrefixSize) throw drivers::ConsistencyFailure(internal_error::kBadTableNameValue);
  return Big32(value, 0);
}

Bytes DefinitionChunkKey(TableNumber table, std::uint16_t chunk) {
  Bytes key = TableKind(table, kItemDefinition);
  // Low byte first, so byte order is not chunk order past 255: chunk 256 (00 01) sorts before
  // chunk 1 (01 00).
  PutLittle16(key, chunk);
  return key;
}

Bytes CollationKey(TableNumber table) {
  Bytes key = TableKind(table, kItemCollation);
  PutByte(key, kCollationSuffix);
  return key;
}

// 0xF3 lies above the key numbers 0 to 239, so this item cannot collide with a key's statistics.
Bytes DataStatisticsKey(TableNumber table) { return KeyStatisticsKey(table, kDataStatistics); }

Bytes KeyStatisticsKey(TableNumber table, std::uint8_t key_number) {
  Bytes key = TableKind(table, kItemStatistics);
  PutByte(key, key_number);
  return key;
}

Bytes RecordsPrefix(TableNumber table) { return TableKind(table, kItemRecord); }

Bytes RecordKey(TableNumber table, RecordNumber record) {
  Bytes key = RecordsPrefix(table);
  PutBig32(key, record);
  return key;
}

// The size test comes first to keep the reads in range. Record 258 of table 5 has the key 00 00 00
// 05 F3 00 00 01 02.
bool IsRecordKey(BytesView key, TableNumber table) {
  return key.size() == kRecordKeySize && Big32(key, 0) == table &&
         ByteAt(key, kTablePrefixSize) == kItemRecord;
}

// Checks nothing: the key must hold at least nine bytes, as one that passed IsRecordKey does.
RecordNumber RecordNumberOfKey(BytesView record_key) {
  return Big32(record_key, kTablePrefixSize + 1);
}

Bytes RecordMemosPrefix(TableNumber table, RecordNumber record) {
  Bytes key = TableKind(table, kItemMemoPiece);
  PutBig32(key, record);
  return key;
}

Bytes MemoPiecePrefix(TableNumber table, RecordNumber record, std::uint8_t memo) {
  Bytes key = RecordMemosPrefix(table, record);
  PutByte(key, memo);
  return key;
}

Bytes MemoPieceKey(TableNumber table, RecordNumber record, std::uint8_t memo,
                   std::uint16_t piece) {
  Bytes key = MemoPiecePrefix(table, record, memo);
  // High byte first keeps pieces in order: 255 (00 FF) sorts before 256 (01 00).
  PutBig16(key, piece);
  return key;
}

Bytes EncodeStatistics(const Statistics& statistics) {
  Bytes value;
  PutLittle32(value, statistics.count);
  PutLittle32(value, statistics.second);
  return value;
}

Statistics DecodeStatistics(BytesView value) {
  if (value.size() != kStatisticsSize) throw drivers::ConsistencyFailure(internal_error::kBadStatisticsValue);
  return {little_endian::Get32(value, 0), little_endian::Get32(value, kStatisticsSize / 2)};
}

}  // namespace norvane::store
