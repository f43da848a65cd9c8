#pragma once
// Memo contents as the store keeps them: outside the record, cut into pieces
// of at most 256 bytes stored as items of their own. A MEMO keeps its buffer
// up to the last non-blank character; a BLOB keeps its whole contents, with
// its total length in front of the first piece.

#include <cstddef>
#include <vector>

#include "store/record_bytes.h"

namespace norvane::store {

inline constexpr std::size_t kMemoPieceSize = 256;
inline constexpr std::size_t kBlobLengthSize = 4;

// What a MEMO buffer stores: its text without trailing blanks.
BytesView StoredMemoText(BytesView buffer);

// A MEMO buffer of `size` bytes holding `text` followed by blanks.
Bytes FillMemoBuffer(BytesView text, std::size_t size);

// The pieces for a memo's stored contents (none for empty contents).
std::vector<Bytes> SplitMemo(BytesView contents, bool blob);

// The contents back from all pieces in piece order. A BLOB takes its length
// from the first piece; pieces that do not fit it throw
// drivers::ConsistencyFailure.
Bytes JoinMemo(const std::vector<Bytes>& pieces, bool blob);

}  // namespace norvane::store
