#pragma once
// A byte stream that lives in memory while it is small and moves to a
// temporary file when it would grow beyond kStreamMemoryLimit bytes. On
// disk, appends are collected in a block of that size; an append of more
// than that goes straight to the file. The temporary file is deleted when
// the stream is closed or destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace norvane::views {

inline constexpr std::size_t kStreamMemoryLimit = 16384;
// The error of a read beyond the end of a stream (end of file).
inline constexpr int kEndOfStream = 38;

class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Both return 0 or an operating-system error.
  int Append(const void* data, std::size_t length);
  int Append(const std::string& bytes) { return Append(bytes.data(), bytes.size()); }
  // Reads `length` bytes at `offset`; reading beyond the end is kEndOfStream.
  int Read(std::uint64_t offset, void* out, std::size_t length);

  std::uint64_t size() const { return size_; }
  bool on_disk() const { return file_ != nullptr; }
  // Drops the contents and deletes the temporary file.
  void Close();

 private:
  int MoveToFile();
  int FlushBlock();

  std::string buffer_;  // the whole stream in memory, or the block not yet written
  std::unique_ptr<platform::File> file_;
  std::string path_;
  std::uint64_t written_ = 0;  // bytes in the file
  std::uint64_t size_ = 0;
};

// Reads a stream that has moved to its file through a buffer of one block
// (blocks lie at multiples of the block size), so that neighbouring reads in
// either direction come from memory; a stream still in memory is read
// directly. Only for a stream that no longer grows.
class StreamReader {
 public:
  StreamReader(Stream& stream, std::size_t block_size)
      : stream_(stream), block_size_(block_size) {}

  // As Stream::Read.
  int Read(std::uint64_t offset, void* out, std::size_t length);

 private:
  bool Holds(std::uint64_t offset, std::size_t length) const;
  // Reads the block that starts at `start` (shorter at the stream's end).
  int Load(std::uint64_t start);

  Stream& stream_;
  std::size_t block_size_;
  std::string block_;
  std::uint64_t block_start_ = 0;
};

}  // namespace norvane::views
