// The shared additive generator and RANDOM.

#include <array>

#include "expr_fixture.h"
#include "expr/random.h"

namespace norvane::views::test {
namespace {

// The first draws after seeding with `seed`, computed from the generator's
// definition: words from the seed, indices moving down from 54 and 23.
std::array<std::uint32_t, 60> ReferenceDraws(std::uint32_t seed) {
  // Unsigned arithmetic wraps modulo 2^32, which the multiplication in the seeding step relies on.
  std::array<std::uint32_t, 55> words{};
  std::uint32_t x = seed;
  for (auto& word : words) {
    x = 17u - x * 1153374675u;
    word = x >> 16;
  }
  std::array<std::uint32_t, 60> draws{};
  int i = 54, j = 23;
  for (auto& draw : draws) {
    // Adding 54 modulo 55 steps an index down by one and takes 0 back to 54, so the first draw
    // uses words 53 and 22.
    i = (i + 54) % 55;
    j = (j + 54) % 55;
    words[i] += words[j];
    // The whole sum stays in the table for later draws; only its low 15 bits are returned.
    draw = words[i] & 0x7FFF;
  }
  return draws;
}

TEST(RandomTest, DrawsFollowTheAdditiveGenerator) {
  for (std::uint32_t seed : {1u, 12345u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    // Sixty draws exceed the 55 words, so the last five add to words that were already summed
    // once.
    for (std::uint32_t expected : ReferenceDraws(seed)) EXPECT_EQ(DrawRandom(), expected);
  }
}

TEST(RandomTest, RandomCombinesThreeDraws) {
  const auto draws = ReferenceDraws(99);
  // The shift by 30 keeps only the lowest two bits of the first draw, giving 2 + 15 + 15 = 32
  // bits.
  const std::uint32_t r = (draws[0] << 30) + (draws[1] << 15) + draws[2];
  SeedRandom(99);
  EXPECT_EQ(RandomBetween(10, 19), static_cast<std::int32_t>(10 + r % 10));
  SeedRandom(99);
  // The full range has 2^32 values, a count that does not fit in 32 bits, so r is the offset
  // itself with no remainder taken.
  EXPECT_EQ(RandomBetween(std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max()),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::min()) + r));
}

class RandomExpressionTest : public ExprTest {};

TEST_F(RandomExpressionTest, StaysInRangeAndEqualBoundsDoNotDraw) {
  SeedRandom(5);
  for (int i = 0; i < 200; ++i) {
    const int value = std::stoi(EVALUATE("RANDOM(-3, 3)"));
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 3);
  }
  SeedRandom(5);
  const std::uint32_t first = DrawRandom();
  SeedRandom(5);
  EXPECT_EQ(EVALUATE("RANDOM(8, 8)"), "8");
  EXPECT_EQ(DrawRandom(), first);
}

}  // namespace
}  // namespace norvane::views::test
