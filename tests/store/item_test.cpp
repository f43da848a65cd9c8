#include <gtest/gtest.h>

#include <string>

#include "store/item.h"

namespace norvane::store {
namespace {

// A string of `n` distinct-looking bytes, so that no shared length is found by accident.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(0x21 + i * 7 % 90));
  return s;
}

TEST(SharedLength, FindsTheFirstDifferenceAtEveryPosition) {
  // Lengths around the word size and the 63-byte packing limit; a difference
  // in the lowest and in the highest bit of the byte.
  for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u}) {
    const std::string a = Pattern(length);
    EXPECT_EQ(SharedLength(a, a), length);
    for (std::size_t at = 0; at < length; ++at) {
      for (const int bit : {0x01, 0x80}) {
        std::string b = a;
        b[at] = static_cast<char>(b[at] ^ bit);
        EXPECT_EQ(SharedLength(a, b), at) << length << " at " << at;
        EXPECT_EQ(SharedLength(b, a), at) << length << " at " << at;
      }
    }
  }
}

TEST(SharedLength, StopsAtTheShorterKeyAndAtTheLimit) {
  const std::string long_key = Pattern(70);
  const struct {
    std::size_t a_length;
    std::size_t b_length;
    std::size_t most;
    std::size_t expected;
  } cases[] = {
      {7, 70, std::string::npos, 7},    // a prefix of the other, either way round
      {70, 9, std::string::npos, 9},
      {64, 63, std::string::npos, 63},
      {70, 70, 63, 63},                 // the packing limit
      {70, 70, 8, 8},
      {70, 70, 9, 9},
      {70, 70, 0, 0},
      {5, 70, 63, 5},                   // the shorter key below the limit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SharedLength(long_key.substr(0, c.a_length), long_key.substr(0, c.b_length), c.most),
              c.expected)
        << c.a_length << " " << c.b_length << " " << c.most;
  }
}

}  // namespace
}  // namespace norvane::store
