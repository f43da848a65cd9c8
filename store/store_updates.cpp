#include "drivers/error_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

using drivers::kWatched;

// MEMO contents only: a BLOB is not watched.
bool MemosChanged(const KeelbaseFileState& state, const std::vector<Bytes>& stored) {
  for (std::size_t m = 0; m < state.layout.memos.size(); ++m) {
    if (state.layout.memos[m].is_blob()) continue;
    if (m < state.watched_memos.size() && stored[m] != state.watched_memos[m]) return true;
  }
  return false;
}

// A record this file does not hold may be changed only while no other holds
// it. Looking is enough: the change stays this process's own until it is
// committed, so a hold taken meanwhile reads the record as it was.
bool HeldByAnother(KeelbaseFileState& state, RecordNumber record) {
  return state.held != record && state.file->TestNumber(record) != 0;
}

}  // namespace

// The count goes up first, so that a table that lost its statistics item
// is refused before anything changes; a duplicate takes it back.
int AddRecord(FileDeclaration& file, KeelbaseFileState& state, bool appending) {
  PageStore& store = *state.file;
  if (int error = store.EnterWriteAccess()) return error;
  if (!state.table->AdjustRecordCount(+1)) {
    state.current.reset();
    return state.table->DataStatisticsMissing();
  }
  const RecordNumber record = IssueNumber(store);
  const Bytes image(RecordImage(file, state));
  if (int error = state.keys->Maintain(image, std::nullopt, record, appending)) {
    state.table->AdjustRecordCount(-1);
    return error;
  }
  ReleaseHeld(state);
  state.table->InsertRecord(record, image);
  state.record_copy = image;
  state.current = record;
  state.table->WriteMemos(record, MemoValues(file, state));
  return 0;
}

int PutRecord(FileDeclaration& file, KeelbaseFileState& state) {
  if (!state.current) return drivers::error::kRecordNotAvailable;
  const RecordNumber record = *state.current;
  PageStore& store = *state.file;
  if (int error = store.EnterWriteAccess()) return error;
  if (HeldByAnother(state, record)) {
    ReleaseHeld(state);
    return drivers::error::kAccessDenied;
  }
  int error = 0;
  std::optional<Bytes> stored = state.table->ReadRecord(record);
  const Bytes image(RecordImage(file, state));
  if (!stored) {
    error = drivers::error::kRecordNotAvailable;
  } else if (state.has(kWatched) &&
             (*stored != state.record_copy ||
              MemosChanged(state, state.table->ReadMemos(record)))) {
    error = drivers::error::kChangedByAnotherStation;
  } else if (image != *stored) {
    error = state.keys->Maintain(image, *stored, record, false);
    if (!error) state.table->ReplaceRecord(record, image);
  }
  if (!error) {
    if (!state.memos_skipped) state.table->WriteMemos(record, MemoValues(file, state));
    state.record_copy = image;
  }
  ReleaseHeld(state);
  return error;
}

int PutRecordAt(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  std::int64_t pointer = call.Number(0);
  if (pointer <= 0 || pointer > 0xFFFFFFFF) return drivers::error::kRecordNotAvailable;
  if (state.current != static_cast<RecordNumber>(pointer)) {
    state.current = static_cast<RecordNumber>(pointer);
    state.memos_skipped = false;
  }
  return PutRecord(file, state);
}

int DeleteRecord(KeelbaseFileState& state) {
  if (!state.current) return drivers::error::kRecordNotAvailable;
  const RecordNumber record = *state.current;
  if (int error = state.file->EnterWriteAccess()) return error;
  if (HeldByAnother(state, record)) return drivers::error::kRecordNotAvailable;
  std::optional<Bytes> stored = state.table->ReadRecord(record);
  int error = 0;
  if (!stored) {
    error = drivers::error::kRecordNotAvailable;
  } else if (!state.table->AdjustRecordCount(-1)) {
    error = state.table->DataStatisticsMissing();
  } else {
    state.table->RemoveRecord(record);
    state.keys->Maintain(std::nullopt, *stored, record, false);
    state.table->RemoveMemos(record);
  }
  ReleaseHeld(state);
  state.current.reset();
  return error;
}

}  // namespace norvane::store
