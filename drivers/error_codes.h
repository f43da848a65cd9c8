#pragma once
// The drivers' error codes (ERRORCODE), the one list every driver, the store
// and the class library use; text/messages.cpp holds their texts. An
// operating-system error is reported as 300 plus its number.

#include "platform/os_error.h"

namespace norvane::drivers::error {

inline constexpr int kFileNotFound = 2;             // also: the table does not exist
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kFileAlreadyLocked = 32;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kInvalidKeyFile = 38;
inline constexpr int kDuplicateKey = 40;            // "Creates Duplicate Key"
inline constexpr int kRecordHeld = 43;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kKeysMustBeRebuilt = 46;
inline constexpr int kInvalidDeclaration = 47;
inline constexpr int kFileAlreadyOpen = 52;
inline constexpr int kNoCreateAttribute = 54;
inline constexpr int kLogoutAlreadyActive = 56;
inline constexpr int kExclusiveAccessRequired = 63;
inline constexpr int kInvalidDescriptor = 75;       // "Invalid Field Type Descriptor"
inline constexpr int kInvalidIndexString = 76;
inline constexpr int kUnsupportedType = 79;
inline constexpr int kUnsupportedFunction = 80;
inline constexpr int kChangedByAnotherStation = 89;
inline constexpr int kFileSystemError = 90;         // the driver's own code and text go with it
inline constexpr int kBuildInProgress = 92;
inline constexpr int kBuildCancelled = 93;

// The code of operating-system error `os_error` (0 stays 0).
inline int System(int os_error) { return os_error == 0 ? 0 : 300 + os_error; }

// The code of an error opening or naming a file: sharing violations are
// access denied; file and path not found, too many open files and access
// denied keep their numbers, which are also theirs as driver errors.
inline int Open(int os_error) {
  switch (os_error) {
    case platform::kOsFileNotFound:
    case platform::kOsPathNotFound:
    case platform::kOsTooManyOpenFiles:
    case platform::kOsAccessDenied:
      return os_error;
    case platform::kOsSharingViolation:
      return kAccessDenied;
    default:
      return System(os_error);
  }
}

}  // namespace norvane::drivers::error
