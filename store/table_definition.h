#pragma once
// The table definition as it is stored with a table: a stream describing the
// record, memos and keys, kept in the tree as chunks of at most 512 bytes.
// A declaration is bound to a stored table only when the two agree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/record_bytes.h"
#include "store/record_layout.h"

namespace norvane::store {

inline constexpr std::size_t kDefinitionChunkSize = 512;
// The stream's first number: its version, higher when the table has a BLOB.
inline constexpr std::uint16_t kDefinitionVersion = 1;
inline constexpr std::uint16_t kDefinitionVersionWithBlob = 2;

// The definition stream of a layout (its overlay marks and ordinals set).
Bytes EncodeDefinition(const TableLayout& layout);

// The layout a stored stream describes. Field labels are the stored names;
// group member counts are recovered from the offsets. A stream that does not
// decode throws drivers::ConsistencyFailure.
TableLayout DecodeDefinition(BytesView stream);

// The stream cut into the chunks stored under chunk numbers 0, 1, ...
std::vector<Bytes> SplitDefinition(BytesView stream);

// True when a declared layout matches a stored stream: version, record
// length, counts, every field part, memo names and sizes (a BLOB's size may
// differ), key names, key attributes apart from PRIMARY, and components.
bool DefinitionMatches(BytesView stream, const TableLayout& declared);

}  // namespace norvane::store
