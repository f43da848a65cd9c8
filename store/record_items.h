#pragma once
// Keys and values of the items a table owns in the file's tree. Every item
// of a table starts with its 4-byte table number (most significant first),
// then a kind byte: key entries (key numbers 0 to 239) come first, then the
// records, statistics, definition, collation and memo pieces. Table and
// record numbers come from the file's counter and never repeat.

#include <cstdint>

#include "store/record_bytes.h"

namespace norvane::store {

using TableNumber = std::uint32_t;
using RecordNumber = std::uint32_t;

enum ItemKind : std::uint8_t {
  kItemRecord = 0xF3,
  kItemStatistics = 0xF6,
  kItemDefinition = 0xFA,
  kItemCollation = 0xFB,
  kItemMemoPiece = 0xFC,
  kItemTableName = 0xFE,
};

// The statistics item of the data (as opposed to a key's) and the single
// collation item carry these bytes after their kind.
inline constexpr std::uint8_t kDataStatistics = 0xF3;
inline constexpr std::uint8_t kCollationSuffix = 0x01;

inline constexpr std::size_t kTablePrefixSize = 4;
inline constexpr std::size_t kRecordKeySize = kTablePrefixSize + 1 + 4;

// The bytes every item of the table starts with.
Bytes TablePrefix(TableNumber table);

// 0xFE and the table name; its value is the table number.
Bytes TableNameKey(BytesView name);
Bytes TableNameValue(TableNumber table);
TableNumber TableNumberFromValue(BytesView value);

Bytes DefinitionChunkKey(TableNumber table, std::uint16_t chunk);
Bytes CollationKey(TableNumber table);
Bytes DataStatisticsKey(TableNumber table);
Bytes KeyStatisticsKey(TableNumber table, std::uint8_t key_number);
Bytes RecordKey(TableNumber table, RecordNumber record);
// The bytes every record item key of the table starts with.
Bytes RecordsPrefix(TableNumber table);
// True when `key` is a record item key of `table`.
bool IsRecordKey(BytesView key, TableNumber table);
// The record number of a record item's key.
RecordNumber RecordNumberOfKey(BytesView record_key);

// Memo pieces of one record and memo, in piece order.
Bytes MemoPiecePrefix(TableNumber table, RecordNumber record, std::uint8_t memo);
Bytes MemoPieceKey(TableNumber table, RecordNumber record, std::uint8_t memo,
                   std::uint16_t piece);
// Every memo piece of one record.
Bytes RecordMemosPrefix(TableNumber table, RecordNumber record);

// The value of a statistics item: a count and a second number (the flags
// value of the data, the rebuild mark of a key), both little-endian.
struct Statistics {
  std::uint32_t count = 0;
  std::uint32_t second = 0;
};
inline constexpr std::size_t kStatisticsSize = 8;
Bytes EncodeStatistics(const Statistics& statistics);
// Throws drivers::ConsistencyFailure for a value of the wrong size.
Statistics DecodeStatistics(BytesView value);

}  // namespace norvane::store
