#include "platform/share_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace norvane::platform::share_modes {
namespace {

using posix_io::LockType;

// One byte each: the guard, then one registration byte per capability.
constexpr std::uint64_t kGuard = kReservedBase;
constexpr std::uint64_t kReads = kReservedBase + 1;
constexpr std::uint64_t kWrites = kReservedBase + 2;
constexpr std::uint64_t kDeniesRead = kReservedBase + 3;
constexpr std::uint64_t kDeniesWrite = kReservedBase + 4;

// Takes the guard, waiting for whoever is checking right now. A descriptor
// that cannot take exclusive locks (a file we may only read) goes without
// it: registering before checking still lets no two conflicting opens both
// succeed, at worst both fail.
bool TakeGuard(int fd) { return posix_io::SetLock(fd, LockType::kExclusive, kGuard, 1, true) == 0; }

void ReleaseGuard(int fd) { posix_io::SetLock(fd, LockType::kUnlock, kGuard, 1); }

// True when `path` no longer names the file open on `fd`: it was deleted or
// renamed between opening and taking the guard.
bool Moved(int fd, const std::string& path) {
  struct stat open_file {}, named {};
  if (fstat(fd, &open_file) != 0 || stat(path.c_str(), &named) != 0) return true;
  return open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino;
}

bool Others(int fd, std::uint64_t byte) { return posix_io::LockedByOthers(fd, byte, 1); }

int RegisterUnderGuard(int fd, const std::string& path, const Request& request) {
  if (Moved(fd, path)) return kStaleFile;
  const std::pair<bool, std::uint64_t> marks[] = {{request.read, kReads},
                                                  {request.write, kWrites},
                                                  {request.deny_read, kDeniesRead},
                                                  {request.deny_write, kDeniesWrite}};
  for (const auto& [wanted, byte] : marks) {
    if (!wanted) continue;
    int error = posix_io::SetLock(fd, LockType::kShared, byte, 1);
    if (error != 0) return OsErrorFromErrno(error);
  }
  bool conflict = (request.read && Others(fd, kDeniesRead)) ||
                  (request.write && Others(fd, kDeniesWrite)) ||
                  (request.deny_read && Others(fd, kReads)) ||
                  (request.deny_write && Others(fd, kWrites));
  return conflict ? kOsSharingViolation : kOsOk;
}

}  // namespace

Request FromMode(unsigned mode) {
  Request request;
  unsigned access = mode & kAccessMask;
  request.read = access != kAccessWrite;
  request.write = access != kAccessRead;
  unsigned sharing = mode & kShareMask;
  request.deny_read = sharing == kShareDenyAll || sharing == kShareDenyRead;
  request.deny_write = request.deny_read || sharing == kShareDenyWrite;
  return request;
}

int Register(int fd, const std::string& path, const Request& request) {
  bool guarded = TakeGuard(fd);
  int result = RegisterUnderGuard(fd, path, request);
  if (guarded) ReleaseGuard(fd);
  return result;
}

UnusedFile::UnusedFile(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    result_ = posix_io::MissingOrOtherError(path, errno);
    return;
  }
  TakeGuard(fd_);
  bool in_use = Others(fd_, kReads) || Others(fd_, kWrites);
  result_ = in_use ? kOsSharingViolation : kOsOk;
}

UnusedFile::~UnusedFile() {
  if (fd_ >= 0) close(fd_);  // drops the guard
}

}  // namespace norvane::platform::share_modes
