#include <algorithm>

#include "drivers/property_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

// The BLOB a call names by its number from 1 over all memos; null for a
// MEMO or a number out of range.
Bytes* CallBlob(KeelbaseFileState& state, const DriverCall& call) {
  return state.buffers.Blob(call.Number(0));
}

}  // namespace

int BlobSize(KeelbaseFileState& state, DriverCall& call) {
  Bytes* blob = CallBlob(state, call);
  call.result = blob ? static_cast<std::int32_t>(blob->size()) : 0;
  return 0;
}

// Positions count from 0, and the last one is included. In a BLOB of 5 bytes, 3 to 9 asks for 7
// bytes and substr cuts that to the 2 there are. A range outside the BLOB leaves call.text as it
// was.
int BlobYield(KeelbaseFileState& state, DriverCall& call) {
  Bytes* blob = CallBlob(state, call);
  const std::int64_t first = std::max<std::int64_t>(call.Number(1), 0);
  const std::int64_t last = call.Number(2);
  if (!blob || last < first || first >= static_cast<std::int64_t>(blob->size())) return 0;
  call.text = blob->substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
  return 0;
}

int BlobTake(KeelbaseFileState& state, DriverCall& call) {
  Bytes* blob = CallBlob(state, call);
  const std::int64_t first = call.Number(1);
  const std::int64_t last = call.Number(2);
  if (!blob || first < 0 || last < first) return 0;
  BytesView text = call.Text(0);
  const auto length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(last - first + 1));
  if (blob->size() < static_cast<std::size_t>(last) + 1) blob->resize(static_cast<std::size_t>(last) + 1, '\0');
  blob->replace(static_cast<std::size_t>(first), length, text.substr(0, length));
  state.buffers.TouchBlob(call.Number(0));
  return 0;
}

// Operation 78. A Handle names a memory block of the program; the store
// takes only the empty handle 0, which empties the BLOB.
int SetBlobProperty(KeelbaseFileState& state, DriverCall& call) {
  Bytes* blob = CallBlob(state, call);
  if (!blob) return 0;
  const int property = drivers::PropertyCode(call.Text(0));
  const std::int64_t value = drivers::PropertyCode(call.Text(1));
  if (property == drivers::prop::kSize && value >= 0) {
    blob->resize(static_cast<std::size_t>(value), '\0');
    state.buffers.TouchBlob(call.Number(0));
  } else if (property == drivers::prop::kHandle && value == 0) {
    blob->clear();
    state.buffers.TouchBlob(call.Number(0));
  }
  return 0;
}

// Operation 79.
int GetBlobProperty(KeelbaseFileState& state, DriverCall& call) {
  Bytes* blob = CallBlob(state, call);
  if (!blob) return 0;
  switch (drivers::PropertyCode(call.Text(0))) {
    case drivers::prop::kTouched: call.text = state.buffers.blob_touched(call.Number(0)) ? "1" : "0"; break;
    case drivers::prop::kSize: call.text = std::to_string(blob->size()); break;
    case drivers::prop::kHandle: call.text = "0"; break;
    default: break;
  }
  return 0;
}

}  // namespace norvane::store
