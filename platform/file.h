#pragma once
// Files as the drivers and the store see them: open with access and sharing
// modes, positioned reads and writes, real flushes, and byte-range locks that
// belong to the open file (not to the process) and may lie far beyond the end
// of the data.
//
// Every function that can fail returns an operating-system error number in the
// system's own numbering (see os_error.h): 0 means success; a failure is also
// recorded as the thread's last error (LastOsError).
//
// Sharing follows the desktop convention: an open that reads conflicts with
// another open denying reads, one that writes with another denying writes,
// and the reverse; the conflict is 32 (sharing violation). Deleting or
// renaming a file that is open (in any process) fails with 32 as well.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  kShareDenyNone = 0x40,  // 0x00 also denies nothing; so do 0x50 to 0x70
};

// The whole modes callers open with.
inline constexpr unsigned kReadDenyNone = kAccessRead | kShareDenyNone;
inline constexpr unsigned kReadWriteDenyNone = kAccessReadWrite | kShareDenyNone;
inline constexpr unsigned kReadWriteDenyWrite = kAccessReadWrite | kShareDenyWrite;
inline constexpr unsigned kReadWriteDenyAll = kAccessReadWrite | kShareDenyAll;

enum class Create {
  kNo,        // the file must exist
  kIfMissing, // create when missing, open as it is otherwise (never emptied)
  kAlways,    // create, or empty an existing file
};

enum class LockKind { kShared, kExclusive };

class File {
 public:
  // Opens `name` (a program name, mapped by names.h) with `mode` (access and
  // sharing bits; other bits are ignored). Sharing is enforced between
  // processes and between opens in one process: a conflicting open fails with
  // 32 (sharing violation). Access 3 is 12 (invalid access); a directory is 5.
  // Create::kAlways empties the file only after the sharing check passed.
  static int Open(const std::string& name, unsigned mode, Create create,
                  std::unique_ptr<File>& out);

  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads up to `length` bytes at `offset`; `got` is less at the end of file.
  // A write-only open gives 5.
  int Read(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
  // Writes all `length` bytes at `offset`, growing the file as needed. A
  // read-only open gives 5, a full disk 39.
  int Write(std::uint64_t offset, const void* data, std::size_t length);
  // Writes the pieces one after another from `offset`, as Write would write
  // them joined, without joining them first.
  int WriteGathered(std::uint64_t offset, std::span<const std::string_view> pieces);
  int SetSize(std::uint64_t size);  // read-only open: 5
  int Size(std::uint64_t& size);
  // Makes every write so far durable (fsync), and for a file this open
  // created, its directory entry too.
  int Flush();

  // Byte-range locks owned by this open file, not by the process: two opens
  // in one process exclude each other like two processes do. TryLock never
  // waits: it returns 33 (lock violation) when another open file holds a
  // conflicting lock, and also when this open already holds an overlapping
  // lock that conflicts (an exclusive lock overlaps nothing, not even the
  // holder's own locks; shared locks may overlap each other). Offsets may lie
  // far beyond the end of the data, up to 2^62; a range of length 0 or beyond
  // gives 87. Unlock takes exactly a range that was locked (33 otherwise);
  // closing the file releases all its locks. On a file the process may only
  // read (no write permission), exclusive locks give 5. Locking and
  // unlocking may be called from several threads at once.
  int TryLock(std::uint64_t offset, std::uint64_t length, LockKind kind = LockKind::kExclusive);
  // Whether any lock holds part of the range, without taking it: 33 when
  // another open or this open itself holds one there, else 0 (87 for a
  // range TryLock would refuse).
  int TestLock(std::uint64_t offset, std::uint64_t length);
  int Unlock(std::uint64_t offset, std::uint64_t length);

  unsigned mode() const { return mode_; }
  const std::string& path() const { return path_; }  // the POSIX path

 private:
  struct HeldLock {
    std::uint64_t offset, length;
    LockKind kind;
  };

  File(int fd, unsigned mode, std::string path);
  int Resize(std::uint64_t size);  // SetSize without the checks of the open
  int ReleaseUncovered(std::uint64_t offset, std::uint64_t length);
  friend struct FileAccess;
  int fd_;
  unsigned mode_;
  std::string path_;
  bool stopped_ = false;         // open at a simulated power cut (fault.h): fails for good
  bool entry_unsynced_ = false;  // created by this open; the directory is synced at Flush
  std::mutex locks_mutex_;  // guards held_locks_ and the system locks of this open
  std::vector<HeldLock> held_locks_;
};

// Deletes a file; 32 while it is open, 5 for a directory.
int DeleteFile(const std::string& name);
// Renames a file, replacing an existing target at once (atomically); 32
// while either is open.
int RenameFile(const std::string& from, const std::string& to);
// Copies the contents; the target is created or replaced and flushed. The
// source is read denying writes, the target written denying everything, so
// either being open elsewhere in a conflicting way gives 32, as does copying
// a file onto itself. A failed copy removes the partial target.
int CopyFile(const std::string& from, const std::string& to);
bool FileExists(const std::string& name);  // an existing file that is not a directory
bool DirectoryExists(const std::string& name);
// The absolute POSIX path of a program name (the file need not exist), with
// "." and ".." elements resolved by name; an empty name (or "C:") is the
// current directory.
std::string FullPathName(const std::string& name);
// The short form of a path; Linux names have none, so it is the full path.
std::string ShortPathName(const std::string& name);

// Creates an empty file with a unique name starting with `prefix` in
// `directory` (empty: the temporary directory, $TMPDIR or /tmp) and returns
// its path in `path`. `extension` ends the name (".WMF"; the dot is added
// when missing; empty for none). The process keeps track of the file until
// it is deleted or renamed (platform/temporary_files.h).
int CreateTempFile(const std::string& prefix, const std::string& extension, std::string& path,
                   const std::string& directory = {});

}  // namespace norvane::platform
