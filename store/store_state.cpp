/*
 * Gives the store code one way to reach record and memo contents, whether they lie in buffers the
 * program declared or in the state itself. RecordBuffer makes that choice for the record, and
 * RecordImage and SetRecordImage go through it; MemoValues and SetMemoValues choose for each memo,
 * with blobs kept in the state. CallKey turns the key named in a call into its description and the
 * store that holds its entries.
 */
#include "store/store_state.h"

#include <algorithm>

namespace norvane::store {
namespace {

char* DeclaredMemoBuffer(const drivers::FileDeclaration& file, std::size_t memo) {
  return memo < file.memos.size() ? file.memos[memo].buffer : nullptr;
}

}  // namespace

char* RecordBuffer(drivers::FileDeclaration& file, KeelbaseFileState& state) {
  if (file.record && !state.takes_stored_layout) return file.record;
  // Resizing to an unchanged length keeps the contents; a longer layout may move the buffer and
  // invalidate pointers and views handed out before.
  state.own_record.resize(state.layout.record_length);
  return state.own_record.data();
}

std::uint32_t RecordLength(const KeelbaseFileState& state) { return state.layout.record_length; }

BytesView RecordImage(drivers::FileDeclaration& file, KeelbaseFileState& state) {
  return BytesView(RecordBuffer(file, state), RecordLength(state));
}

void SetRecordImage(drivers::FileDeclaration& file, KeelbaseFileState& state, BytesView image) {
  char* buffer = RecordBuffer(file, state);
  // A longer image is cut and a shorter one leaves the tail alone: 80 bytes into a record of 100
  // keep the last 20.
  std::size_t length = std::min<std::size_t>(image.size(), RecordLength(state));
  std::copy_n(image.data(), length, buffer);
}

// Must run before memo values are used under a new layout, since MemoValues and SetMemoValues
// index state.memos by the layout's memo order.
void ResetMemos(KeelbaseFileState& state) {
  state.memos.clear();
  for (const MemoDescription& memo : state.layout.memos) {
    state.memos.push_back(memo.is_blob() ? Bytes() : Bytes(memo.size, ' '));
  }
  state.blob_touched.assign(state.layout.memos.size(), false);
}

std::vector<Bytes> MemoValues(const drivers::FileDeclaration& file, const KeelbaseFileState& state) {
  std::vector<Bytes> values;
  for (std::size_t m = 0; m < state.layout.memos.size(); ++m) {
    const MemoDescription& memo = state.layout.memos[m];
    char* buffer = DeclaredMemoBuffer(file, m);
    if (!memo.is_blob() && buffer) {
      values.emplace_back(buffer, memo.size);
    } else {
      values.push_back(state.memos[m]);
    }
  }
  return values;
}

void SetMemoValues(drivers::FileDeclaration& file, KeelbaseFileState& state,
                   std::vector<Bytes> values) {
  for (std::size_t m = 0; m < state.layout.memos.size() && m < values.size(); ++m) {
    const MemoDescription& memo = state.layout.memos[m];
    char* buffer = DeclaredMemoBuffer(file, m);
    if (!memo.is_blob() && buffer) {
      std::copy_n(values[m].data(), std::min<std::size_t>(values[m].size(), memo.size), buffer);
    } else {
      state.memos[m] = std::move(values[m]);
    }
  }
}

// An unknown key gives an empty KeyAccess, which callers must test. The description is not copied
// but points into the state, so it must not be kept past a change to the layout or the dynamic
// indexes.
KeyAccess CallKey(const drivers::FileDeclaration& file, KeelbaseFileState& state,
                  const drivers::DriverCall& call) {
  int index = file.KeyIndex(call.key);
  if (index < 0 || static_cast<std::size_t>(index) >= state.layout.keys.size()) return {};
  const KeyDescription& key = state.layout.keys[static_cast<std::size_t>(index)];
  // A dynamic index brings its own description and store; other keys have their entries in the
  // file's own store.
  auto dynamic = state.dynamic_indexes.find(key.number);
  if (dynamic != state.dynamic_indexes.end()) {
    return {&dynamic->second.key, dynamic->second.entries};
  }
  return {&key, state.file};
}

}  // namespace norvane::store
