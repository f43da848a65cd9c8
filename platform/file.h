#pragma once
// Files as the drivers and the store see them: open with access and sharing
// modes, positioned reads and writes, real flushes, and byte-range locks that
// belong to the open file (not to the process) and may lie far beyond the end
// of the data.
//
// Every function that can fail returns an operating-system error number in the
// system's own numbering (see os_error.h): 0 means success.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace norvane::platform {

// Access mode bits as the drivers pass them to OPEN and SHARE.
enum : unsigned {
  kAccessMask = 0x03,     // 0 read only, 1 write only, 2 read and write
  kAccessRead = 0x00,
  kAccessWrite = 0x01,
  kAccessReadWrite = 0x02,
  kShareMask = 0x70,
  kShareDenyAll = 0x10,
  kShareDenyWrite = 0x20,
  kShareDenyRead = 0x30,  // treated as deny all
  kShareDenyNone = 0x40,  // 0x00 also denies nothing
};

enum class Create {
  kNo,        // the file must exist
  kIfMissing, // create when missing, open as it is otherwise (never emptied)
  kAlways,    // create, or empty an existing file
};

enum class LockKind { kShared, kExclusive };

class File {
 public:
  // Opens `name` (a program name, mapped by names.h) with `mode` (access and
  // sharing bits). Sharing is enforced between processes and between opens in
  // one process: a conflicting open fails with 32 (sharing violation).
  static int Open(const std::string& name, unsigned mode, Create create,
                  std::unique_ptr<File>& out);

  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads up to `length` bytes at `offset`; `got` is less at the end of file.
  int Read(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
  // Writes all `length` bytes at `offset`, growing the file as needed.
  int Write(std::uint64_t offset, const void* data, std::size_t length);
  int SetSize(std::uint64_t size);
  int Size(std::uint64_t& size);
  // Makes every write so far durable (fsync).
  int Flush();

  // Byte-range locks owned by this open file. TryLock never waits: it returns
  // 33 (lock violation) when another open file holds a conflicting lock.
  int TryLock(std::uint64_t offset, std::uint64_t length, LockKind kind = LockKind::kExclusive);
  int Unlock(std::uint64_t offset, std::uint64_t length);

  unsigned mode() const { return mode_; }
  const std::string& path() const { return path_; }  // the POSIX path

 private:
  File(int fd, unsigned mode, std::string path);
  friend struct FileAccess;
  int fd_;
  unsigned mode_;
  std::string path_;
};

int DeleteFile(const std::string& name);
int RenameFile(const std::string& from, const std::string& to);
// Copies the contents; the target is created or replaced.
int CopyFile(const std::string& from, const std::string& to);
bool FileExists(const std::string& name);
// The absolute POSIX path of a program name (the file need not exist).
std::string FullPathName(const std::string& name);

// Creates an empty file with a unique name starting with `prefix` in the
// temporary directory ($TMPDIR or /tmp) and returns its path in `path`.
int CreateTempFile(const std::string& prefix, const std::string& extension, std::string& path);

}  // namespace norvane::platform
