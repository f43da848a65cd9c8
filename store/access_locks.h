#pragma once
// The lock bytes through which processes share a store file (lock_bytes.h):
// the reader slots (a committer holds all of them; readers take one shared,
// from 1 up, slot 0 being the committer's gate), the writer byte, and one
// byte per record or table number.
//
// A reader keeps its slot for a short lease after a read ends, so that a run
// of reads (a scan, a burst of lookups) takes and checks the lock once rather
// than once per read: while the slot is held no commit can happen, so the
// header and the cached pages stay current. A lease ends when the next read
// finds it older than kReaderLease, or when the lease keeper (a background
// thread) finds it idle and that old; a waiting committer therefore waits at
// most about that long for an idle reader.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace norvane::store {

inline constexpr std::chrono::milliseconds kReaderLease{2};

class AccessLocks {
 public:
  explicit AccessLocks(platform::File& file);
  ~AccessLocks();
  AccessLocks(const AccessLocks&) = delete;
  AccessLocks& operator=(const AccessLocks&) = delete;

  // These wait until the lock is free; they return an operating-system error
  // only when locking itself fails.
  int LockReader();   // a free reader slot, starting from the last one used
  // Begins a read on the slot still held from an earlier read, when its
  // lease is current: true then (nothing can have been committed since the
  // slot was taken). Otherwise gives an expired slot back and returns false.
  bool ResumeReader();
  // Ends a read: the slot stays held for the rest of its lease.
  void EndRead();
  // For the lease keeper: gives the slot back when it is idle and its lease
  // has run out. Returns true while a lease is still held.
  bool ExpireLease();
  int LockWriter();
  int LockCommit();   // every reader slot
  // One attempt at the writer byte: false when another holds it.
  bool TryLockWriter();
  void UnlockReader();  // at once, lease or not
  void UnlockWriter();
  void UnlockCommit();

  // The lock byte of a record or table number: three attempts; 33 when held
  // by another.
  int LockNumber(std::uint32_t number);
  // Whether another holds it, three attempts as LockNumber, taking nothing.
  int TestNumber(std::uint32_t number);
  int UnlockNumber(std::uint32_t number);

  bool writer_held() const { return writer_held_; }
  bool commit_held() const { return commit_held_; }
  // Releases the reader slot, the writer byte and the commit lock.
  void ReleaseAccess();

 private:
  using Clock = std::chrono::steady_clock;

  int LockWaiting(std::uint64_t offset, std::uint64_t length);
  int TryNumber(const std::function<int()>& attempt_once);
  void ReleaseReader();  // with mutex_ held
  bool LeaseExpired() const { return Clock::now() - leased_at_ >= kReaderLease; }

  platform::File& file_;
  int slot_;
  // Guards the reader slot's state against the lease keeper.
  std::mutex reader_mutex_;
  bool reader_held_ = false;
  bool reading_ = false;          // a read is using the slot
  bool watched_ = false;          // the lease keeper watches this slot
  Clock::time_point leased_at_;   // when the slot was taken
  bool writer_held_ = false;
  bool commit_held_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> commit_ranges_;  // offset, length
};

}  // namespace norvane::store
