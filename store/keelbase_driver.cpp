/*
 * Routes statements on a store file to the functions that carry them out, and settles after each
 * one whether the changed pages are committed or stay pending. KeelbaseEntry hands the call to one
 * driver object, whose Perform runs Dispatch; that takes the operations that work without an open
 * table and passes the rest to DispatchOpen. The outcome then goes through CommitPolicy, which can
 * replace the operation's error with that of the commit. What belongs to one declaration lives in
 * its KeelbaseFileState, including a build waiting for BUILDevent, while the members of the
 * transaction are kept in one list for the process.
 */
#include "store/keelbase_driver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "drivers/consistency.h"
#include "drivers/error_codes.h"
#include "platform/clock.h"
#include "store/store_build_events.h"
#include "store/store_operations.h"
#include "store/store_transaction.h"

namespace norvane::store {
namespace {

using drivers::DriverFileState;
using drivers::FieldType;
using drivers::Operation;

// The wait between two tries for a table lock. The time limit is tested before the pause and not
// during it, so a limited wait can overrun its limit by about this long.
constexpr auto kLockPause = std::chrono::seconds(1);

// Being listed here does not carry an operation out: one that reaches Dispatch without a case
// there or in DispatchOpen ends in kUnsupportedFunction.
std::vector<Operation> SupportedOperations() {
  using Op = Operation;
  return {Op::kADD, Op::kBOF, Op::kBUILDfile, Op::kAPPEND, Op::kBUILDdyn, Op::kBUILDkey, Op::kCLOSE,
          Op::kCOMMIT, Op::kCOPY, Op::kCREATE, Op::kDELETE, Op::kDUPLICATE, Op::kEMPTY, Op::kEOF,
          Op::kGETfilekey, Op::kGETfileptr, Op::kGETkeyptr, Op::kHOLDfile, Op::kHOLDfilesec, Op::kLOCKfile,
          Op::kLOCKfilesec, Op::kLOGOUT, Op::kNAME, Op::kNEXT, Op::kOPEN, Op::kPACK, Op::kPOINTERfile,
          Op::kPOINTERkey, Op::kFLUSH, Op::kPUT, Op::kPREVIOUS, Op::kRECORDSfile, Op::kRECORDSkey,
          Op::kBUILDdynfilter, Op::kRELEASE, Op::kREMOVE, Op::kRENAME, Op::kROLLBACK, Op::kSETfile,
          Op::kSETfilekey, Op::kSETfileptr, Op::kSETkey, Op::kSETkeykey, Op::kSETkeyptr, Op::kSETkeykeyptr,
          Op::kSHARE, Op::kSKIP, Op::kUNLOCK, Op::kBYTES, Op::kPUTfileptr, Op::kSTREAM, Op::kDUPLICATEkey,
          Op::kWATCH, Op::kSEND, Op::kPOSITIONfile, Op::kPOSITIONkey, Op::kRESETfile, Op::kRESETkey,
          Op::kNOMEMO, Op::kREGETfile, Op::kREGETkey, Op::kSET_PROPERTY, Op::kGET_PROPERTY, Op::kQUERY_KEY,
          Op::kQUERY_VIEW, Op::kBLOB_YIELD, Op::kBLOB_TAKE, Op::kBLOB_SIZE, Op::kSetMemoProperty,
          Op::kGetMemoProperty, Op::kCLEAR, Op::kBUILDevent, Op::kSETPROPERTYkey, Op::kGETPROPERTYkey,
          Op::kInternal91, Op::kINVIEW, Op::kENDVIEW, Op::kCOUNTRECORDS, Op::kGETSTATE, Op::kRESTORESTATE,
          Op::kFREESTATE, Op::kDESTROY};
}

const drivers::DriverDescriptor kDescriptor{
    "KEELBASE",
    SupportedOperations(),
    {FieldType::kByte, FieldType::kShort, FieldType::kUShort, FieldType::kDate, FieldType::kTime,
     FieldType::kLong, FieldType::kULong, FieldType::kSReal, FieldType::kReal, FieldType::kDecimal,
     FieldType::kString, FieldType::kCString, FieldType::kPString, FieldType::kMemo,
     FieldType::kBlob, FieldType::kGroup, FieldType::kArray},
    "Keelbase (KBF)",
    KeelbaseEntry};

// Tries until LockNumber answers 0, which means the lock is held. A negative `seconds` waits
// without limit, and 0 makes a single try. With 2, the tries fall at about 0, 1 and 2 seconds, and
// the third failure returns kFileAlreadyLocked.
int TableLock(KeelbaseFileState& state, int seconds) {
  const std::uint64_t started = platform::MillisecondsSinceStart();
  while (state.file().LockNumber(state.table().number()) != 0) {
    if (seconds >= 0 && platform::MillisecondsSinceStart() - started >= std::uint64_t(seconds) * 1000) {
      return drivers::error::kFileAlreadyLocked;
    }
    // Access to the file is given up before the pause, not kept while this thread sleeps.
    state.file().EndAccess();
    std::this_thread::sleep_for(kLockPause);
  }
  return 0;
}

// The declarations whose files joined the transaction: they all leave it
// when it ends, whichever of them ends it.
std::vector<KeelbaseFileState*>& TransactionMembers() {
  // Made at first use and shared by all declarations. The list holds plain pointers and owns
  // nothing, so a state has to leave it before it is destroyed.
  static std::vector<KeelbaseFileState*> members;
  return members;
}

void EndMemberStates() {
  // The bits are cleared before the list is emptied, because the list is the way to reach the
  // other declarations.
  for (KeelbaseFileState* member : TransactionMembers()) member->state &= ~drivers::kInTransaction;
  TransactionMembers().clear();
}

int Logout(KeelbaseFileState& state) {
  // Joining comes first: a declaration whose file could not join must not be listed, or a later
  // COMMIT or ROLLBACK would end a transaction for it that it was never in.
  if (int error = JoinTransaction(state.shared_file(), state.full_name())) return error;
  TransactionMembers().push_back(&state);
  return 0;
}

// COMMIT ends the transaction for every member, also when a broken
// structure stops it.
int Commit() {
  try {
    // An ordinary failure comes back as a number and a damaged structure as an exception. In both
    // cases the members have left the transaction before the caller hears of it.
    const int error = CommitTransaction();
    EndMemberStates();
    return error;
  } catch (const drivers::ConsistencyFailure&) {
    EndMemberStates();
    // Passed on so that FailingTheFile, further up the same call, can mark the file as failed.
    throw;
  }
}

// A declaration closed or destroyed while its file is in the transaction
// takes the file out of it.
void LeaveOnClose(KeelbaseFileState& state) {
  auto& members = TransactionMembers();
  auto found = std::find(members.begin(), members.end(), &state);
  // A declaration that never joined, or whose transaction has already ended, is not in the list,
  // and closing it changes nothing here.
  if (found == members.end()) return;
  members.erase(found);
  if (state.is_open()) LeaveTransaction(state.file());
}

// A dynamic index of this declaration answers with its own count, any other key with the count in
// the table's statistics. When the call names no key, the result stays as it was and the operation
// still succeeds.
int KeyRecords(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  const KeyDescription* key = CallKey(file, state, call).key;
  if (!key) return 0;
  const DynamicIndex* dynamic = state.dynamic_indexes.Find(key->number);
  std::uint32_t count = dynamic ? dynamic->count : state.table().KeyStatistics(key->number).count;
  call.result = static_cast<std::int32_t>(count);
  return 0;
}

// Settles pending changes at once, for FLUSH and for an ENDVIEW that calls for it, without asking
// whether stream mode would postpone them. Leaving write access is what commits; a file without
// write access has nothing to commit and only ends its access.
int Flush(KeelbaseFileState& state) {
  state.commits.Restart();
  PageStore& store = state.file();
  return store.write_access() ? store.LeaveWriteAccess() : store.EndAccess();
}

// Runs one build now, either straight from RequestBuild or later from RunDeferredBuild with the
// remembered call. BUILDdynfilter has no case of its own and takes the default, so another build
// operation sent here needs a case first, or it would run as a filtered dynamic index.
int RunBuild(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
             DriverCall& call) {
  switch (operation) {
    case Operation::kBUILDkey: return BuildKey(file, state, call);
    case Operation::kBUILDfile: return BuildFile(file, state, false);
    case Operation::kPACK: return BuildFile(file, state, true);
    case Operation::kBUILDdyn: return BuildDynamicIndex(file, state, call, false);
    default: return BuildDynamicIndex(file, state, call, true);
  }
}

// With progress events on, a build is only remembered until BUILDevent.
int RequestBuild(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
                 DriverCall& call) {
  if (!state.has(drivers::kProgressEvents)) return RunBuild(operation, file, state, call);
  // Defer keeps a copy of the call, since the build runs in a later statement with a DriverCall of
  // its own. Only one build is remembered: deferring another replaces it.
  state.builds.Defer(operation, call);
  // Each setting of progress events defers one build. With the bit cleared, the next build
  // statement runs at once unless the program has set it again.
  state.state &= ~drivers::kProgressEvents;
  NotifyBuild(file, BuildNotice::kRequested, 0);
  return 0;
}

int RunDeferredBuild(FileDeclaration& file, KeelbaseFileState& state) {
  // Taking the build also forgets it, so a BUILDevent with nothing waiting returns 0 and does no
  // work.
  std::optional<DeferredBuild> build = state.builds.TakeDeferred();
  if (!build) return 0;
  // CommitPolicy passes this bit on to Postpones. It is cleared again below before BUILDevent
  // itself gets to CommitPolicy, so the commit after the build is decided without it.
  state.state |= drivers::kBuildRunning;
  int error = RunBuild(build->operation, file, state, build->call);
  state.state &= ~drivers::kBuildRunning;
  const bool accepted = NotifyBuild(file, BuildNotice::kDone, 100);
  // The build's own error outranks the program's answer. A refused notice turns into
  // kBuildCancelled only when the build returned 0, and by then its work has been done.
  return error ? error : accepted ? 0 : drivers::error::kBuildCancelled;
}

// The operations after which BLOBs count as untouched again.
bool ClearsBlobMarks(Operation operation) {
  switch (operation) {
    case Operation::kADD:
    case Operation::kAPPEND:
    case Operation::kDELETE:
    case Operation::kPUT:
    case Operation::kPUTfileptr:
    case Operation::kNEXT:
    case Operation::kPREVIOUS:
    case Operation::kGETfilekey:
    case Operation::kGETfileptr:
    case Operation::kGETkeyptr:
    case Operation::kREGETfile:
    case Operation::kREGETkey: return true;
    default: return false;
  }
}

// One object serves all declarations, so it must keep no data about a table; that belongs in the
// state made by NewState.
class KeelbaseDriver final : public drivers::Driver {
 public:
  KeelbaseDriver() : Driver(kDescriptor) {}

  // The type made here is the one Bind and Perform cast to without a check, so the three must be
  // changed together.
  std::unique_ptr<DriverFileState> NewState() override {
    return std::make_unique<KeelbaseFileState>();
  }

  int Bind(const FileDeclaration& file, DriverFileState& common) override {
    return static_cast<KeelbaseFileState&>(common).buffers.Bind(file);
  }

  int Perform(Operation operation, FileDeclaration& file, DriverFileState& common,
              DriverCall& call) override {
    auto& state = static_cast<KeelbaseFileState&>(common);
    // A ConsistencyFailure leaves Perform at this point, with the file already marked as failed,
    // so neither the commit below nor the clearing of BLOB marks takes place.
    int error = FailingTheFile(state, [&] { return Dispatch(operation, file, state, call); });
    error = CommitPolicy(state, error);
    // Depends on the operation alone: the marks are cleared also when it returned an error.
    if (ClearsBlobMarks(operation)) state.buffers.ClearBlobTouched();
    return error;
  }

 private:
  // The order of the two steps matters: operations with a case here run whether or not the table
  // is open, and the test after the switch guards the rest. BUILDkey, BUILDfile and PACK belong to
  // the first group, the dynamic index builds to the second.
  static int Dispatch(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
                      DriverCall& call) {
    switch (operation) {
      case Operation::kOPEN:
      case Operation::kSHARE: return OpenTable(file, state, call);
      case Operation::kCREATE: return CreateTable(file, state);
      case Operation::kCLOSE: {
        // Has to come before CloseTable: LeaveTransaction is given the open file, and is skipped
        // once the table is no longer open.
        LeaveOnClose(state);
        // The table is released even when its last commit or the truncation
        // fails: the declaration is closed, and may be opened again.
        const int error = CloseTable(state);
        // All mode bits go together, streaming and progress events included, so the declaration
        // does not carry them into its next OPEN.
        state.state = 0;
        return error;
      }
      case Operation::kREMOVE: return RemoveTable(file, state);
      case Operation::kCOPY: return CopyTable(file, state, call, false);
      case Operation::kRENAME: return CopyTable(file, state, call, true);
      case Operation::kNAME:
        call.text = state.is_open() ? state.full_name() : state.name;
        return 0;
      case Operation::kSEND: return Send(state, call);
      case Operation::kGET_PROPERTY: return GetProperty(file, state, call);
      case Operation::kSET_PROPERTY: return SetProperty(state, call);
      case Operation::kCLEAR: state.buffers.Clear(file, call.Number(0)); return 0;
      case Operation::kBUILDkey:
      case Operation::kBUILDfile:
      case Operation::kPACK: return RequestBuild(operation, file, state, call);
      case Operation::kBUILDevent: return RunDeferredBuild(file, state);
      default: break;
    }
    // This test is what allows DispatchOpen to use state.table() and state.file() without asking
    // again.
    if (!state.is_open()) return drivers::error::kUnsupportedFunction;
    return DispatchOpen(operation, file, state, call);
  }

  // Operations on an open table.
  static int DispatchOpen(Operation operation, FileDeclaration& file, KeelbaseFileState& state,
                          DriverCall& call) {
    switch (operation) {
      case Operation::kADD: return AddRecord(file, state, false);
      case Operation::kAPPEND: return AddRecord(file, state, true);
      case Operation::kPUT: return PutRecord(file, state);
      case Operation::kPUTfileptr: return PutRecordAt(file, state, call);
      case Operation::kDELETE: return DeleteRecord(state);
      case Operation::kGETfilekey: return GetByKey(file, state, call);
      case Operation::kGETfileptr:
      case Operation::kGETkeyptr: return GetByPointer(file, state, call);
      case Operation::kREGETfile: return RegetFile(file, state, call);
      case Operation::kREGETkey: return RegetKey(file, state, call);
      case Operation::kSETfile:
      case Operation::kSETfileptr:
      case Operation::kRESETfile:
      case Operation::kSETfilekey:
      case Operation::kSETkey:
      case Operation::kSETkeykey:
      case Operation::kSETkeyptr:
      case Operation::kSETkeykeyptr:
      case Operation::kRESETkey: return StartSequence(operation, file, state, call);
      // The flag is the direction: false reads forward, true backward. SequenceEnds below takes it
      // the same way, false for EOF and true for BOF.
      case Operation::kNEXT: return ReadInSequence(file, state, false, call);
      case Operation::kPREVIOUS: return ReadInSequence(file, state, true, call);
      case Operation::kSKIP: return SkipInSequence(state, call);
      case Operation::kEOF: return SequenceEnds(state, call, false);
      case Operation::kBOF: return SequenceEnds(state, call, true);
      case Operation::kPOSITIONfile: return PositionFile(state, call);
      case Operation::kPOSITIONkey: return PositionKey(file, state, call);
      case Operation::kPOINTERfile:
      case Operation::kPOINTERkey:
        // 0 stands for having no current record.
        call.result = static_cast<std::int32_t>(state.record.number().value_or(0));
        return 0;
      case Operation::kDUPLICATE: return Duplicate(file, state, call);
      case Operation::kDUPLICATEkey: return DuplicateKey(file, state, call);
      case Operation::kRECORDSfile:
        call.result = static_cast<std::int32_t>(state.table().RecordCount());
        return 0;
      case Operation::kRECORDSkey: return KeyRecords(file, state, call);
      case Operation::kCOUNTRECORDS:
        // A yes or no, not a count: with 10 records in the table, asking with 9 gives 1 and asking
        // with 10 gives 0.
        call.result = state.table().RecordCount() > call.Number(0);
        return 0;
      case Operation::kQUERY_KEY: {
        std::optional<std::uint8_t> key = state.sequence.key_number();
        // Shifted by one for the program, because 0 has to mean a sequence without a key: key
        // number 0 is reported as 1.
        call.result = key ? *key + 1 : 0;
        return 0;
      }
      case Operation::kHOLDfile: state.record.HoldWithoutLimit(); return 0;
      case Operation::kHOLDfilesec: state.record.HoldFor(static_cast<int>(call.Number(0))); return 0;
      case Operation::kRELEASE: ReleaseHeld(state); return 0;
      // Answered with success and no work, as are STREAM and SETPROPERTYkey below, so that
      // programs using them go on.
      case Operation::kWATCH: return 0;
      case Operation::kNOMEMO: state.record.SkipMemosAtNextRead(); return 0;
      case Operation::kSTREAM: return 0;
      case Operation::kFLUSH: return Flush(state);
      case Operation::kINVIEW: state.commits.BeginView(state.has(drivers::kStreaming)); return 0;
      // When EndView does not call for a flush, CommitPolicy still decides about the changes, as
      // after other statements.
      case Operation::kENDVIEW: return state.commits.EndView() ? Flush(state) : 0;
      case Operation::kLOCKfile: return TableLock(state, -1);
      case Operation::kLOCKfilesec: return TableLock(state, static_cast<int>(call.Number(0)));
      case Operation::kUNLOCK: state.file().UnlockNumber(state.table().number()); return 0;
      case Operation::kEMPTY: return EmptyTable(state);
      case Operation::kBUILDdyn:
      case Operation::kBUILDdynfilter: return RequestBuild(operation, file, state, call);
      case Operation::kLOGOUT: return Logout(state);
      case Operation::kCOMMIT: return Commit();
      case Operation::kROLLBACK:
        // The transaction ends for all its declarations, not just for the one that issued the
        // statement.
        RollbackTransaction();
        EndMemberStates();
        return 0;
      case Operation::kBYTES: {
        // One operation with two answers: the record length while there is a current record,
        // otherwise the size of the whole file, which FileSize writes over it.
        std::uint64_t size = state.buffers.record_length();
        if (!state.record.number()) {
          if (int error = state.file().FileSize(size)) return error;
        }
        call.result = static_cast<std::int32_t>(size);
        return 0;
      }
      case Operation::kBLOB_SIZE: return BlobSize(state, call);
      case Operation::kBLOB_YIELD: return BlobYield(state, call);
      case Operation::kBLOB_TAKE: return BlobTake(state, call);
      case Operation::kSetMemoProperty: return SetBlobProperty(state, call);
      case Operation::kGetMemoProperty: return GetBlobProperty(state, call);
      case Operation::kGETPROPERTYkey: return GetKeyProperty(file, state, call);
      case Operation::kSETPROPERTYkey: return 0;
      case Operation::kGETSTATE: return SavePosition(file, state, call);
      case Operation::kRESTORESTATE: return RestorePosition(file, state, call);
      case Operation::kFREESTATE: return FreePosition(state, call);
      default: return drivers::error::kUnsupportedFunction;
    }
  }

  // Runs `work`; a consistency failure it meets fails the open table's
  // file, wherever in the store it was found: nothing left pending is
  // committed, and every later use of the file repeats the failure.
  template <typename Work>
  static int FailingTheFile(KeelbaseFileState& state, Work&& work) {
    try {
      return work();
    } catch (const drivers::ConsistencyFailure& failure) {
      // The first failure is the one kept: a file already marked repeats its failure on later use,
      // and that repetition must not be recorded as a new one. Without an open table there is no
      // file to mark.
      if (state.is_open() && !state.file().failed()) state.file().MarkFailed(failure.number());
      throw;
    }
  }

  // After every operation on an open table: commit, unless stream mode
  // defers it while the changes are few.
  static int CommitPolicy(KeelbaseFileState& state, int error) {
    // Covers a table that was never opened and also the CLOSE that has just ended, whose last
    // commit was made by CloseTable.
    if (!state.is_open()) return error;
    PageStore& file = state.file();
    // When the commit is postponed, write access is not given up here, and the changed pages wait
    // for a later statement to commit them.
    if (state.commits.Postpones(state.has(drivers::kStreaming), state.has(drivers::kBuildRunning),
                                file.changed_pages())) {
      return error;
    }
    // A failed commit loses the pending changes, which outweighs the
    // operation's own failure: the caller must hear of it.
    int committed = file.write_access() ? file.LeaveWriteAccess() : file.EndAccess();
    return committed ? committed : error;
  }
};

}  // namespace

const drivers::DriverDescriptor& KeelbaseDescriptor() { return kDescriptor; }

const TableLayout* BoundLayout(const FileDeclaration& file) {
  // The cast gives null both for a declaration without a state and for one whose state belongs to
  // another driver, so callers may ask about any declaration.
  const auto* state = dynamic_cast<const KeelbaseFileState*>(file.state.get());
  return state ? &state->buffers.layout() : nullptr;
}

char* BoundRecord(FileDeclaration& file) {
  auto* state = dynamic_cast<KeelbaseFileState*>(file.state.get());
  return state ? state->buffers.Record(file) : nullptr;
}

bool CommitPostponed(const FileDeclaration& file) {
  const auto* state = dynamic_cast<const KeelbaseFileState*>(file.state.get());
  return state && state->commits.postponed();
}

// Stricter than the functions above: the declaration must have a state and its table must be open.
// A state of another driver makes the reference cast throw std::bad_cast instead of giving null.
std::uint32_t KeyRebuildMark(const FileDeclaration& file, std::uint8_t key_number) {
  const auto& state = dynamic_cast<const KeelbaseFileState&>(*file.state);
  return state.table().KeyStatistics(key_number).second;
}

std::int32_t KeelbaseEntry(Operation operation, FileDeclaration& file, DriverCall& call) {
  // Made on the first call and kept until the process ends.
  static KeelbaseDriver driver;
  return drivers::RunDriverCall(driver, operation, file, call);
}

}  // namespace norvane::store
