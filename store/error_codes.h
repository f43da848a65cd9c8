#pragma once
// The drivers' error numbers the store returns.

#include "platform/os_error.h"

namespace norvane::store::error_code {

inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kInvalidFilename = 45;

// An operating-system error as the drivers report it: 300 + its number.
inline int System(int os_error) { return os_error == 0 ? 0 : 300 + os_error; }

// An error of opening the file: those with a drivers' number of their own keep it.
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

}  // namespace norvane::store::error_code
