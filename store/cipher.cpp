/*
 * Turns an owner text into a ChaCha20 key and XORs file bytes with its keystream. The constructor
 * takes the key from a process-wide cache, which runs the slow Argon2id derivation only on a miss;
 * Apply then needs just that key and the file offset.
 */
#include "store/cipher.h"

#include <sodium.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace norvane::store {
namespace {

using Key = std::array<unsigned char, crypto_stream_chacha20_KEYBYTES>;

// Fixed so that an owner text always yields the same key.
constexpr unsigned char kSalt[crypto_pwhash_SALTBYTES] = {
    'n', 'o', 'r', 'v', 'a', 'n', 'e', '-', 's', 't', 'o', 'r', 'e', '-', 'k', '1'};
constexpr unsigned char kNonce[crypto_stream_chacha20_NONCEBYTES] = {};

Key DeriveKey(std::string_view owner) {
  Key key{};
  if (crypto_pwhash(key.data(), key.size(), owner.data(), owner.size(), kSalt,
                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    // Thrown before anything enters the cache, so a later call with the same owner text tries
    // again.
    throw std::runtime_error("the cipher key cannot be derived");
  }
  return key;
}

// Derived keys by a digest of the owner text, so the text itself is not kept.
Key CachedKey(std::string_view owner) {
  static std::mutex mutex;
  static std::map<std::string, Key> keys;
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("the cipher library cannot start");
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(owner.data()),
                     owner.size(), nullptr, 0);
  const std::string id(reinterpret_cast<const char*>(digest), sizeof digest);
  // Held through the derivation, so threads bringing the same new owner text derive its key once.
  std::lock_guard lock(mutex);
  auto it = keys.find(id);
  if (it == keys.end()) it = keys.emplace(id, DeriveKey(owner)).first;
  return it->second;
}

}  // namespace

Cipher::Cipher(std::string_view owner) {
  const Key key = CachedKey(owner);
  std::copy(key.begin(), key.end(), key_.begin());
}

void Cipher::Apply(std::uint64_t offset, char* data, std::size_t length) const {
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  // Offset 128 starts at keystream block 2; an offset inside a block would round down and misalign
  // the keystream.
  crypto_stream_chacha20_xor_ic(bytes, bytes, length, kNonce, offset / kCipherBlock, key_.data());
}

}  // namespace norvane::store
