#pragma once
// The owner-password encipherment of a store file: a stream cipher over
// 64-byte blocks, keyed from the owner text, with the block counter taken
// from the file offset so that any run of whole blocks can be transformed in
// place on its own. The same owner text always gives the same transform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvane::store {

inline constexpr std::size_t kCipherBlock = 64;

class Cipher {
 public:
  // The key is derived once per owner text and process.
  explicit Cipher(std::string_view owner);
  // Transforms `length` bytes (a multiple of 64) that lie at file `offset`
  // (a multiple of 64). The transform is its own inverse.
  void Apply(std::uint64_t offset, char* data, std::size_t length) const;

 private:
  std::array<unsigned char, 32> key_{};
};

}  // namespace norvane::store
