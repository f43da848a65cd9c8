#pragma once
// Thin wrappers over the POSIX calls of the file layer: whole transfers at an
// offset (retrying after signals and short transfers), size changes, syncs
// and open-file-description locks. They return the application's error
// numbers (os_error.h), except where noted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane::platform::posix_io {

// Largest offset a lock or transfer may reach (the kernel's signed 64 bits).
constexpr std::uint64_t kMaxOffset = 0x7FFF'FFFF'FFFF'FFFFull;

// Reads until `length` bytes or the end of the file; `got` tells how many.
int ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
int WriteAt(int fd, std::uint64_t offset, const void* data, std::size_t length);
// Writes the pieces one after another from `offset`, as few transfers as the
// system allows.
int WriteGatheredAt(int fd, std::uint64_t offset, std::span<const std::string_view> pieces);
int Resize(int fd, std::uint64_t size);
int SizeOf(int fd, std::uint64_t& size);
int Sync(int fd);
// Syncs the directory that holds `path`, so that its entry is durable.
void SyncDirectoryOf(const std::string& path);

enum class LockType { kShared, kExclusive, kUnlock };
// Sets or clears a lock owned by the open file description of `fd`. Returns
// 0 or the errno value (EAGAIN when another description holds a conflicting
// lock and `wait` is false).
int SetLock(int fd, LockType type, std::uint64_t offset, std::uint64_t length, bool wait = false);
// True when another open file description holds any lock that overlaps.
bool LockedByOthers(int fd, std::uint64_t offset, std::uint64_t length);

// The error number for a failed open or lookup of `path` with `errno_value`:
// a missing file in an existing directory is "file not found", a missing
// directory "path not found".
int MissingOrOtherError(const std::string& path, int errno_value);

}  // namespace norvane::platform::posix_io
