#include "store/store_errors.h"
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

// Locks the current record for a change unless this file holds it already.
// Returns the lock to release afterwards, or the failure.
struct ChangeLock {
  bool failed = false;
  bool taken = false;
};

ChangeLock LockForChange(KeelbaseFileState& state, RecordNumber record) {
  if (state.held == record) return {};
  if (state.file->LockNumber(record) != 0) return {true, false};
  return {false, true};
}

// After a change: the operation's lock and any hold are released.
void EndChange(KeelbaseFileState& state, RecordNumber record, const ChangeLock& lock) {
  if (lock.taken) state.file->UnlockNumber(record);
  ReleaseHeld(state);
}

}  // namespace

int AddRecord(FileDeclaration& file, KeelbaseFileState& state, bool appending) {
  PageStore& store = *state.file;
  if (int error = store.EnterWriteAccess()) return error;
  const RecordNumber record = IssueNumber(store);
  const Bytes image(RecordImage(file, state));
  if (int error = state.keys->Maintain(image, std::nullopt, record, appending)) return error;
  ReleaseHeld(state);
  state.table->WriteRecord(record, image);
  state.record_copy = image;
  state.current = record;
  if (!state.table->AdjustRecordCount(+1, false)) {
    state.table->RemoveAllItems();
    state.current.reset();
    return error::kAccessDenied;
  }
  state.table->WriteMemos(record, MemoValues(file, state));
  return 0;
}

int PutRecord(FileDeclaration& file, KeelbaseFileState& state) {
  if (!state.current) return error::kRecordNotAvailable;
  const RecordNumber record = *state.current;
  PageStore& store = *state.file;
  if (int error = store.EnterWriteAccess()) return error;
  ChangeLock lock = LockForChange(state, record);
  if (lock.failed) {
    ReleaseHeld(state);
    return error::kAccessDenied;
  }
  int error = 0;
  std::optional<Bytes> stored = state.table->ReadRecord(record);
  const Bytes image(RecordImage(file, state));
  if (!stored) {
    error = error::kRecordNotAvailable;
  } else if (state.has(kWatched) &&
             (*stored != state.record_copy ||
              MemosChanged(state, state.table->ReadMemos(record)))) {
    error = error::kChangedByAnotherStation;
  } else if (image != *stored) {
    error = state.keys->Maintain(image, *stored, record, false);
    if (!error) state.table->WriteRecord(record, image);
  }
  if (!error) {
    if (!state.memos_skipped) state.table->WriteMemos(record, MemoValues(file, state));
    state.record_copy = image;
  }
  EndChange(state, record, lock);
  return error;
}

int PutRecordAt(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  std::int64_t pointer = call.Number(0);
  if (pointer <= 0 || pointer > 0xFFFFFFFF) return error::kRecordNotAvailable;
  if (state.current != static_cast<RecordNumber>(pointer)) {
    state.current = static_cast<RecordNumber>(pointer);
    state.memos_skipped = false;
  }
  return PutRecord(file, state);
}

int DeleteRecord(KeelbaseFileState& state) {
  if (!state.current) return error::kRecordNotAvailable;
  const RecordNumber record = *state.current;
  if (int error = state.file->EnterWriteAccess()) return error;
  ChangeLock lock = LockForChange(state, record);
  if (lock.failed) return error::kRecordNotAvailable;
  std::optional<Bytes> stored = state.table->ReadRecord(record);
  if (stored) {
    state.table->RemoveRecord(record);
    state.keys->Maintain(std::nullopt, *stored, record, false);
    state.table->AdjustRecordCount(-1, true);
    state.table->RemoveMemos(record);
  }
  EndChange(state, record, lock);
  state.current.reset();
  return stored ? 0 : error::kRecordNotAvailable;
}

}  // namespace norvane::store
