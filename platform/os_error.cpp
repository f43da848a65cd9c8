/*
 * Translates errno values into the application's error numbers, gives the text for such a number,
 * and holds the last error of each thread. Both translations search a constant table and have a
 * fixed answer for anything not listed. They are independent of the stored error: translating an
 * errno does not record it, so a caller that wants LastOsError to report the failure must also
 * call SetLastOsError.
 */
#include "platform/os_error.h"

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace norvane::platform {
namespace {

// Several errno values may share one number, so the mapping cannot be reversed: EACCES, EPERM,
// EISDIR and ENOTEMPTY all become kOsAccessDenied.
struct ErrnoMapping {
  int errno_value;
  int os_error;
};

// errno values of POSIX calls, in the application's numbering.
constexpr ErrnoMapping kErrnoMappings[] = {
    {0, kOsOk},
    {ENOENT, kOsFileNotFound},
    {ENOTDIR, kOsPathNotFound},
    {ENAMETOOLONG, kOsPathNotFound},
    {ELOOP, kOsPathNotFound},
    {EMFILE, kOsTooManyOpenFiles},
    {ENFILE, kOsTooManyOpenFiles},
    {EACCES, kOsAccessDenied},
    {EPERM, kOsAccessDenied},
    {EISDIR, kOsAccessDenied},
    {ENOTEMPTY, kOsAccessDenied},
    {EBADF, kOsInvalidHandle},
    {ENOMEM, kOsInsufficientMemory},
    {EXDEV, kOsNotSameDevice},
    {EROFS, kOsWriteProtect},
    {ENODEV, kOsDeviceMissing},
    {ENXIO, kOsDeviceNotReady},
    {EIO, kOsGeneralFailure},
    {ETXTBSY, kOsSharingViolation},
    {EBUSY, kOsSharingViolation},
    {EAGAIN, kOsLockViolation},
    {EDEADLK, kOsLockViolation},
    {ENOLCK, kOsSharingBufferExceeded},  // no lock records left
    {ENOSPC, kOsDiskFull},
    {EDQUOT, kOsDiskFull},
    {EFBIG, kOsDiskFull},
    {ENOSYS, kOsNotSupported},
    {EOPNOTSUPP, kOsNotSupported},
    {EEXIST, kOsFileExists},
    {EINVAL, kOsInvalidParameter},
    {EOVERFLOW, kOsInvalidParameter},
    {ESPIPE, kOsSeekInaccessible},
};

// The numbers have gaps, such as 14 and 40 to 49, so an entry is found by its number and not by
// its position. The views point at string literals and stay valid for the whole run.
struct ErrorText {
  int os_error;
  std::string_view text;
};

// Texts of 301 to 391, by the number below 300 + n.
constexpr ErrorText kErrorTexts[] = {
    {1, "Invalid Function"},
    {2, "File Not Found"},
    {3, "Path Not Found"},
    {4, "Too Many Open Files"},
    {5, "Access Denied"},
    {6, "Invalid Handle"},
    {7, "Memory Corrupted"},
    {8, "Insufficient Memory"},
    {9, "Invalid Memory Block"},
    {10, "Invalid Environment"},
    {11, "Invalid Format"},
    {12, "Invalid Access"},
    {13, "Invalid Data"},
    {15, "Invalid Drive"},
    {16, "Invalid Operation For Current Directory"},
    {17, "Not Same Device"},
    {18, "No More Files"},
    {19, "Write Protect"},
    {20, "Invalid Unit"},
    {21, "Device Not Ready"},
    {22, "Invalid Command"},
    {23, "Media Checksum Failed"},
    {24, "Invalid Length"},
    {25, "Seek Location Inaccessible"},
    {26, "Not DOS Disk"},
    {27, "Sector Not Found"},
    {28, "Out Of Paper"},
    {29, "Write Fault"},
    {30, "Read Fault"},
    {31, "General Failure"},
    {32, "Sharing Violation"},
    {33, "Lock Violation"},
    {34, "Wrong Disk"},
    {35, "FCB Unavailable"},
    {36, "Sharing Buffer Exceeded"},
    {37, "Code Page Mismatched"},
    {38, "Handle EOF"},
    {39, "Handle Disk Full"},
    {50, "Not Supported "},
    {51, "REM Not List"},
    {52, "Duplicate Name Encountered"},
    {53, "Invalid Network Path"},
    {54, "Network Busy"},
    {55, "Device Does Not Exist"},
    {56, "Too Many Commands"},
    {57, "Adapter/Hardware Failure"},
    {58, "Invalid Network Response"},
    {59, "Unexpected Network Error"},
    {60, "Invalid REM Adapter"},
    {61, "Print Queue Full"},
    {62, "No Spool Space"},
    {63, "Print Cancelled"},
    {64, "Network Name Deleted"},
    {65, "Network Access Denied"},
    {66, "Invalid Device Type"},
    {67, "Invalid Network Name"},
    {68, "Too Many Names"},
    {69, "Too Many Sessions"},
    {70, "Sharing Paused"},
    {71, "Request Not Accepted"},
    {72, "Network Redirection Paused"},
    {80, "File Already Exists"},
    {81, "Duplicate FCB"},
    {82, "Cannot Make"},
    {83, "Fail Critical Error"},
    {84, "Out Of Structures"},
    {85, "Already Assigned"},
    {86, "Invalid Password"},
    {87, "Invalid Parameter"},
    {88, "Network Write Fault"},
    {90, "System Component Not Loaded"},
    {91, "Unknown Error"},
};

// One per thread, so a failure in one thread does not overwrite what another is about to read. A
// new thread starts with kOsOk.
thread_local int last_os_error = kOsOk;

}  // namespace

// Works on the value passed in and does not read errno, so the caller must take errno before
// another call can change it.
int OsErrorFromErrno(int errno_value) {
  for (const ErrnoMapping& mapping : kErrnoMappings) {
    // The first match wins; a second row for the same errno value would have no effect.
    if (mapping.errno_value == errno_value) return mapping.os_error;
  }
  return kOsUnknown;
}

std::string_view OsErrorText(int os_error) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.os_error == os_error) return entry.text;
  }
  // Also the answer for 0 and for numbers in the gaps, so the text alone does not tell these from
  // 91.
  return "Unknown Error";
}

int LastOsError() { return last_os_error; }

// Stores the value unchecked, kOsOk included; it stays until the same thread stores another.
void SetLastOsError(int os_error) { last_os_error = os_error; }

}  // namespace norvane::platform
