/*
 * Checks the texts for operating system error numbers, the translation of errno values into those
 * numbers, and the last error kept for a thread. The first three tests run tables through pure
 * lookups and stream the input value, so a failure names its row. The last test needs a second
 * thread, because it shows that a value set in one thread stays out of the other.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace norvane::platform {
namespace {

struct TextCase {
  int code;
  const char* text;
};

TEST(OsErrorTest, TextsOfTheListedNumbers) {
  // The blank at the end of the text for 50 is part of the expected value. 91 is listed although
  // its text is the same as that of the gaps.
  const TextCase cases[] = {
      {1, "Invalid Function"},      {2, "File Not Found"},
      {3, "Path Not Found"},        {4, "Too Many Open Files"},
      {5, "Access Denied"},         {16, "Invalid Operation For Current Directory"},
      {29, "Write Fault"},          {31, "General Failure"},
      {32, "Sharing Violation"},    {33, "Lock Violation"},
      {39, "Handle Disk Full"},     {50, "Not Supported "},
      {57, "Adapter/Hardware Failure"}, {72, "Network Redirection Paused"},
      {80, "File Already Exists"},  {87, "Invalid Parameter"},
      {90, "System Component Not Loaded"}, {91, "Unknown Error"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(OsErrorText(c.code), c.text) << c.code;
}

TEST(OsErrorTest, GapsAndOutOfRangeNumbersAreUnknown) {
  for (int code : {0, 14, 40, 49, 73, 79, 89, 92, 300, -1}) {
    EXPECT_EQ(OsErrorText(code), "Unknown Error") << code;
  }
}

TEST(OsErrorTest, ErrnoValues) {
  const std::pair<int, int> cases[] = {
      {0, kOsOk},
      {ENOENT, kOsFileNotFound},
      {ENOTDIR, kOsPathNotFound},
      {EMFILE, kOsTooManyOpenFiles},
      {EACCES, kOsAccessDenied},
      {EPERM, kOsAccessDenied},
      {EBADF, kOsInvalidHandle},
      {ENOMEM, kOsInsufficientMemory},
      {EROFS, kOsWriteProtect},
      {EIO, kOsGeneralFailure},
      {EAGAIN, kOsLockViolation},
      {ENOSPC, kOsDiskFull},
      {EDQUOT, kOsDiskFull},
      {EEXIST, kOsFileExists},
      {EINVAL, kOsInvalidParameter},
      {EXDEV, kOsNotSameDevice},
      {EHOSTUNREACH, kOsUnknown},
  };
  for (const auto& [errno_value, expected] : cases) {
    EXPECT_EQ(OsErrorFromErrno(errno_value), expected) << errno_value;
  }
}

TEST(OsErrorTest, LastErrorBelongsToTheThread) {
  SetLastOsError(kOsAccessDenied);
  // Starts at -1 so that a thread that never stored its reading is not taken for one that read
  // kOsOk.
  int seen_by_other = -1;
  std::thread other([&] {
    seen_by_other = LastOsError();
    SetLastOsError(kOsDiskFull);
  });
  // Joining first makes the read of seen_by_other free of a race and puts the thread's kOsDiskFull
  // before the last check.
  other.join();
  EXPECT_EQ(seen_by_other, kOsOk);
  EXPECT_EQ(LastOsError(), kOsAccessDenied);
}

}  // namespace
}  // namespace norvane::platform
