#pragma once
// Operating-system errors in the numbering the application reports (300 plus
// this number): 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 32 sharing violation, 33 lock violation, 39 disk full,
// 80 file exists, ... One table maps errno values to these numbers and gives
// the text of each.

#include <string_view>

namespace norvane::platform {

enum OsError : int {
  kOsOk = 0,
  kOsInvalidFunction = 1,
  kOsFileNotFound = 2,
  kOsPathNotFound = 3,
  kOsTooManyOpenFiles = 4,
  kOsAccessDenied = 5,
  kOsInvalidHandle = 6,
  kOsInsufficientMemory = 8,
  kOsInvalidAccess = 12,
  kOsInvalidData = 13,
  kOsNotSameDevice = 17,
  kOsWriteProtect = 19,
  kOsDeviceNotReady = 21,
  kOsSeekInaccessible = 25,
  kOsWriteFault = 29,
  kOsReadFault = 30,
  kOsGeneralFailure = 31,
  kOsSharingViolation = 32,
  kOsLockViolation = 33,
  kOsSharingBufferExceeded = 36,
  kOsHandleEof = 38,
  kOsDiskFull = 39,
  kOsNotSupported = 50,
  kOsDeviceMissing = 55,
  kOsFileExists = 80,
  kOsInvalidParameter = 87,
  kOsUnknown = 91,
};

// The number for an errno value (unknown values give kOsUnknown).
int OsErrorFromErrno(int errno_value);
// The text of 300 + `os_error` ("File Not Found" for 2); "Unknown Error" when unlisted.
std::string_view OsErrorText(int os_error);

// The error of the last failed platform call on this thread (every file
// function that returns a nonzero number also records it here).
int LastOsError();
void SetLastOsError(int os_error);

}  // namespace norvane::platform
