/*
 * Draws 15-bit pseudo-random numbers from one additive generator that all threads share. The
 * public functions take the mutex and then call the Locked helpers, which expect it to be held;
 * std::mutex is not recursive, so a helper must not lock it again.
 */
#include "expr/random.h"

#include <array>
#include <mutex>

namespace norvane::views {

namespace {

struct AdditiveGenerator {
  std::array<std::uint32_t, 55> words{};
  int first = 54;
  int second = 23;
  bool seeded = false;
};

std::mutex generator_mutex;
AdditiveGenerator generator;

void SeedLocked(std::uint32_t x) {
  for (std::uint32_t& word : generator.words) {
    x = 17u - x * 1153374675u;
    word = x >> 16;
  }
  generator.first = 54;
  generator.second = 23;
  generator.seeded = true;
}

std::uint32_t DrawLocked() {
  if (!generator.seeded) SeedLocked(1);
  // Both indexes step down together and wrap from 0 to 54, so their distance around the ring stays
  // the same.
  generator.first = generator.first == 0 ? 54 : generator.first - 1;
  generator.second = generator.second == 0 ? 54 : generator.second - 1;
  generator.words[generator.first] += generator.words[generator.second];
  return generator.words[generator.first] & 0x7FFF;
}

}  // namespace

void SeedRandom(std::uint32_t seed) {
  std::lock_guard lock(generator_mutex);
  SeedLocked(seed);
}

std::uint32_t DrawRandom() {
  std::lock_guard lock(generator_mutex);
  return DrawLocked();
}

std::int32_t RandomBetween(std::int32_t low, std::int32_t high) {
  if (low == high) return low;
  std::uint32_t r = 0;
  {
    std::lock_guard lock(generator_mutex);
    const std::uint32_t r1 = DrawLocked(), r2 = DrawLocked(), r3 = DrawLocked();
    // Only the low 2 bits of r1 survive the shift, giving 2 + 15 + 15 = 32 bits.
    r = (r1 << 30) + (r2 << 15) + r3;
  }
  const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
  const std::uint32_t offset = span == 0 ? r : r % span;  // the full 32-bit range has no modulus
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + offset);
}

}  // namespace norvane::views
