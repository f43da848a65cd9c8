/*
 * Adds, rewrites and deletes a file's current record, keeping the table's record count, key
 * entries, record item and memo pieces in step. Each operation enters write access before it reads
 * what it will change, and reports refusals as error codes. Nothing here commits. The record state
 * carries the current number, the watched copies and the hold from one call to the next.
 */
#include "drivers/error_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

using drivers::kWatched;

// MEMO contents only: a BLOB is not watched.
bool MemosChanged(const KeelbaseFileState& state, const std::vector<Bytes>& stored) {
  const std::vector<MemoDescription>& memos = state.buffers.layout().memos;
  const std::vector<Bytes>& watched = state.record.watched_memos();
  for (std::size_t m = 0; m < memos.size(); ++m) {
    if (memos[m].is_blob()) continue;
    // A memo with no watched copy counts as unchanged.
    if (m < watched.size() && stored[m] != watched[m]) return true;
  }
  return false;
}

}  // namespace

// The count goes up first, so that a table that lost its statistics item
// is refused before anything changes; a duplicate takes it back.
int AddRecord(FileDeclaration& file, KeelbaseFileState& state, bool appending) {
  PageStore& store = state.file();
  if (int error = store.EnterWriteAccess()) return error;
  if (!state.table().AdjustRecordCount(+1)) {
    state.record.Unset();
    return state.table().DataStatisticsMissing();
  }
  const RecordNumber record = IssueNumber(store);
  const Bytes image(state.buffers.Image(file));
  // The keys go before the record: when Maintain refuses, no record or memo has been written yet
  // and only the count has to go back. The issued number is not returned.
  if (int error = state.keys().Maintain(image, std::nullopt, record, appending)) {
    state.table().AdjustRecordCount(-1);
    return error;
  }
  ReleaseHeld(state);
  state.table().InsertRecord(record, image);
  state.record.Wrote(record, image);
  state.table().WriteMemos(record, state.buffers.MemoValues(file));
  return 0;
}

int PutRecord(FileDeclaration& file, KeelbaseFileState& state) {
  if (!state.record.number()) return drivers::error::kRecordNotAvailable;
  const RecordNumber record = *state.record.number();
  PageStore& store = state.file();
  if (int error = store.EnterWriteAccess()) return error;
  // A record this file does not hold may be changed only while no other holds it.
  if (state.record.HeldByAnother(store, record)) {
    ReleaseHeld(state);
    return drivers::error::kAccessDenied;
  }
  int error = 0;
  // Read under write access, so both the watch comparison and Maintain work from what the file
  // holds now, not from the copy read earlier.
  std::optional<Bytes> stored = state.table().ReadRecord(record);
  const Bytes image(state.buffers.Image(file));
  if (!stored) {
    error = drivers::error::kRecordNotAvailable;
  } else if (state.has(kWatched) &&
             (*stored != state.record.copy() ||
              MemosChanged(state, state.table().ReadMemos(record)))) {
    error = drivers::error::kChangedByAnotherStation;
  } else if (image != *stored) {
    // An image equal to the stored one skips this step, but its memos are still written below.
    error = state.keys().Maintain(image, *stored, record, false);
    if (!error) state.table().ReplaceRecord(record, image);
  }
  if (!error) {
    if (!state.record.memos_skipped()) state.table().WriteMemos(record, state.buffers.MemoValues(file));
    state.record.Rewrote(image);
  }
  ReleaseHeld(state);
  return error;
}

int PutRecordAt(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  std::optional<RecordNumber> record = PointedRecord(call.Number(0));
  if (!record) return drivers::error::kRecordNotAvailable;
  // The record stays the current one even when the put then fails.
  state.record.PointAt(*record);
  return PutRecord(file, state);
}

int DeleteRecord(KeelbaseFileState& state) {
  if (!state.record.number()) return drivers::error::kRecordNotAvailable;
  const RecordNumber record = *state.record.number();
  if (int error = state.file().EnterWriteAccess()) return error;
  if (state.record.HeldByAnother(state.file(), record)) return drivers::error::kRecordNotAvailable;
  // The stored image, not the buffer, tells Maintain which key entries to take out.
  std::optional<Bytes> stored = state.table().ReadRecord(record);
  int error = 0;
  if (!stored) {
    error = drivers::error::kRecordNotAvailable;
  } else if (!state.table().AdjustRecordCount(-1)) {
    error = state.table().DataStatisticsMissing();
  } else {
    state.table().RemoveRecord(record);
    state.keys().Maintain(std::nullopt, *stored, record, false);
    state.table().RemoveMemos(record);
  }
  ReleaseHeld(state);
  state.record.Unset();
  return error;
}

}  // namespace norvane::store
