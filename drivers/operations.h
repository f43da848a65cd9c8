#pragma once
// Operation codes of the driver entry, the per-file state word, and the one
// table of rules that says what state each operation requires, forbids, sets
// and clears. CheckOperation and StateAfter apply that table.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace norvane::drivers {

enum class Operation : std::int32_t {
  kUnnamed0 = 0,
  kADD = 1,
  kBOF = 2,
  kBUILDfile = 3,
  kAPPEND = 4,
  kBUILDdyn = 5,
  kBUILDkey = 6,
  kCLOSE = 7,
  kCOMMIT = 8,
  kCOPY = 9,
  kCREATE = 10,
  kDELETE = 11,
  kDUPLICATE = 12,
  kEMPTY = 13,
  kEOF = 14,
  kGETfilekey = 15,
  kGETfileptr = 16,
  kGETkeyptr = 17,
  kHOLDfile = 18,
  kHOLDfilesec = 19,
  kLOCKfile = 20,
  kLOCKfilesec = 21,
  kLOGOUT = 22,
  kNAME = 23,
  kNEXT = 24,
  kOPEN = 25,
  kPACK = 26,
  kPOINTERfile = 27,
  kPOINTERkey = 28,
  kFLUSH = 29,
  kPUT = 30,
  kPREVIOUS = 31,
  kRECORDSfile = 32,
  kRECORDSkey = 33,
  kBUILDdynfilter = 34,
  kUnnamed35 = 35,
  kRELEASE = 36,
  kREMOVE = 37,
  kRENAME = 38,
  kUnnamed39 = 39,
  kROLLBACK = 40,
  kSETfile = 41,
  kSETfilekey = 42,
  kSETfileptr = 43,
  kSETkey = 44,
  kSETkeykey = 45,
  kSETkeyptr = 46,
  kSETkeykeyptr = 47,
  kSHARE = 48,
  kSKIP = 49,
  kUNLOCK = 50,
  kADDfilelen = 51,
  kBYTES = 52,
  kGETfileptrlen = 53,
  kPUTfileptr = 54,
  kPUTfileptrlen = 55,
  kSTREAM = 56,
  kDUPLICATEkey = 57,
  kWATCH = 58,
  kAPPENDlen = 59,
  kSEND = 60,
  kPOSITIONfile = 61,
  kPOSITIONkey = 62,
  kRESETfile = 63,
  kRESETkey = 64,
  kNOMEMO = 65,
  kREGETfile = 66,
  kREGETkey = 67,
  kNULL = 68,
  kSETNULL = 69,
  kSETNONULL = 70,
  kSET_PROPERTY = 71,
  kGET_PROPERTY = 72,
  kQUERY_KEY = 73,
  kQUERY_VIEW = 74,
  kBLOB_YIELD = 75,
  kBLOB_TAKE = 76,
  kBLOB_SIZE = 77,
  kSetMemoProperty = 78,
  kGetMemoProperty = 79,
  kBUFFER = 80,
  kSETview = 81,
  kCLEAR = 82,
  kRESETviewfile = 83,
  kBUILDevent = 84,
  kSETPROPERTYkey = 85,
  kGETPROPERTYkey = 86,
  kInternal87 = 87,
  kDO_PROPERTY = 88,
  kDOPROPERTYkey = 89,
  kDOPROPERTYblob = 90,
  kInternal91 = 91,
  kINVIEW = 92,
  kENDVIEW = 93,
  kInternal94 = 94,
  kCOUNTRECORDS = 95,
  kGETNULLS = 96,
  kSETNULLS = 97,
  kGETSTATE = 98,
  kRESTORESTATE = 99,
  kInternal100 = 100,
  kInternal101 = 101,
  kFREESTATE = 102,
  kSQLCALLBACK = 103,
  kDESTROY = 104,
};

inline constexpr int kOperationCount = 105;

// A set of operation codes that answers membership in constant time. Codes
// outside 0 to kOperationCount - 1 are never members.
class OperationSet {
 public:
  constexpr OperationSet() = default;
  constexpr OperationSet(std::initializer_list<Operation> operations) {
    for (Operation operation : operations) Add(operation);
  }
  // The set of a driver's list of supported codes.
  OperationSet(const std::vector<Operation>& operations) {
    for (Operation operation : operations) Add(operation);
  }

  constexpr void Add(Operation operation) {
    const int code = static_cast<int>(operation);
    if (code >= 0 && code < kOperationCount) words_[code / 64] |= Bit(code);
  }
  constexpr bool Contains(Operation operation) const {
    const int code = static_cast<int>(operation);
    return code >= 0 && code < kOperationCount && (words_[code / 64] & Bit(code)) != 0;
  }

 private:
  static constexpr std::uint64_t Bit(int code) { return std::uint64_t{1} << (code % 64); }

  std::uint64_t words_[(kOperationCount + 63) / 64] = {};
};

// The name of an operation ("ADD", "GETfileptr", "78" for the unnamed ones).
std::string_view OperationName(Operation operation);

// True for the operations that yield one text (NAME, SEND, POSITIONfile, ...).
bool ReturnsText(Operation operation);
// True for the operations that refresh the name, owner and option texts from
// the declaration before they run.
bool RefreshesTexts(Operation operation);

// The state word of a file.
enum StateBit : std::uint32_t {
  kOpen = 0x0001,
  kHasRecord = 0x0002,
  kInTransaction = 0x0004,
  kStreaming = 0x0008,
  kLocked = 0x0010,
  kPositioned = 0x0020,
  kWriteAccess = 0x0040,
  kExclusive = 0x0080,
  kIndexBuilt = 0x0100,   // kept on a dynamic index, not in the word
  kWatchPending = 0x0200,
  kWatched = 0x0400,
  kHoldPending = 0x0800,
  kHeld = 0x1000,
  kFilePositioned = 0x2000,
  kBuildRunning = 0x4000,
  kProgressEvents = 0x8000,
  kEverything = 0xFFFFFFFF,
};

// Activity bits ORed into the secondary word that the view engine reads.
enum ActivityBit : std::uint32_t {
  kTouched = 0x01,
  kSequentialMove = 0x04,
  kRecordRead = 0x10,
  kSequenceStartSet = 0x20,
};

struct OperationRule {
  std::uint32_t required = 0;
  std::uint32_t forbidden = 0;
  std::uint32_t set = 0;
  std::uint32_t cleared = 0;
  std::uint32_t cleared_on_error = 0;
  std::uint32_t activity = 0;
};

const OperationRule& RuleFor(Operation operation);

// What the check sees of the call beyond the state word.
struct CheckContext {
  std::uint32_t state = 0;         // the file's state word
  bool key_of_other_file = false;  // the key argument belongs to another file
  bool dynamic_index = false;      // the key argument is a dynamic index
  bool index_built = false;        // ... and it has been built
  std::string_view position;       // the position text of RESET.../REGET...
};

// The check of an operation against the state: 0 passes, -1 ends the call
// silently, any other value is the error to post.
int CheckOperation(Operation operation, const CheckContext& context);

// The state word after the operation ended with `error` (0 = success).
std::uint32_t StateAfter(Operation operation, std::uint32_t state, int error);

}  // namespace norvane::drivers
