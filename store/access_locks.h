#pragma once
// The lock bytes through which processes share a store file, each a one-byte
// range at 0x80000000 + n, far beyond any data: reader slots 0 to 1022 (a
// committer holds all of them; readers take one from 1 up, slot 0 being the
// committer's gate), the writer byte 1023, and from 1025 on one byte per
// record or table number.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace norvane::store {

class AccessLocks {
 public:
  explicit AccessLocks(platform::File& file);
  ~AccessLocks();
  AccessLocks(const AccessLocks&) = delete;
  AccessLocks& operator=(const AccessLocks&) = delete;

  // These wait until the lock is free; they return an operating-system error
  // only when locking itself fails.
  int LockReader();   // a free reader slot, starting from the last one used
  int LockWriter();
  int LockCommit();   // every reader slot
  // One attempt at the writer byte: false when another holds it.
  bool TryLockWriter();
  void UnlockReader();
  void UnlockWriter();
  void UnlockCommit();

  // The lock byte of a record or table number: three attempts; 33 when held
  // by another.
  int LockNumber(std::uint32_t number);
  int UnlockNumber(std::uint32_t number);

  bool reader_held() const { return reader_held_; }
  bool writer_held() const { return writer_held_; }
  bool commit_held() const { return commit_held_; }
  // Releases the reader slot, the writer byte and the commit lock.
  void ReleaseAccess();

 private:
  int LockWaiting(std::uint64_t offset, std::uint64_t length);

  platform::File& file_;
  int slot_;
  bool reader_held_ = false;
  bool writer_held_ = false;
  bool commit_held_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> commit_ranges_;  // offset, length
};

}  // namespace norvane::store
