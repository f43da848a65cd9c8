/*
 * Moves whole blocks between memory and the platform file, passing them through the cipher when an
 * owner was given. The same Apply call serves both directions and takes the file offset, so bytes
 * must be deciphered at the offset they were written to. Misaligned offsets or lengths go to
 * internal_error::Fail ahead of any file access.
 */
#include "store/store_file.h"

#include "store/internal_errors.h"

namespace norvane::store {

StoreFile::StoreFile(std::unique_ptr<platform::File> file, std::string_view owner)
    : file_(std::move(file)) {
  if (!owner.empty()) cipher_.emplace(owner);
}

int StoreFile::Read(std::uint64_t offset, char* buffer, std::size_t length, std::size_t& got) {
  if (offset % kCipherBlock != 0 || length % kCipherBlock != 0) {
    internal_error::Fail(internal_error::kReadSizeNotBlock);
  }
  got = 0;
  const int rc = file_->Read(offset, buffer, length, got);
  if (rc == 0 && cipher_) cipher_->Apply(offset, buffer, got);
  return rc;
}

int StoreFile::Write(std::uint64_t offset, std::string& data) {
  if (offset % kCipherBlock != 0 || data.size() % kCipherBlock != 0) {
    internal_error::Fail(internal_error::kWriteSizeNotBlock);
  }
  // From here on data holds the enciphered bytes, so a caller that still needs the plain text must
  // keep its own copy.
  Encipher(offset, data);
  return file_->Write(offset, data.data(), data.size());
}

int StoreFile::WriteGathered(std::uint64_t offset, std::span<const std::string_view> pieces) {
  if (offset % kCipherBlock != 0) internal_error::Fail(internal_error::kWriteSizeNotBlock);
  for (std::string_view piece : pieces) {
    if (piece.size() % kCipherBlock != 0) internal_error::Fail(internal_error::kWriteSizeNotBlock);
  }
  // Without a cipher nothing has to change, so the pieces go out without being joined.
  if (!cipher_) return file_->WriteGathered(offset, pieces);
  std::string joined;  // enciphered in a copy: the pieces stay plain
  for (std::string_view piece : pieces) joined += piece;
  return Write(offset, joined);
}

void StoreFile::Encipher(std::uint64_t offset, std::string& plain) const {
  if (cipher_) cipher_->Apply(offset, plain.data(), plain.size());
}

}  // namespace norvane::store
