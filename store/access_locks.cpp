#include "store/access_locks.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/os_error.h"
#include "store/lock_bytes.h"
#include "store/reader_leases.h"

namespace norvane::store {
namespace {

constexpr int kNumberAttempts = 3;

void Pause(int attempt) {
  if (attempt < 50) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(attempt < 200 ? 100 : 1000));
  }
}

}  // namespace

AccessLocks::AccessLocks(platform::File& file)
    : file_(file),
      slot_(static_cast<int>(platform::MillisecondsSinceStart() / 10 % (kReaderSlots - 1)) + 1) {}

AccessLocks::~AccessLocks() {
  ReaderLeases::Forget(*this);
  ReleaseAccess();
}

int AccessLocks::LockWaiting(std::uint64_t offset, std::uint64_t length) {
  for (int attempt = 0;; ++attempt) {
    const int rc = file_.TryLock(offset, length);
    if (rc != platform::kOsLockViolation) return rc;
    Pause(attempt);
  }
}

// A free slot from 1 to 1022, then a look at the gate: while a committer
// holds it the slot is given back and the reader waits. Readers lock their
// slot and the gate shared: a committer's exclusive locks still see them,
// and a reader that may not write the file (whose descriptor takes no
// exclusive lock) reads as any other.
int AccessLocks::LockReader() {
  if (ResumeReader()) return 0;
  int waits = 0;
  for (int attempt = 0;; ++attempt) {
    int rc = file_.TryLock(kLockBase + slot_, 1, platform::LockKind::kShared);
    if (rc == 0) {
      rc = file_.TryLock(kLockBase, 1, platform::LockKind::kShared);
      if (rc == 0) {
        file_.Unlock(kLockBase, 1);
        std::lock_guard guard(reader_mutex_);
        reader_held_ = true;
        reading_ = true;
        leased_at_ = Clock::now();
        return 0;
      }
      file_.Unlock(kLockBase + slot_, 1);
      if (rc != platform::kOsLockViolation) return rc;
      Pause(waits++);
      continue;
    }
    if (rc != platform::kOsLockViolation) return rc;
    slot_ = slot_ % (kReaderSlots - 1) + 1;
    // Once every slot has been tried, wait before going round again.
    if (attempt >= kReaderSlots) Pause(waits++);
  }
}

int AccessLocks::LockWriter() {
  if (writer_held_) return 0;
  const int rc = LockWaiting(kWriterByte, 1);
  writer_held_ = rc == 0;
  return rc;
}

bool AccessLocks::TryLockWriter() {
  if (!writer_held_) writer_held_ = file_.TryLock(kWriterByte, 1) == 0;
  return writer_held_;
}

// Slot 0 is the gate: a committer takes it first and readers, which never
// use it, back off while it is held, so that a steady stream of readers
// cannot hold a commit off for ever. Then the committer waits for the other
// slots to come free.
int AccessLocks::LockCommit() {
  if (commit_held_) return 0;
  int rc = LockWaiting(kLockBase, 1);
  if (rc != 0) return rc;
  commit_ranges_.emplace_back(kLockBase, 1);
  commit_held_ = true;
  rc = LockWaiting(kLockBase + 1, kReaderSlots - 1);
  if (rc != 0) {
    UnlockCommit();
    return rc;
  }
  commit_ranges_.emplace_back(kLockBase + 1, kReaderSlots - 1);
  return 0;
}

bool AccessLocks::ResumeReader() {
  std::lock_guard guard(reader_mutex_);
  if (!reader_held_) return false;
  if (LeaseExpired()) {
    ReleaseReader();
    return false;
  }
  reading_ = true;
  return true;
}

// The next read or the lease keeper gives the slot back once the lease is
// over.
void AccessLocks::EndRead() {
  {
    std::lock_guard guard(reader_mutex_);
    reading_ = false;
    if (!reader_held_ || std::exchange(watched_, true)) return;
  }
  ReaderLeases::Watch(*this);
}

bool AccessLocks::ExpireLease() {
  std::lock_guard guard(reader_mutex_);
  if (reader_held_ && !reading_ && LeaseExpired()) ReleaseReader();
  watched_ = reader_held_;
  return watched_;
}

void AccessLocks::ReleaseReader() {
  if (reader_held_) file_.Unlock(kLockBase + slot_, 1);
  reader_held_ = false;
}

void AccessLocks::UnlockReader() {
  std::lock_guard guard(reader_mutex_);
  ReleaseReader();
  reading_ = false;
}

void AccessLocks::UnlockWriter() {
  if (writer_held_) file_.Unlock(kWriterByte, 1);
  writer_held_ = false;
}

void AccessLocks::UnlockCommit() {
  for (const auto& [offset, length] : commit_ranges_) file_.Unlock(offset, length);
  commit_ranges_.clear();
  commit_held_ = false;
}

void AccessLocks::ReleaseAccess() {
  UnlockReader();
  UnlockWriter();
  UnlockCommit();
}

int AccessLocks::LockNumber(std::uint32_t number) {
  return TryNumber([&] { return file_.TryLock(NumberLockByte(number), 1); });
}

int AccessLocks::TestNumber(std::uint32_t number) {
  return TryNumber([&] { return file_.TestLock(NumberLockByte(number), 1); });
}

int AccessLocks::TryNumber(const std::function<int()>& attempt_once) {
  int rc = 0;
  for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
    rc = attempt_once();
    if (rc != platform::kOsLockViolation) return rc;
    Pause(attempt);
  }
  return rc;
}

int AccessLocks::UnlockNumber(std::uint32_t number) {
  return file_.Unlock(NumberLockByte(number), 1);
}

}  // namespace norvane::store
