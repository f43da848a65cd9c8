#pragma once
// An open plain file as the binary and delimited-text drivers use it: reads
// through an optional read buffer (QUICKSCAN), writes straight to the file,
// the size as last known, and the nesting lock on the file's first byte.
//
// With QUICKSCAN on, reads are served from the buffer while they fall inside
// it. With QUICKSCAN off every read goes to the file, and a shared file reads
// its size again before each positioning, so bytes other processes appended
// become visible.
//
// Functions return driver error codes: 0, 5 for failed transfers, or the
// open errors of OpenError.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace norvane::drivers {

class FlatFile {
 public:
  // Opens an existing file with the access and sharing bits of `mode`.
  int Open(const std::string& name, unsigned mode);
  int Close();  // flushes first
  bool is_open() const { return file_ != nullptr; }

  bool read_only() const { return read_only_; }
  bool shared() const { return shared_; }

  void set_quickscan(bool on);
  bool quickscan() const { return quickscan_; }
  void set_buffer_size(std::size_t bytes);
  std::size_t buffer_size() const { return buffer_size_; }

  // The size as last known; a shared file without QUICKSCAN asks the system.
  std::uint64_t Size();
  // Reads up to `length` bytes at `offset`.
  int Read(std::uint64_t offset, char* data, std::size_t length, std::size_t& got);
  // Writes all `length` bytes at `offset` (a short write gives 5).
  int Write(std::uint64_t offset, const char* data, std::size_t length);
  // The offset at which an append lands: the system's size of the file.
  int EndOffset(std::uint64_t& offset);
  int Truncate();
  int Flush();

  // The file lock, nesting: Lock takes the first byte on the first level,
  // Unlock releases it when the count returns to 0. `seconds` < 0 waits
  // without limit; otherwise retries once a second until the time has
  // passed, then gives 300 + the system's error.
  int Lock(int seconds);
  void Unlock();
  int lock_count() const { return lock_count_; }
  // The lock a write in a shared file takes (5 when it cannot be had).
  int BeginWrite();
  void EndWrite();

 private:
  void DropBuffer() { buffer_length_ = 0; }

  std::unique_ptr<platform::File> file_;
  bool read_only_ = false;
  bool shared_ = false;
  bool quickscan_ = false;
  bool dirty_ = false;
  std::uint64_t size_ = 0;
  std::size_t buffer_size_ = 512;
  std::vector<char> buffer_;
  std::uint64_t buffer_offset_ = 0;
  std::size_t buffer_length_ = 0;
  int lock_count_ = 0;
};

}  // namespace norvane::drivers
