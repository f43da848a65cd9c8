#pragma once
// The lock bytes of a store file: one-byte ranges at kLockBase + n, far
// beyond any data, locked and never written. Bytes 0 to 1022 are the reader
// slots, 1023 the writer byte, and 1024 + 1 + number the lock of a record or
// table number (both come from the file's one counter, so they never meet).

#include <cstdint>

namespace norvane::store {

inline constexpr std::uint64_t kLockBase = 0x80000000ull;
inline constexpr int kReaderSlots = 1023;
inline constexpr std::uint64_t kWriterByte = kLockBase + kReaderSlots;
inline constexpr std::uint64_t kNumberLockBase = kLockBase + 1024 + 1;

inline constexpr std::uint64_t NumberLockByte(std::uint32_t number) { return kNumberLockBase + number; }

}  // namespace norvane::store
