/*
 * Cuts memo contents into pieces and joins them back, checking a BLOB against the length stored in
 * front.
 */
#include "store/memo_pieces.h"
#include "platform/text_rules.h"

#include "drivers/consistency.h"
#include "store/internal_errors.h"

namespace norvane::store {

BytesView StoredMemoText(BytesView buffer) {
  return platform::TrimRight(buffer);
}

Bytes FillMemoBuffer(BytesView text, std::size_t size) {
  // Longer text is cut to `size`; the resize pads shorter text.
  Bytes buffer(text.substr(0, size));
  buffer.resize(size, ' ');
  return buffer;
}

std::vector<Bytes> SplitMemo(BytesView contents, bool blob) {
  std::vector<Bytes> pieces;
  for (std::size_t at = 0; at < contents.size(); at += kMemoPieceSize) {
    pieces.emplace_back(contents.substr(at, kMemoPieceSize));
  }
  // Added after cutting, so 600 bytes give pieces of 260, 256 and 88; an empty BLOB gets no piece
  // and no length.
  if (blob && !pieces.empty()) {
    Bytes length;
    PutLittle32(length, static_cast<std::uint32_t>(contents.size()));
    pieces.front().insert(0, length);
  }
  return pieces;
}

Bytes JoinMemo(const std::vector<Bytes>& pieces, bool blob) {
  Bytes contents;
  for (const Bytes& piece : pieces) contents += piece;
  if (!blob || pieces.empty()) return contents;
  // The first piece must hold the whole length, which also keeps the subtraction below from
  // wrapping.
  if (pieces.front().size() < kBlobLengthSize) throw drivers::ConsistencyFailure(internal_error::kBadBlobPieces);
  std::uint32_t length = little_endian::Get32(contents, 0);
  if (contents.size() - kBlobLengthSize != length) {
    throw drivers::ConsistencyFailure(internal_error::kBadBlobPieces);
  }
  return contents.substr(kBlobLengthSize);
}

}  // namespace norvane::store
