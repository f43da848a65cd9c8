#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "store/key_entry.h"
#include "drivers/error_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

using drivers::kHoldPending;
using drivers::kWatchPending;

constexpr auto kHoldRetryPause = std::chrono::milliseconds(50);

// Takes the record lock, trying again until the hold time has passed
// (without a hold time: until it succeeds). The file's access ends while
// waiting so that the holder can commit.
int HoldRecord(KeelbaseFileState& state, RecordNumber record) {
  const std::uint64_t started = platform::MillisecondsSinceStart();
  while (state.file->LockNumber(record) != 0) {
    const std::uint64_t waited = platform::MillisecondsSinceStart() - started;
    if (state.hold_seconds >= 0 && waited >= std::uint64_t(state.hold_seconds) * 1000) {
      return drivers::error::kRecordHeld;
    }
    state.file->EndAccess();
    std::this_thread::sleep_for(kHoldRetryPause);
  }
  state.held = record;
  return 0;
}

std::optional<RecordNumber> PointerArgument(const DriverCall& call) {
  std::int64_t pointer = call.Number(0);
  if (pointer <= 0 || pointer > 0xFFFFFFFF) return std::nullopt;
  return static_cast<RecordNumber>(pointer);
}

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
    if (int error = HoldRecord(state, record)) return error;
    found = state.table->FindRecord(record);  // waiting for the hold lets others change it
  }
  if (!found) {
    ReleaseHeld(state);
    return missing;
  }
  state.table->DecodeRecord(*found, state.record_copy);
  SetRecordImage(file, state, state.record_copy);
  state.current = record;
  state.memos_skipped = state.no_memo_pending;
  state.no_memo_pending = false;
  if (!state.memos_skipped) SetMemoValues(file, state, state.table->ReadMemos(record));
  state.watched_memos.clear();
  if (state.has(kWatchPending)) state.watched_memos = MemoValues(file, state);
  return 0;
}

}  // namespace

void ReleaseHeld(KeelbaseFileState& state) {
  if (!state.held) return;
  state.file->UnlockNumber(*state.held);
  state.held.reset();
}

int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing) {
  ReleaseHeld(state);
  state.current.reset();
  return TakeFound(file, state, record, missing, state.table->FindRecord(record));
}

int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing,
               Item found) {
  ReleaseHeld(state);
  state.current.reset();
  return TakeFound(file, state, record, missing, std::move(found));
}

int GetByKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  if (!key) return drivers::error::kRecordNotFound;
  std::optional<Bytes> value = state.keys->EntryValue(*key.key, RecordImage(file, state));
  std::optional<RecordNumber> record;
  if (value) record = state.keys->FindByValue(*key.key, *value, *key.entries);
  if (!record) {
    ReleaseHeld(state);
    state.current.reset();
    return drivers::error::kRecordNotFound;
  }
  return TakeRecord(file, state, *record, drivers::error::kRecordNotFound);
}

int GetByPointer(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  std::optional<RecordNumber> record = PointerArgument(call);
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
      state.table->number(), key.number, key.unique(), position.substr(4), record));
  if (!entry || RecordOfEntry(*entry, key.unique()) != record) return drivers::error::kRecordNotFound;
  return TakeRecord(file, state, record, drivers::error::kRecordNotFound);
}

int PositionFile(KeelbaseFileState& state, DriverCall& call) {
  call.text = PositionOf(state.current.value_or(0));
  return 0;
}

int PositionKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  if (!key) return drivers::error::kRecordNotFound;
  call.text = PositionOf(state.current.value_or(0)) +
              state.keys->encoder().Encode(*key.key, state.record_copy);
  return 0;
}

int Duplicate(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  BytesView image = RecordImage(file, state);
  call.result = 0;
  for (const KeyDescription& key : state.layout.keys) {
    if (state.keys->IsDuplicate(key, image, state.current)) call.result = 1;
  }
  return 0;
}

int DuplicateKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  call.result = key && state.keys->IsDuplicate(*key.key, RecordImage(file, state), state.current);
  return 0;
}

}  // namespace norvane::store
