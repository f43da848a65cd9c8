#include "drivers/flat_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "platform/os_error.h"

namespace norvane::drivers {
namespace {

constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint64_t kLockLength = 1;
constexpr auto kLockPause = std::chrono::seconds(1);
constexpr auto kWaitPause = std::chrono::milliseconds(20);
constexpr int kWriteLockAttempts = 10;

}  // namespace

int FlatFile::Open(const std::string& name, unsigned mode) {
  std::unique_ptr<platform::File> file;
  if (int error = platform::File::Open(name, mode, platform::Create::kNo, file))
    return error::Open(error);
  if (int error = file->Size(size_)) return error::System(error);
  file_ = std::move(file);
  read_only_ = (mode & platform::kAccessMask) == platform::kAccessRead;
  shared_ = (mode & platform::kShareMask) == platform::kShareDenyNone;
  dirty_ = false;
  lock_count_ = 0;
  DropBuffer();
  return 0;
}

int FlatFile::Close() {
  if (!file_) return 0;
  const int error = Flush();
  // Releases the lock whatever its nesting depth, while the handle still exists.
  if (lock_count_ > 0) file_->Unlock(kLockOffset, kLockLength);
  lock_count_ = 0;
  file_.reset();
  DropBuffer();
  return error;
}

void FlatFile::set_quickscan(bool on) {
  quickscan_ = on;
  DropBuffer();
}

void FlatFile::set_buffer_size(std::size_t bytes) {
  buffer_size_ = bytes;
  DropBuffer();
}

// If the query fails, the last known size is returned.
std::uint64_t FlatFile::Size() {
  if (file_ && shared_ && !quickscan_) {
    std::uint64_t size = 0;
    if (file_->Size(size) == 0) size_ = size;
  }
  return size_;
}

int FlatFile::Read(std::uint64_t offset, char* data, std::size_t length, std::size_t& got) {
  got = 0;
  if (!quickscan_ || length > buffer_size_) return file_->Read(offset, data, length, got) ? error::kAccessDenied : 0;
  const bool inside = offset >= buffer_offset_ &&
                      offset + length <= buffer_offset_ + buffer_length_;
  if (!inside) {
    buffer_.resize(buffer_size_);
    DropBuffer();
    if (file_->Read(offset, buffer_.data(), buffer_size_, buffer_length_)) return error::kAccessDenied;
    buffer_offset_ = offset;
  }
  const std::uint64_t skip = offset - buffer_offset_;
  got = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_length_ - skip));
  std::memcpy(data, buffer_.data() + skip, got);
  return 0;
}

int FlatFile::Write(std::uint64_t offset, const char* data, std::size_t length) {
  DropBuffer();
  dirty_ = true;
  if (file_->Write(offset, data, length)) return error::kAccessDenied;
  size_ = std::max(size_, offset + length);
  return 0;
}

int FlatFile::EndOffset(std::uint64_t& offset) {
  if (file_->Size(offset)) return error::kAccessDenied;
  size_ = offset;
  return 0;
}

int FlatFile::Truncate() {
  DropBuffer();
  if (file_->SetSize(0)) return error::kAccessDenied;
  size_ = 0;
  return 0;
}

int FlatFile::Flush() {
  if (!dirty_) return 0;
  dirty_ = false;
  return file_->Flush() ? error::kAccessDenied : 0;
}

int FlatFile::Lock(int seconds) {
  if (lock_count_ > 0) {
    ++lock_count_;
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const int error = file_->TryLock(kLockOffset, kLockLength);
    if (error == 0) break;
    if (error != platform::kOsLockViolation) return error::System(error);
    if (seconds >= 0 && std::chrono::steady_clock::now() >= deadline) return error::System(error);
    std::this_thread::sleep_for(seconds < 0 ? kWaitPause : kLockPause);
  }
  lock_count_ = 1;
  return 0;
}

void FlatFile::Unlock() {
  if (lock_count_ == 0) return;
  if (--lock_count_ == 0) file_->Unlock(kLockOffset, kLockLength);
}

int FlatFile::BeginWrite() {
  if (!shared_) return 0;
  if (lock_count_ > 0) {
    ++lock_count_;
    return 0;
  }
  for (int attempt = 0; attempt < kWriteLockAttempts; ++attempt) {
    if (file_->TryLock(kLockOffset, kLockLength) == 0) {
      lock_count_ = 1;
      return 0;
    }
    std::this_thread::sleep_for(kWaitPause);
  }
  return error::kAccessDenied;
}

void FlatFile::EndWrite() {
  // Mirrors the test in BeginWrite, so an unshared file does not lose a level taken through Lock.
  if (shared_) Unlock();
}

}  // namespace norvane::drivers
