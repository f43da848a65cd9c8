/*
 * Holds appended bytes in memory and moves them to a temporary file once they would pass
 * kStreamMemoryLimit. From then on buffer_ holds only the tail not yet written, and a read flushes
 * it first so that the file has all the bytes. Close discards everything and leaves the stream
 * empty.
 */
#include "views/view_stream.h"

#include <cstring>

namespace norvane::views {
namespace {

constexpr int kEndOfFile = 38;

}  // namespace

Stream::~Stream() { Close(); }

void Stream::Close() {
  // The file was opened denying all sharing, so it is closed before it is deleted.
  file_.reset();
  if (!path_.empty()) platform::DeleteFile(path_);
  path_.clear();
  buffer_.clear();
  written_ = 0;
  size_ = 0;
}

int Stream::MoveToFile() {
  if (int error = platform::CreateTempFile("nvw", "", path_)) return error;
  const unsigned mode = platform::kAccessReadWrite | platform::kShareDenyAll;
  if (int error = platform::File::Open(path_, mode, platform::Create::kIfMissing, file_))
    return error;
  return FlushBlock();
}

int Stream::FlushBlock() {
  if (buffer_.empty()) return 0;
  if (int error = file_->Write(written_, buffer_.data(), buffer_.size())) return error;
  written_ += buffer_.size();
  buffer_.clear();
  return 0;
}

int Stream::Append(const void* data, std::size_t length) {
  if (!file_ && buffer_.size() + length > kStreamMemoryLimit) {
    if (int error = MoveToFile()) return error;
  }
  if (file_ && length > kStreamMemoryLimit) {
    // The buffered bytes precede this data and must reach the file first.
    if (int error = FlushBlock()) return error;
    if (int error = file_->Write(written_, data, length)) return error;
    written_ += length;
  } else {
    if (file_ && buffer_.size() + length > kStreamMemoryLimit) {
      if (int error = FlushBlock()) return error;
    }
    buffer_.append(static_cast<const char*>(data), length);
  }
  size_ += length;
  return 0;
}

int Stream::Read(std::uint64_t offset, void* out, std::size_t length) {
  // Tested as a difference because offset + length could overflow: with size 10, offset 8 and
  // length 3, 3 > 2 fails.
  if (offset > size_ || length > size_ - offset) return kEndOfFile;
  if (!file_) {
    std::memcpy(out, buffer_.data() + offset, length);
    return 0;
  }
  if (int error = FlushBlock()) return error;
  std::size_t got = 0;
  if (int error = file_->Read(offset, out, length, got)) return error;
  return got == length ? 0 : kEndOfFile;
}

}  // namespace norvane::views
