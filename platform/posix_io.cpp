/*
 * Moves whole buffers at explicit offsets, so the descriptor's shared file position is neither
 * used nor changed. Failures pass through OsErrorFromErrno, except that SetLock hands back a raw
 * errno value and LockedByOthers a plain bool. Transfers, resizes, syncs and lock requests start
 * again after EINTR. Nothing is remembered between calls, and the caller owns its descriptors;
 * only SyncDirectoryOf opens and closes one of its own.
 */
#include "platform/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "platform/os_error.h"

namespace norvane::platform::posix_io {

int ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < length) {
    ssize_t n = pread(fd, bytes + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsErrorFromErrno(errno);
    // End of file is not an error: asking for 100 bytes at offset 50 of a 120-byte file returns
    // kOsOk with `got` = 70, so callers must compare `got` with `length`.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kOsOk;
}

int WriteAt(int fd, std::uint64_t offset, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = pwrite(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsErrorFromErrno(errno);
    // No progress with bytes still to go would loop forever, so it ends the transfer as a full
    // disk.
    if (n == 0) return kOsDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kOsOk;
}

int WriteGatheredAt(int fd, std::uint64_t offset, std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  std::size_t next = 0;  // the first piece not yet handed to the system
  std::size_t skip = 0;  // bytes of it written already
  while (next < pieces.size()) {
    vectors.clear();
    std::size_t length = 0;
    // The list is rebuilt each round from the first unfinished piece and stops at IOV_MAX entries,
    // the most one pwritev call takes.
    for (std::size_t i = next; i < pieces.size() && vectors.size() < IOV_MAX; ++i) {
      const std::size_t from = i == next ? skip : 0;
      vectors.push_back({const_cast<char*>(pieces[i].data() + from), pieces[i].size() - from});
      length += pieces[i].size() - from;
    }
    ssize_t n = pwritev(fd, vectors.data(), static_cast<int>(vectors.size()), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsErrorFromErrno(errno);
    // A batch of empty pieces has length 0 and rightly writes nothing; the loop below then steps
    // over them.
    if (n == 0 && length != 0) return kOsDiskFull;
    offset += static_cast<std::uint64_t>(n);
    auto written = static_cast<std::size_t>(n);
    // Steps past the pieces that went out whole. With pieces of 3, 5 and 4 bytes and 6 written,
    // the first uses up 3, the other 3 do not fill the second, so `next` is 1 and `skip` 3, and
    // the next round starts with that piece's last 2 bytes.
    while (next < pieces.size() && written >= pieces[next].size() - skip) {
      written -= pieces[next].size() - skip;
      skip = 0;
      ++next;
    }
    skip += written;
  }
  return kOsOk;
}

int Resize(int fd, std::uint64_t size) {
  while (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return OsErrorFromErrno(errno);
  }
  return kOsOk;
}

int SizeOf(int fd, std::uint64_t& size) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return OsErrorFromErrno(errno);
  size = static_cast<std::uint64_t>(status.st_size);
  return kOsOk;
}

namespace {

int Repeat(int (*sync)(int), int fd) {
  while (sync(fd) != 0) {
    if (errno != EINTR) return OsErrorFromErrno(errno);
  }
  return kOsOk;
}

}  // namespace

// The data and whatever is needed to read it back (the size included); the
// times of the file need not reach the disk.
int Sync(int fd) { return Repeat(fdatasync, fd); }

void SyncDirectoryOf(const std::string& path) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent path and means the current directory. Failing to open or sync
  // it is not reported to the caller.
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Repeat(fsync, fd);
  close(fd);
}

namespace {

struct flock LockRange(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  // For fcntl a length of 0 means up to the end of the file, however far it grows.
  range.l_len = static_cast<off_t>(length);
  range.l_pid = 0;  // required for open-file-description locks
  return range;
}

short FlockType(LockType type) {
  switch (type) {
    case LockType::kShared: return F_RDLCK;
    case LockType::kExclusive: return F_WRLCK;
    case LockType::kUnlock: return F_UNLCK;
  }
  return F_UNLCK;
}

}  // namespace

int SetLock(int fd, LockType type, std::uint64_t offset, std::uint64_t length, bool wait) {
  struct flock range = LockRange(FlockType(type), offset, length);
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
    // The system may report a conflict as either EACCES or EAGAIN; folding them lets callers test
    // one value.
    if (errno != EINTR) return errno == EACCES ? EAGAIN : errno;
  }
  return 0;
}

bool LockedByOthers(int fd, std::uint64_t offset, std::uint64_t length) {
  // Probing with a write lock finds shared and exclusive locks alike. Locks held through `fd`'s
  // own description do not conflict, so a caller's own registration is not reported.
  struct flock range = LockRange(F_WRLCK, offset, length);
  if (fcntl(fd, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

int MissingOrOtherError(const std::string& path, int errno_value) {
  if (errno_value != ENOENT) return OsErrorFromErrno(errno_value);
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  // A path without a directory part counts as having an existing parent. Passing `error` keeps
  // is_directory from throwing.
  bool parent_exists = parent.empty() || std::filesystem::is_directory(parent, error);
  return parent_exists ? kOsFileNotFound : kOsPathNotFound;
}

}  // namespace norvane::platform::posix_io
