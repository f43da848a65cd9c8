#pragma once
// The runtime's shared additive random generator (55 words) and RANDOM.
// One generator serves the whole process.

#include <cstdint>

namespace norvane::views {

// Fills the 55 words from `seed`: before each word x becomes
// 17 - x * 1153374675 (mod 2^32), and the word is the upper 16 bits of x.
void SeedRandom(std::uint32_t seed);
// The next 15-bit draw; the generator seeds itself with 1 when unseeded.
std::uint32_t DrawRandom();
// A random integer from low to high: equal bounds give the bound without a draw.
std::int32_t RandomBetween(std::int32_t low, std::int32_t high);

}  // namespace norvane::views
