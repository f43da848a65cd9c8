#pragma once
// The physical file under a store: positioned reads and writes in whole
// 64-byte blocks, passed through the owner cipher when there is one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "store/cipher.h"

namespace norvane::store {

class StoreFile {
 public:
  StoreFile(std::unique_ptr<platform::File> file, std::string_view owner);

  // Reads up to `length` bytes at `offset` into `buffer`; `got` tells how
  // many. Returns an operating-system error number (0 on success).
  int Read(std::uint64_t offset, char* buffer, std::size_t length, std::size_t& got);
  // Writes `data` at `offset`; `data` is enciphered in place when needed.
  int Write(std::uint64_t offset, std::string& data);
  // Writes the pieces one after another from `offset`; each is a whole
  // number of blocks and stays as it is.
  int WriteGathered(std::uint64_t offset, std::span<const std::string_view> pieces);
  int Flush() { return file_->Flush(); }
  int Size(std::uint64_t& size) { return file_->Size(size); }
  int SetSize(std::uint64_t size) { return file_->SetSize(size); }
  platform::File& file() { return *file_; }
  bool enciphered() const { return cipher_.has_value(); }
  // The file bytes that `plain` at `offset` becomes (for comparisons).
  void Encipher(std::uint64_t offset, std::string& plain) const;

 private:
  std::unique_ptr<platform::File> file_;
  std::optional<Cipher> cipher_;
};

}  // namespace norvane::store
