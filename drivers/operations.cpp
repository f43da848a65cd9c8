/*
 * Decides whether a file operation may run in the file's current state, and works out the state
 * word that follows it. Both steps read one rule per operation code, spread at compile time from
 * the rows below into a table indexed by code. CheckOperation comes before the operation and turns
 * a missing or forbidden bit into an error, a silent end or a pass; StateAfter takes the
 * operation's result and returns the new word. Nothing here stores state: the caller passes the
 * word in and has to keep the returned one for the next check to be right.
 */
#include "drivers/operations.h"

#include <array>

#include "drivers/error_codes.h"
#include "platform/text_rules.h"

namespace norvane::drivers {
namespace {

using Op = Operation;

constexpr std::uint32_t kNone = 0;

// One row can serve several codes: BOF and EOF share a rule, so a change to that row changes both.
struct RuleRow {
  OperationSet operations;
  OperationRule rule;
};

// The operation rules: required, forbidden, set on success, cleared on
// success, cleared on error, activity. Codes not listed have no rule.
constexpr RuleRow kRuleRows[] = {
    {{Op::kADD}, {kOpen | kWriteAccess, kNone, kHasRecord, kWatched | kHeld, kNone, 0x11}},
    {{Op::kADDfilelen}, {kOpen, kNone, kNone, kWatched | kHeld, kNone, 0x11}},
    {{Op::kAPPEND}, {kOpen | kWriteAccess, kNone, kNone, kNone, kNone, 0x11}},
    {{Op::kAPPENDlen}, {kOpen | kWriteAccess, kNone, kNone, kWatched | kHeld, kNone, 0x01}},
    {{Op::kBOF, Op::kEOF}, {kOpen | kPositioned, kNone, kNone, kNone, kNone, 0}},
    {{Op::kBUILDfile, Op::kBUILDevent},
     {kWriteAccess | kExclusive, kInTransaction, kNone, kNone,
      kHasRecord | kPositioned | kFilePositioned, 0x01}},
    {{Op::kBUILDkey}, {kWriteAccess | kExclusive, kInTransaction, kNone, kNone, kNone, 0x01}},
    {{Op::kPACK},
     {kWriteAccess | kExclusive, kInTransaction, kNone, kHasRecord | kPositioned,
      kHasRecord | kPositioned | kFilePositioned, 0x01}},
    {{Op::kBUILDdyn, Op::kBUILDdynfilter}, {kOpen, kInTransaction, kIndexBuilt, kNone, kNone, 0x01}},
    {{Op::kCLOSE}, {kOpen, kInTransaction, kNone, kEverything, kNone, 0x01}},
    {{Op::kCOMMIT, Op::kROLLBACK}, {kOpen | kInTransaction, kNone, kNone, kInTransaction, kNone, 0x01}},
    {{Op::kCOPY, Op::kCREATE, Op::kREMOVE, Op::kRENAME, Op::kInternal94},
     {kNone, kOpen, kNone, kNone, kNone, 0x01}},
    {{Op::kOPEN, Op::kSHARE}, {kNone, kOpen, kOpen, kNone, kNone, 0x01}},
    {{Op::kDELETE}, {kOpen | kHasRecord | kWriteAccess, kNone, kNone, kHasRecord, kNone, 0x01}},
    {{Op::kDUPLICATE}, {kOpen | kWriteAccess, kNone, kNone, kNone, kNone, 0x01}},
    {{Op::kDUPLICATEkey}, {kOpen | kIndexBuilt, kNone, kNone, kNone, kNone, 0x01}},
    {{Op::kEMPTY}, {kOpen | kWriteAccess | kExclusive, kInTransaction, kNone, kNone, kNone, 0x01}},
    {{Op::kGETfilekey, Op::kGETkeyptr},
     {kOpen | kIndexBuilt, kNone, kHasRecord, kWatchPending | kHoldPending, kHasRecord, 0x11}},
    {{Op::kGETfileptr, Op::kGETfileptrlen},
     {kOpen, kNone, kHasRecord, kWatchPending | kHoldPending, kHasRecord, 0x11}},
    {{Op::kREGETfile}, {kOpen, kNone, kHasRecord, kWatchPending | kHoldPending, kNone, 0x11}},
    {{Op::kREGETkey}, {kOpen | kIndexBuilt, kNone, kHasRecord, kWatchPending | kHoldPending, kNone, 0x11}},
    {{Op::kNEXT, Op::kPREVIOUS},
     {kOpen | kPositioned, kNone, kHasRecord, kWatchPending | kHoldPending,
      kHasRecord | kPositioned | kFilePositioned, 0x15}},
    {{Op::kSKIP},
     {kOpen | kPositioned, kNone, kNone, kHasRecord, kHasRecord | kPositioned | kFilePositioned, 0x15}},
    {{Op::kHOLDfile, Op::kHOLDfilesec}, {kOpen, kNone, kHoldPending, kNone, kNone, 0x01}},
    {{Op::kRELEASE}, {kOpen, kNone, kNone, kHeld, kNone, 0x01}},
    {{Op::kWATCH}, {kOpen, kNone, kWatchPending, kNone, kNone, 0x01}},
    {{Op::kLOCKfile, Op::kLOCKfilesec}, {kOpen, kLocked, kLocked | kExclusive, kNone, kNone, 0x01}},
    {{Op::kUNLOCK}, {kOpen | kLocked, kInTransaction, kNone, kLocked, kNone, 0x01}},
    {{Op::kLOGOUT}, {kOpen, kInTransaction, kInTransaction, kNone, kNone, 0x01}},
    {{Op::kSTREAM}, {kOpen, kStreaming, kStreaming, kNone, kNone, 0x01}},
    {{Op::kFLUSH}, {kOpen, kNone, kNone, kStreaming, kNone, 0x01}},
    {{Op::kPUT}, {kOpen | kHasRecord | kWriteAccess, kNone, kNone, kWatched | kHeld, kNone, 0x11}},
    {{Op::kPUTfileptr, Op::kPUTfileptrlen},
     {kOpen | kWriteAccess, kNone, kNone, kWatched | kHeld, kHasRecord, 0x11}},
    {{Op::kPOINTERfile, Op::kBLOB_SIZE}, {kOpen | kHasRecord, kNone, kNone, kNone, kNone, 0}},
    {{Op::kPOINTERkey}, {kOpen | kHasRecord | kIndexBuilt, kNone, kNone, kNone, kNone, 0}},
    {{Op::kPOSITIONfile, Op::kGETNULLS}, {kOpen | kHasRecord, kNone, kNone, kNone, kNone, 0x01}},
    {{Op::kPOSITIONkey}, {kOpen | kHasRecord | kIndexBuilt, kNone, kNone, kNone, kNone, 0x01}},
    {{Op::kRECORDSfile, Op::kNOMEMO, Op::kCOUNTRECORDS}, {kOpen, kNone, kNone, kNone, kNone, 0}},
    {{Op::kRECORDSkey, Op::kQUERY_KEY}, {kOpen | kIndexBuilt, kNone, kNone, kNone, kNone, 0}},
    {{Op::kSETfile, Op::kSETfileptr, Op::kRESETfile},
     {kOpen, kNone, kPositioned | kFilePositioned, kNone, kPositioned | kFilePositioned, 0x25}},
    {{Op::kRESETviewfile},
     {kOpen, kNone, kPositioned | kFilePositioned, kNone, kPositioned | kFilePositioned, 0x05}},
    {{Op::kSETfilekey, Op::kSETkey, Op::kSETkeykey, Op::kSETkeyptr, Op::kSETkeykeyptr, Op::kRESETkey},
     {kOpen | kIndexBuilt, kNone, kPositioned | kFilePositioned, kNone, kPositioned | kFilePositioned, 0x25}},
    {{Op::kSETview}, {kOpen, kNone, kPositioned, kNone, kPositioned, 0x05}},
    {{Op::kBYTES, Op::kBLOB_YIELD, Op::kBLOB_TAKE, Op::kSetMemoProperty, Op::kGetMemoProperty,
      Op::kNULL, Op::kSETNULL, Op::kSETNONULL, Op::kBUFFER, Op::kSETNULLS, Op::kINVIEW, Op::kENDVIEW},
     {kOpen, kNone, kNone, kNone, kNone, 0x01}},
    {{Op::kSEND, Op::kSET_PROPERTY, Op::kSETPROPERTYkey, Op::kDO_PROPERTY, Op::kDOPROPERTYkey,
      Op::kDOPROPERTYblob},
     {kNone, kNone, kNone, kNone, kNone, 0x01}},
};

using RuleTable = std::array<OperationRule, kOperationCount>;

// Copies each row's rule to the slots of the codes in its set, so that a lookup is a single index.
// A code named in two rows would silently take the later rule.
constexpr RuleTable BuildRuleTable() {
  // Codes without a row keep six zero masks and so require and forbid nothing.
  RuleTable table{};
  for (const RuleRow& row : kRuleRows)
    for (int code = 0; code < kOperationCount; ++code)
      if (row.operations.Contains(static_cast<Op>(code))) table[code] = row.rule;
  return table;
}

// Computed at compile time, so RuleFor can be called even from static initializers of other
// translation units.
constexpr RuleTable kRuleTable = BuildRuleTable();

constexpr OperationSet kReturnsText{Op::kNAME,         Op::kSEND,           Op::kPOSITIONfile,
                                    Op::kPOSITIONkey,  Op::kGET_PROPERTY,   Op::kGETPROPERTYkey,
                                    Op::kGetMemoProperty, Op::kGETNULLS,    Op::kBLOB_YIELD};
constexpr OperationSet kRefreshesTexts{Op::kBUILDfile, Op::kCOPY,   Op::kCREATE, Op::kEMPTY,
                                       Op::kNAME,      Op::kOPEN,   Op::kPACK,   Op::kREMOVE,
                                       Op::kRENAME,    Op::kSHARE,  Op::kBYTES,  Op::kSEND,
                                       Op::kGET_PROPERTY};
// The operations that still run while a deferred build runs.
constexpr OperationSet kAllowedDuringBuild{Op::kCLOSE, Op::kNAME, Op::kGET_PROPERTY,
                                           Op::kBUILDevent, Op::kGETPROPERTYkey};
// The operations whose position text must not be blank.
constexpr OperationSet kTakesPosition{Op::kRESETfile, Op::kRESETkey, Op::kREGETfile,
                                      Op::kREGETkey};

// Indexed by operation code, so the order must match the enum: entry 34 is BUILDdynfilter, entry
// 104 DESTROY. A dropped entry would shift the names after it and leave a null pointer in the last
// slot, from which no string_view may be built.
const char* const kNames[kOperationCount] = {
    "0",            "ADD",           "BOF",           "BUILDfile",     "APPEND",
    "BUILDdyn",     "BUILDkey",      "CLOSE",         "COMMIT",        "COPY",
    "CREATE",       "DELETE",        "DUPLICATE",     "EMPTY",         "EOF",
    "GETfilekey",   "GETfileptr",    "GETkeyptr",     "HOLDfile",      "HOLDfilesec",
    "LOCKfile",     "LOCKfilesec",   "LOGOUT",        "NAME",          "NEXT",
    "OPEN",         "PACK",          "POINTERfile",   "POINTERkey",    "FLUSH",
    "PUT",          "PREVIOUS",      "RECORDSfile",   "RECORDSkey",    "BUILDdynfilter",
    "35",           "RELEASE",       "REMOVE",        "RENAME",        "39",
    "ROLLBACK",     "SETfile",       "SETfilekey",    "SETfileptr",    "SETkey",
    "SETkeykey",    "SETkeyptr",     "SETkeykeyptr",  "SHARE",         "SKIP",
    "UNLOCK",       "ADDfilelen",    "BYTES",         "GETfileptrlen", "PUTfileptr",
    "PUTfileptrlen", "STREAM",       "DUPLICATEkey",  "WATCH",         "APPENDlen",
    "SEND",         "POSITIONfile",  "POSITIONkey",   "RESETfile",     "RESETkey",
    "NOMEMO",       "REGETfile",     "REGETkey",      "NULL",          "SETNULL",
    "SETNONULL",    "SET_PROPERTY",  "GET_PROPERTY",  "QUERY_KEY",     "QUERY_VIEW",
    "BLOB_YIELD",   "BLOB_TAKE",     "BLOB_SIZE",     "78",            "79",
    "BUFFER",       "SETview",       "CLEAR",         "RESETviewfile", "BUILDevent",
    "SETPROPERTYkey", "GETPROPERTYkey", "Internal87", "DO_PROPERTY",   "DOPROPERTYkey",
    "DOPROPERTYblob", "Internal91",  "INVIEW",        "ENDVIEW",       "Internal94",
    "COUNTRECORDS", "GETNULLS",      "SETNULLS",      "GETSTATE",      "RESTORESTATE",
    "Internal100",  "Internal101",   "FREESTATE",     "SQLCALLBACK",   "DESTROY",
};

// The outcome of a call whose state lacks a bit the operation requires:
// an error, 0 to let the call go ahead, -1 to end it silently.
int MissingOutcome(std::uint32_t missing, std::uint32_t state) {
  // Tested first because a closed file usually lacks the other bits too, and the closed file is
  // the cause to report.
  if (missing & kOpen) return error::kFileNotOpen;
  if (missing & kIndexBuilt) return error::kKeysMustBeRebuilt;
  // Reached on a closed file by rules that need write and exclusive access but not kOpen:
  // BUILDfile, BUILDevent, BUILDkey and PACK. They may run on a closed file; the access bits
  // matter to them once it is open.
  if (!(state & kOpen)) return 0;
  // The order from here on picks the error when several bits are missing: a DELETE with no record
  // on a file without write access reports the record, not the access.
  if (missing & (kHasRecord | kPositioned)) return error::kRecordNotAvailable;
  if (missing & kExclusive) return error::kExclusiveAccessRequired;
  if (missing & kWriteAccess) return error::kAccessDenied;
  // What remains is kInTransaction or kLocked: COMMIT or ROLLBACK outside a transaction and UNLOCK
  // of an unlocked file have nothing to do.
  return -1;
}

// The outcome of a call whose state holds a bit the operation forbids: an
// error, or -1 to end the call silently.
int ConflictOutcome(std::uint32_t conflict) {
  if (conflict & kOpen) return error::kFileAlreadyOpen;
  // Covers more than a second LOGOUT: CLOSE, UNLOCK, EMPTY and the builds inside a transaction get
  // this error too.
  if (conflict & kInTransaction) return error::kLogoutAlreadyActive;
  // Left are LOCKfile on a locked file and STREAM on a streaming one, which already have the state
  // they ask for.
  return -1;
}

// Moves a pending bit into its effective bit when the rule consumes it.
std::uint32_t ConsumePending(std::uint32_t state, std::uint32_t cleared, std::uint32_t pending,
                             std::uint32_t effective) {
  // A rule that does not clear the pending bit leaves the effective bit as it was.
  if (!(cleared & pending)) return state;
  // Without a pending request the effective bit is dropped, so a watch or hold on the previous
  // record does not carry over to the one just read.
  return (state & pending) ? (state | effective) : (state & ~effective);
}

}  // namespace

// Accepts any integer cast to Operation. Codes outside the table get an empty rule with static
// storage, so the returned reference stays valid after the call.
const OperationRule& RuleFor(Operation operation) {
  static constexpr OperationRule none{};
  const int code = static_cast<int>(operation);
  return code >= 0 && code < kOperationCount ? kRuleTable[code] : none;
}

std::string_view OperationName(Operation operation) {
  const int code = static_cast<int>(operation);
  return code >= 0 && code < kOperationCount ? kNames[code] : "?";
}

bool ReturnsText(Operation operation) { return kReturnsText.Contains(operation); }

bool RefreshesTexts(Operation operation) { return kRefreshesTexts.Contains(operation); }

// The order of the tests decides which error wins when several apply: foreign key, missing state,
// running build, forbidden state, blank position.
int CheckOperation(Operation operation, const CheckContext& context) {
  if (context.key_of_other_file) return error::kInvalidKeyFile;
  const OperationRule& rule = RuleFor(operation);
  // The state word does not carry kIndexBuilt, so it is masked out here. GETfilekey on state
  // 0x0001 requires 0x0101, which leaves 0x0100 before the mask and 0 after it.
  std::uint32_t missing = rule.required & ~context.state & ~kIndexBuilt;
  // Looked at once the state bits are complete, so a closed file reports that it is not open
  // rather than that its keys need a build. Keys that are not dynamic skip this test.
  if (!missing && context.dynamic_index && (rule.required & kIndexBuilt) && !context.index_built)
    missing = kIndexBuilt;
  // A 0 from MissingOutcome also ends the check, so the tests below do not run for a BUILDfile on
  // a closed file.
  if (missing) return MissingOutcome(missing, context.state);
  if ((context.state & kBuildRunning) && !kAllowedDuringBuild.Contains(operation)) return error::kBuildInProgress;
  if (std::uint32_t conflict = rule.forbidden & context.state) return ConflictOutcome(conflict);
  if (kTakesPosition.Contains(operation) && platform::IsBlank(context.position)) return error::kRecordNotFound;
  return 0;
}

// Applies the rule's set and cleared masks on success and cleared_on_error on failure; a failed
// operation sets no bit.
std::uint32_t StateAfter(Operation operation, std::uint32_t state, int error) {
  const OperationRule& rule = RuleFor(operation);
  if (error != 0) {
    std::uint32_t cleared = rule.cleared_on_error;
    // A held record is no end of the sequence: NEXT keeps kPositioned and passes the check when
    // called again, while other errors make the next NEXT fail with kRecordNotAvailable. The
    // parameter does not hide the namespace here, since lookup before :: ignores variables.
    if (error == error::kRecordHeld) cleared &= ~kPositioned;
    // A failure drops a watch, pending or effective, but leaves kHoldPending for the next read. A
    // failed GETfileptr turns 0x0A03 into 0x0801.
    return state & ~(cleared | kWatchPending | kWatched);
  }
  // Must run before the cleared mask is applied below, which removes the pending bits. After
  // WATCH, a successful GETfileptr takes 0x0201 to 0x0601 here and to 0x0403 at the end: open,
  // record present, watched.
  state = ConsumePending(state, rule.cleared, kWatchPending, kWatched);
  state = ConsumePending(state, rule.cleared, kHoldPending, kHeld);
  if (rule.cleared & kOpen) state = 0;
  // Clearing comes last, so a bit in both masks ends up cleared. kIndexBuilt is kept out of the
  // word even though BUILDdyn sets it, because it belongs to the dynamic index.
  return (state | (rule.set & ~kIndexBuilt)) & ~rule.cleared;
}

}  // namespace norvane::drivers
