/*
 * Starts a file's sequence, reads and skips along it, and saves and restores its position. A start
 * only notes where to begin; the search happens in Locate, which finds the next step without
 * moving, and MoveTo then makes that step the position. Reading puts TakeRecord between the two,
 * skipping leaves it out, and the test for the end calls Locate alone. Error codes are returned,
 * while answers go into `call.result`.
 */
#include <cstdlib>

#include "drivers/error_codes.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

using drivers::Operation;

// The state bits a saved position carries.
constexpr std::uint32_t kPositionBits =
    drivers::kHasRecord | drivers::kPositioned | drivers::kFilePositioned;

// The sequence starts that follow a key.
int StartOnKey(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
               DriverCall& call) {
  KeyAccess key = CallKey(file, state, call);
  if (!key) return drivers::error::kInvalidKeyFile;
  Sequence& sequence = state.sequence;
  // Encodes the key value from the file's buffer as it is at this call. It is a lambda so that
  // only the starts that search for a value pay for the encoding.
  auto buffer_value = [&] { return state.keys().encoder().Encode(*key.key, state.buffers.Image(file)); };
  std::optional<RecordNumber> pointer = PointedRecord(call.Number(0));
  switch (operation) {
    case Operation::kSETfilekey: sequence.StartAtKeyValue(key, buffer_value(), true); return 0;
    case Operation::kSETkeykey: sequence.StartAtKeyValue(key, buffer_value(), false); return 0;
    case Operation::kSETkey: sequence.StartAtKeyEnd(key); return 0;
    case Operation::kSETkeyptr:
      if (pointer) sequence.StartAtKeyRecord(key, *pointer);
      else sequence.StartAtKeyEnd(key);
      return 0;
    case Operation::kSETkeykeyptr:
      sequence.StartAtEntry(key, buffer_value(), pointer.value_or(0));
      return 0;
    case Operation::kRESETkey: {
      BytesView position = call.Text(0);
      // A position is four bytes of record number, then the encoded key value, as PositionOf
      // writes it. Nine bytes give the record from bytes 0 to 3 and a value of five bytes; fewer
      // than four hold no record number, and the sequence stays as it was.
      if (position.size() < 4) return drivers::error::kRecordNotFound;
      sequence.StartAtEntry(key, Bytes(position.substr(4)), Big32(position, 0));
      return 0;
    }
    default: return drivers::error::kRecordNotAvailable;
  }
}

}  // namespace

int StartSequence(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
                  DriverCall& call) {
  switch (operation) {
    case Operation::kSETfile: state.sequence.StartByNumber(); return 0;
    case Operation::kSETfileptr:
      if (auto pointer = PointedRecord(call.Number(0))) state.sequence.StartAtRecord(*pointer);
      else state.sequence.StartByNumber();
      return 0;
    case Operation::kRESETfile: {
      BytesView position = call.Text(0);
      // Only the first four bytes count here, so a position taken in key order also serves: the
      // value after the record number is ignored.
      if (position.size() < 4) return drivers::error::kRecordNotFound;
      state.sequence.StartAtRecord(Big32(position, 0));
      return 0;
    }
    default: return StartOnKey(operation, file, state, call);
  }
}

int ReadInSequence(FileDeclaration& file, KeelbaseFileState& state, bool backward, DriverCall& call) {
  std::optional<SequenceStep> step = state.sequence.Locate(state.keys(), state.table(), backward);
  if (!step) {
    // Running off the end drops the hold, the current record and the position. Clear also drops
    // the key, which leaves the sequence in record-number order.
    ReleaseHeld(state);
    state.record.Unset();
    state.sequence.Clear();
    return drivers::error::kRecordNotAvailable;
  }
  // A read that waits for a hold may find the record changed meanwhile: its
  // position then comes from the record, through POSITION.
  if (call.Number(0) == drivers::kReadWithPosition && !state.has(drivers::kHoldPending)) {
    state.sequence.PositionOf(*step, call.text);
  }
  // Only the item is moved out of the step; its record number and position are still needed by
  // MoveTo. An error returns before MoveTo, so the next read starts from the same place again.
  if (int error = TakeRecord(file, state, step->record, drivers::error::kRecordNotAvailable,
                             std::move(step->stored))) {
    return error;
  }
  state.sequence.MoveTo(std::move(*step), state.table().number());
  return 0;
}

// A count of -3 goes back three records. Reaching the end early is no error: the sequence stays at
// the last step it made. After SETfilekey the first step goes by key and the others by number,
// since MoveTo changes the order.
int SkipInSequence(KeelbaseFileState& state, DriverCall& call) {
  const std::int64_t count = call.Number(0);
  const bool backward = count < 0;
  for (std::int64_t moved = 0; moved < std::llabs(count); ++moved) {
    std::optional<SequenceStep> step = state.sequence.Locate(state.keys(), state.table(), backward);
    if (!step) break;
    state.sequence.MoveTo(std::move(*step), state.table().number());
  }
  return 0;
}

// The result is 1 when no record is left in that direction, else 0.
int SequenceEnds(KeelbaseFileState& state, DriverCall& call, bool backward) {
  call.result = state.sequence.Locate(state.keys(), state.table(), backward) ? 0 : 1;
  return 0;
}

int SavePosition(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  // The copied sequence shares ownership of the store of its key entries but leaves its read-ahead
  // run behind, so the first read after a restore searches anew.
  call.result = state.positions.Save({state.sequence, state.record.number(), state.record.copy(),
                                      Bytes(state.buffers.Image(file)), state.state & kPositionBits});
  return 0;
}

int RestorePosition(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  const SavedPosition* saved = state.positions.Find(static_cast<std::int32_t>(call.Number(0)));
  // An unknown position changes nothing and is not reported as an error.
  if (!saved) return 0;
  state.sequence = saved->sequence;
  state.record.Restore(saved->current, saved->record_copy);
  state.buffers.SetImage(file, saved->buffer);
  // Only the position bits come from the saved state; the other bits keep their present values.
  state.state = (state.state & ~kPositionBits) | saved->state_bits;
  return 0;
}

int FreePosition(KeelbaseFileState& state, DriverCall& call) {
  state.positions.Free(static_cast<std::int32_t>(call.Number(0)));
  return 0;
}

}  // namespace norvane::store
