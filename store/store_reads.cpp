#include <limits>

#include "store/key_entry.h"
#include "drivers/error_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

using drivers::kHoldPending;
using drivers::kWatchPending;

// Most significant byte first: record 258 becomes the bytes 0, 0, 1, 2, which RegetFile reads back
// with Big32.
Bytes PositionOf(RecordNumber record) {
  Bytes position;
  PutBig32(position, record);
  return position;
}

// TakeRecord once the previous hold is released, with the record item as
// found in this access (none: the record does not exist).
int TakeFound(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing,
              std::optional<Item> found) {
  if (state.has(kHoldPending)) {
    if (!found) return missing;
    if (int error = state.record.Hold(state.file(), record)) return error;
    found = state.table().FindRecord(record);  // waiting for the hold lets others change it
  }
  if (!found) {
    ReleaseHeld(state);
    return missing;
  }
  state.record.Read(record, state.table(), *found);
  state.buffers.SetImage(file, state.record.copy());
  if (!state.record.memos_skipped()) {
    state.buffers.SetMemoValues(file, state.table().ReadMemos(record));
  }
  if (state.has(kWatchPending)) state.record.Watch(state.buffers.MemoValues(file));
  return 0;
}

}  // namespace

void ReleaseHeld(KeelbaseFileState& state) { state.record.Release(state.file()); }

std::optional<RecordNumber> PointedRecord(std::int64_t pointer) {
  if (pointer <= 0 || pointer > std::numeric_limits<RecordNumber>::max()) return std::nullopt;
  return static_cast<RecordNumber>(pointer);
}

int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing) {
  ReleaseHeld(state);
  state.record.Unset();
  return TakeFound(file, state, record, missing, state.table().FindRecord(record));
}

int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing,
               Item found) {
  ReleaseHeld(state);
  state.record.Unset();
  return TakeFound(file, state, record, missing, std::move(found));
}

int GetByKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  if (!key) return drivers::error::kRecordNotFound;
  std::optional<Bytes> value = state.keys().EntryValue(*key.key, state.buffers.Image(file));
  std::optional<RecordNumber> record;
  if (value) record = state.keys().FindByValue(*key.key, *value, *key.entries);
  if (!record) {
    ReleaseHeld(state);
    state.record.Unset();
    return drivers::error::kRecordNotFound;
  }
  return TakeRecord(file, state, *record, drivers::error::kRecordNotFound);
}

int GetByPointer(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  std::optional<RecordNumber> record = PointedRecord(call.Number(0));
  return TakeRecord(file, state, record.value_or(0), drivers::error::kRecordNotFound);
}

int RegetFile(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  BytesView position = call.Text(0);
  if (position.size() < 4) return drivers::error::kRecordNotFound;
  return TakeRecord(file, state, Big32(position, 0), drivers::error::kRecordNotFound);
}

int RegetKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess access = CallKey(file, state, call);
  BytesView position = call.Text(0);
  if (!access || position.size() < 4) return drivers::error::kRecordNotFound;
  const KeyDescription& key = *access.key;
  const RecordNumber record = Big32(position, 0);
  std::optional<Item> entry = access.entries->Find(KeyEntrySearchKey(
      state.table().number(), key.number, key.unique(), position.substr(4), record));
  if (!entry || RecordOfEntry(*entry, key.unique()) != record) return drivers::error::kRecordNotFound;
  return TakeRecord(file, state, record, drivers::error::kRecordNotFound);
}

int PositionFile(KeelbaseFileState& state, DriverCall& call) {
  call.text = PositionOf(state.record.number().value_or(0));
  return 0;
}

int PositionKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  if (!key) return drivers::error::kRecordNotFound;
  call.text = PositionOf(state.record.number().value_or(0)) +
              state.keys().encoder().Encode(*key.key, state.record.copy());
  return 0;
}

int Duplicate(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  BytesView image = state.buffers.Image(file);
  call.result = 0;
  for (const KeyDescription& key : state.buffers.layout().keys) {
    if (state.keys().IsDuplicate(key, image, state.record.number())) call.result = 1;
  }
  return 0;
}

int DuplicateKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  call.result = key && state.keys().IsDuplicate(*key.key, state.buffers.Image(file), state.record.number());
  return 0;
}

}  // namespace norvane::store
