/*
 * Puts files with desktop-style sharing and locking on top of POSIX descriptors. File::Open maps
 * the name, obtains a descriptor, registers it with the sharing modes and only then builds the
 * File that owns it. Reads, writes, sizes and flushes then go to posix_io, or to the fault hooks
 * while those are engaged. The system's locks are mirrored in held_locks_ under locks_mutex_, and
 * the two must change together. Deleting and renaming first check through UnusedFile that nobody
 * has the file open, and failures are recorded through Report.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/fault_hooks.h"
#include "platform/names.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"
#include "platform/share_modes.h"
#include "platform/temporary_files.h"

namespace norvane::platform {
namespace {

using posix_io::kMaxOffset;

// Records a failure as the thread's last error and passes the number on.
int Report(int error) {
  // Success leaves an earlier error in place, so the last error means something only after a call
  // that returned nonzero.
  if (error != kOsOk) SetLastOsError(error);
  return error;
}

bool MayOnlyRead(int errno_value) {
  return errno_value == EACCES || errno_value == EROFS || errno_value == EPERM;
}

// Opens an existing file. The descriptor is read/write whenever the file
// allows it, even for a read-only open, because exclusive byte-range locks
// need a writable descriptor; the access mode itself is enforced by File.
int OpenExisting(const std::string& path, unsigned access, int& fd) {
  fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Only a read-only open may fall back to O_RDONLY; an open that wants to write fails here
  // instead of at its first write.
  if (fd < 0 && MayOnlyRead(errno) && access == kAccessRead) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return fd < 0 ? posix_io::MissingOrOtherError(path, errno) : kOsOk;
}

bool IsLinkToNothing(const std::string& path) {
  // lstat looks at the name itself. That the link leads nowhere is already known from the caller's
  // failed open.
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

int OpenDescriptor(const std::string& path, unsigned access, Create create, int& fd,
                   bool& created) {
  created = false;
  if (create == Create::kNo) return OpenExisting(path, access, fd);
  for (;;) {
    // O_EXCL makes `created` exact, which plain O_CREAT could not: File::Open uses it to decide
    // whether to empty the file and whether its directory entry still needs a sync.
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
      return kOsOk;
    }
    if (errno != EEXIST) return posix_io::MissingOrOtherError(path, errno);
    int result = OpenExisting(path, access, fd);
    if (result != kOsFileNotFound) return result;
    // The name is taken but leads to no file: a symbolic link to nothing,
    // which exclusive creation never gets past. Creating through it would
    // put a file wherever the link points, so the name is refused. Any
    // other name was deleted meanwhile and is created again.
    if (IsLinkToNothing(path)) return kOsPathNotFound;
  }
}

bool IsDirectory(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens the descriptor and registers it with the sharing modes, again when
// the file was deleted in between.
int OpenShared(const std::string& path, unsigned mode, Create create, int& fd, bool& created) {
  share_modes::Request request = share_modes::FromMode(mode);
  for (;;) {
    int result = OpenDescriptor(path, mode & kAccessMask, create, fd, created);
    if (result != kOsOk) return result;
    result = IsDirectory(fd) ? kOsAccessDenied : share_modes::Register(fd, path, request);
    if (result == kOsOk) return kOsOk;
    // Closed before the stale check, so a retry leaks nothing and the caller owns a descriptor
    // only on kOsOk.
    close(fd);
    if (result != share_modes::kStaleFile) return result;
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares what the paths lead to, so hard and symbolic links to one file match. A path that
  // cannot be resolved gives false, not an exception.
  return std::filesystem::equivalent(a, b, error);
}

std::string TempDirectory() {
  const char* directory = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return directory && *directory ? directory : "/tmp";
}

bool Overlap(std::uint64_t a, std::uint64_t a_length, std::uint64_t b, std::uint64_t b_length) {
  // Ranges that merely touch do not overlap: offset 0 length 10 against offset 10 length 5 fails
  // on 10 < 10. The sums cannot wrap, because LockRangeValid has passed both ranges.
  return a < b + b_length && b < a + a_length;
}

// Lock ranges lie below the bytes the share modes reserve.
bool LockRangeValid(std::uint64_t offset, std::uint64_t length) {
  // Subtracting instead of adding offset and length keeps a huge length from wrapping around; the
  // offset test must come first for that.
  return length != 0 && offset < share_modes::kReservedBase &&
         length <= share_modes::kReservedBase - offset;
}

int LockError(int errno_value) {
  if (errno_value == EAGAIN) return kOsLockViolation;
  if (errno_value == EBADF) return kOsAccessDenied;  // exclusive lock on a file we may only read
  return OsErrorFromErrno(errno_value);
}

int CopyContents(File& source, File& target) {
  std::vector<unsigned char> buffer(64 * 1024);
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    int result = source.Read(offset, buffer.data(), buffer.size(), got);
    if (result == kOsOk && got > 0) result = target.Write(offset, buffer.data(), got);
    if (result != kOsOk) return result;
    // A short read marks the end. 150000 bytes arrive as 65536, 65536 and 18928; a file of exactly
    // 65536 bytes takes a second read that gets 0 and writes nothing.
    if (got < buffer.size()) return target.Flush();
    offset += got;
  }
}

}  // namespace

int FileAccess::Descriptor(const File& file) { return file.fd_; }

void FileAccess::Stop(File& file) {
  // TryLock tests stopped_ under the same mutex, so no lock can be taken after the release below.
  // The descriptor itself stays open until the destructor.
  std::lock_guard guard(file.locks_mutex_);
  posix_io::SetLock(file.fd_, posix_io::LockType::kUnlock, 0, 0);  // every lock of this open
  file.held_locks_.clear();
  file.stopped_ = true;
}

File::File(int fd, unsigned mode, std::string path)
    : fd_(fd), mode_(mode), path_(std::move(path)) {
  fault::detail::Opened(*this);
}

File::~File() {
  // Comes before close so that the descriptor is still valid while the hook runs.
  fault::detail::Closing(*this);
  close(fd_);
}

int File::Open(const std::string& name, unsigned mode, Create create,
               std::unique_ptr<File>& out) {
  // Destroys a file the caller still held in `out`, closing it before the new open is tried; after
  // a failure `out` is empty.
  out.reset();
  if (fault::detail::MachineDown()) return Report(kOsGeneralFailure);
  if ((mode & kAccessMask) == kAccessMask) return Report(kOsInvalidAccess);
  std::string path = FullPathName(name);
  int fd = -1;
  bool created = false;
  if (int result = OpenShared(path, mode, create, fd, created)) return Report(result);
  // The File owns the descriptor from here on, so the early return below closes it too.
  std::unique_ptr<File> file(new File(fd, mode, path));
  file->entry_unsynced_ = created;
  if (create == Create::kAlways && !created) {
    // Resize rather than SetSize, which would refuse a read-only open.
    if (int result = file->Resize(0)) return Report(result);
  }
  out = std::move(file);
  return kOsOk;
}

int File::Read(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  if (stopped_) return Report(kOsGeneralFailure);
  // The descriptor is usually read/write whatever the mode, so the system would not refuse this
  // read.
  if ((mode_ & kAccessMask) == kAccessWrite) return Report(kOsAccessDenied);
  if (offset > kMaxOffset) return Report(kOsInvalidParameter);
  if (fault::detail::Engaged()) return Report(fault::detail::Read(*this, offset, buffer, length, got));
  return Report(posix_io::ReadAt(fd_, offset, buffer, length, got));
}

int File::Write(std::uint64_t offset, const void* data, std::size_t length) {
  if (stopped_) return Report(kOsGeneralFailure);
  if ((mode_ & kAccessMask) == kAccessRead) return Report(kOsAccessDenied);
  // The second test relies on the first: with offset within kMaxOffset the subtraction cannot go
  // below zero, while offset + length might wrap.
  if (offset > kMaxOffset || length > kMaxOffset - offset) return Report(kOsInvalidParameter);
  if (fault::detail::Engaged()) return Report(fault::detail::Write(*this, offset, data, length));
  return Report(posix_io::WriteAt(fd_, offset, data, length));
}

int File::WriteGathered(std::uint64_t offset, std::span<const std::string_view> pieces) {
  // The total is checked before anything is written, so pieces that do not fit together are
  // refused as a whole.
  std::uint64_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (stopped_) return Report(kOsGeneralFailure);
  if ((mode_ & kAccessMask) == kAccessRead) return Report(kOsAccessDenied);
  if (offset > kMaxOffset || length > kMaxOffset - offset) return Report(kOsInvalidParameter);
  if (!fault::detail::Engaged()) return Report(posix_io::WriteGatheredAt(fd_, offset, pieces));
  // Fault plans see the one transfer the joined pieces make.
  std::string joined;
  joined.reserve(length);
  for (std::string_view piece : pieces) joined += piece;
  return Report(fault::detail::Write(*this, offset, joined.data(), joined.size()));
}

int File::SetSize(std::uint64_t size) {
  if (stopped_) return Report(kOsGeneralFailure);
  if ((mode_ & kAccessMask) == kAccessRead) return Report(kOsAccessDenied);
  if (size > kMaxOffset) return Report(kOsInvalidParameter);
  return Report(Resize(size));
}

int File::Resize(std::uint64_t size) {
  // Returns the error unrecorded; Open and SetSize pass it to Report.
  return fault::detail::Engaged() ? fault::detail::SetSize(*this, size) : posix_io::Resize(fd_, size);
}

int File::Size(std::uint64_t& size) {
  size = 0;
  if (stopped_) return Report(kOsGeneralFailure);
  if (fault::detail::Engaged()) return Report(fault::detail::Size(*this, size));
  return Report(posix_io::SizeOf(fd_, size));
}

int File::Flush() {
  if (stopped_) return Report(kOsGeneralFailure);
  int result = fault::detail::Engaged() ? fault::detail::Flush(*this) : posix_io::Sync(fd_);
  // The directory is synced once, after the first successful flush. A failed flush keeps the flag
  // set, so the next one tries again.
  if (result == kOsOk && entry_unsynced_) {
    posix_io::SyncDirectoryOf(path_);
    entry_unsynced_ = false;
  }
  return Report(result);
}

int File::TryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
  std::lock_guard guard(locks_mutex_);
  if (stopped_) return Report(kOsGeneralFailure);
  if (!LockRangeValid(offset, length)) return Report(kOsInvalidParameter);
  // Locks belong to the open file, so the system would convert this open's own overlapping lock
  // instead of refusing. With a shared lock on 100 to 109, a shared request for 105 to 114 passes
  // this loop and an exclusive one fails.
  for (const HeldLock& held : held_locks_) {
    bool conflicts = kind == LockKind::kExclusive || held.kind == LockKind::kExclusive;
    if (conflicts && Overlap(offset, length, held.offset, held.length)) {
      return Report(kOsLockViolation);
    }
  }
  auto type = kind == LockKind::kShared ? posix_io::LockType::kShared : posix_io::LockType::kExclusive;
  int error = posix_io::SetLock(fd_, type, offset, length);
  if (error != 0) return Report(LockError(error));
  // Recorded only once the system has granted the lock, so the list never claims one that was
  // refused.
  held_locks_.push_back({offset, length, kind});
  return kOsOk;
}

int File::TestLock(std::uint64_t offset, std::uint64_t length) {
  std::lock_guard guard(locks_mutex_);
  if (stopped_) return Report(kOsGeneralFailure);
  if (!LockRangeValid(offset, length)) return Report(kOsInvalidParameter);
  for (const HeldLock& held : held_locks_) {
    // The kind does not matter here: a shared lock counts as held too.
    if (Overlap(offset, length, held.offset, held.length)) return Report(kOsLockViolation);
  }
  return posix_io::LockedByOthers(fd_, offset, length) ? Report(kOsLockViolation) : kOsOk;
}

int File::Unlock(std::uint64_t offset, std::uint64_t length) {
  std::lock_guard guard(locks_mutex_);
  if (stopped_) return Report(kOsGeneralFailure);
  auto held = std::find_if(held_locks_.begin(), held_locks_.end(), [&](const HeldLock& lock) {
    // A shared range locked twice has two equal entries and needs two unlocks; each call removes
    // one.
    return lock.offset == offset && lock.length == length;
  });
  if (held == held_locks_.end()) return Report(kOsLockViolation);
  // Must precede ReleaseUncovered, which would otherwise find the range covered by its own entry
  // and unlock nothing.
  held_locks_.erase(held);
  return Report(ReleaseUncovered(offset, length));
}

// Unlocks the parts of a released range that no other lock of this open
// still covers (only shared locks can overlap it).
int File::ReleaseUncovered(std::uint64_t offset, std::uint64_t length) {
  std::vector<HeldLock> covering;
  for (const HeldLock& held : held_locks_) {
    if (Overlap(offset, length, held.offset, held.length)) covering.push_back(held);
  }
  // The walk below moves only forward, so it needs the locks by rising offset.
  std::sort(covering.begin(), covering.end(),
            [](const HeldLock& a, const HeldLock& b) { return a.offset < b.offset; });
  // Everything before the cursor is settled. Releasing 100 to 199 while others hold 120 to 149 and
  // 180 to 229 unlocks 100 to 119, moves the cursor to 150, unlocks 150 to 179, moves it to 230
  // and ends.
  std::uint64_t cursor = offset;
  std::uint64_t end = offset + length;
  auto release = [&](std::uint64_t from, std::uint64_t to) {
    // An empty gap must not reach SetLock, where length 0 does not mean an empty range: Stop uses
    // it to drop every lock.
    return from < to ? posix_io::SetLock(fd_, posix_io::LockType::kUnlock, from, to - from) : 0;
  };
  for (const HeldLock& held : covering) {
    if (int error = release(cursor, std::min(held.offset, end))) return LockError(error);
    // The maximum keeps a lock nested inside an earlier, longer one from pulling the cursor back
    // into covered bytes.
    cursor = std::max(cursor, held.offset + held.length);
  }
  if (int error = release(cursor, end)) return LockError(error);
  return kOsOk;
}

int DeleteFile(const std::string& name) {
  if (fault::detail::MachineDown()) return Report(kOsGeneralFailure);
  std::string path = FullPathName(name);
  // A named object, so that it lives until after the unlink.
  share_modes::UnusedFile unused(path);
  if (unused.result() != kOsOk) return Report(unused.result());
  if (unlink(path.c_str()) != 0) return Report(posix_io::MissingOrOtherError(path, errno));
  temporary_files::Gone(path);
  return kOsOk;
}

int RenameFile(const std::string& from, const std::string& to) {
  if (fault::detail::MachineDown()) return Report(kOsGeneralFailure);
  std::string from_path = FullPathName(from);
  std::string to_path = FullPathName(to);
  share_modes::UnusedFile source(from_path);
  if (source.result() != kOsOk) return Report(source.result());
  // Declared outside the block below so that it outlives the rename.
  std::unique_ptr<share_modes::UnusedFile> target;
  struct stat status {};
  // lstat also finds a target that is a link to nothing. When both names lead to one file,
  // `source` has already checked it and no second check is made.
  if (lstat(to_path.c_str(), &status) == 0 && !SameFile(from_path, to_path)) {
    target = std::make_unique<share_modes::UnusedFile>(to_path);
    if (target->result() != kOsOk) return Report(target->result());
  }
  if (rename(from_path.c_str(), to_path.c_str()) != 0) {
    return Report(posix_io::MissingOrOtherError(to_path, errno));
  }
  temporary_files::Gone(from_path);
  // A rename changes the entries of both directories, so both are synced.
  posix_io::SyncDirectoryOf(to_path);
  posix_io::SyncDirectoryOf(from_path);
  return kOsOk;
}

int CopyFile(const std::string& from, const std::string& to) {
  if (fault::detail::MachineDown()) return Report(kOsGeneralFailure);
  std::unique_ptr<File> source;
  int result = File::Open(from, kAccessRead | kShareDenyWrite, Create::kNo, source);
  // Returned without Report, since Open has recorded the error already.
  if (result != kOsOk) return result;
  // Has to run before the target is opened, because Create::kAlways empties an existing file.
  if (SameFile(source->path(), FullPathName(to))) return Report(kOsSharingViolation);
  std::unique_ptr<File> target;
  result = File::Open(to, kAccessWrite | kShareDenyAll, Create::kAlways, target);
  if (result != kOsOk) return result;
  result = CopyContents(*source, *target);
  if (result != kOsOk) {
    // DeleteFile refuses a file that is open, so the target is closed first.
    target.reset();
    DeleteFile(to);
    // Reported after DeleteFile, which may have recorded an error of its own over the copy's.
    return Report(result);
  }
  return kOsOk;
}

bool FileExists(const std::string& name) {
  struct stat status {};
  // stat follows links, so a link to nothing does not exist here, nor does a file whose status
  // cannot be read.
  return stat(FullPathName(name).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat status {};
  return stat(FullPathName(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FullPathName(const std::string& name) {
  std::filesystem::path path = ToPosixPath(name);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
  // Works on the text alone: "link/.." becomes the directory holding the link, not the parent of
  // what it points to.
  std::string full = (error ? path : absolute).lexically_normal().string();
  if (full.size() > 1 && full.back() == '/') full.pop_back();  // "dir/." is "dir"
  return full;
}

std::string ShortPathName(const std::string& name) { return FullPathName(name); }

int CreateTempFile(const std::string& prefix, const std::string& extension, std::string& path,
                   const std::string& directory) {
  path.clear();
  if (fault::detail::MachineDown()) return Report(kOsGeneralFailure);
  std::string suffix = extension.empty() || extension[0] == '.' ? extension : "." + extension;
  std::string name = (directory.empty() ? TempDirectory() : directory) + "/" + prefix + "XXXXXX" + suffix;
  // Replaces the six X in place and creates the file; the suffix length tells it where they end.
  // Prefix "ab" with extension "WMF" gives "abXXXXXX.WMF" and a length of 4.
  int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return Report(posix_io::MissingOrOtherError(name, errno));
  close(fd);
  path = name;
  // Registered by full path, the form in which DeleteFile and RenameFile report it gone.
  temporary_files::Made(FullPathName(path));
  return kOsOk;
}

}  // namespace norvane::platform
