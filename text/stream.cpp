/*
 * Bytes enter through Append and collect in buffer_; whether file_ is set decides what that buffer
 * means. Without a file it is the whole stream, with one it is the tail that belongs at offset
 * written_, so size_ equals written_ plus the buffered bytes. Reads from the file flush that tail
 * first. StreamReader sits above Stream::Read and serves small reads on disk from one cached
 * block.
 */
#include "text/stream.h"

#include <algorithm>
#include <cstring>

namespace norvane::views {

Stream::~Stream() { Close(); }

void Stream::Close() {
  // The file is released before it is deleted by name, because it was opened denying all sharing.
  // Clearing path_ makes a second Close harmless, such as the destructor's.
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
  // The offset and the buffer change only after a successful write, so a failure keeps the block
  // pending.
  if (int error = file_->Write(written_, buffer_.data(), buffer_.size())) return error;
  written_ += buffer_.size();
  buffer_.clear();
  return 0;
}

int Stream::Append(const void* data, std::size_t length) {
  // Exactly 16384 bytes still fit in memory. With 16000 held, 385 more make 16385: the 16000 go to
  // the file and the 385 start a new block.
  if (!file_ && buffer_.size() + length > kStreamMemoryLimit) {
    if (int error = MoveToFile()) return error;
  }
  if (file_ && length > kStreamMemoryLimit) {
    // Pending bytes precede this data in the stream, so they must be written first.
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
  // Comparing with size_ - offset avoids overflow in offset + length. At size 100, 20 bytes from
  // offset 90 fail because only 10 are left.
  if (offset > size_ || length > size_ - offset) return kEndOfStream;
  if (!file_) {
    std::memcpy(out, buffer_.data() + offset, length);
    return 0;
  }
  if (int error = FlushBlock()) return error;
  std::size_t got = 0;
  if (int error = file_->Read(offset, out, length, got)) return error;
  return got == length ? 0 : kEndOfStream;
}

bool StreamReader::Holds(std::uint64_t offset, std::size_t length) const {
  return offset >= block_start_ && offset + length <= block_start_ + block_.size();
}

int StreamReader::Load(std::uint64_t start) {
  const std::uint64_t size = stream_.size();
  block_start_ = start;
  const std::uint64_t left = start < size ? size - start : 0;
  block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(block_size_, left)));
  const int error = stream_.Read(start, block_.data(), block_.size());
  // An empty block makes Holds false, so a failed load cannot serve stale bytes.
  if (error) block_.clear();
  return error;
}

int StreamReader::Read(std::uint64_t offset, void* out, std::size_t length) {
  if (!stream_.on_disk()) return stream_.Read(offset, out, length);
  char* to = static_cast<char*>(out);
  while (length > 0) {
    if (!Holds(offset, 1)) {
      if (int error = Load(offset - offset % block_size_)) return error;
      // Still not held after loading means the offset is at or past the end. Parts copied in
      // earlier rounds stay in `out`.
      if (!Holds(offset, 1)) return kEndOfStream;
    }
    const auto part = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, block_start_ + block_.size() - offset));
    std::memcpy(to, block_.data() + (offset - block_start_), part);
    to += part;
    offset += part;
    length -= part;
  }
  return 0;
}

}  // namespace norvane::views
