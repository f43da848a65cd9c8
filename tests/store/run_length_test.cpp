#include <gtest/gtest.h>

#include <string>

#include "store/run_length.h"

namespace norvane::store {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(RunLength, RoundTripsMixedContents) {
  const std::string cases[] = {
      "abcd" + std::string(300, 'x') + "efg" + std::string(5, '\0') + "h",
      std::string(4, 'z'),
      "ab" + std::string(20000, 'q') + "tail",
      std::string("aaab") + std::string(7, 'c') + "aaa",
  };
  for (const std::string& plain : cases) {
    std::string stream;
    ASSERT_TRUE(CompressRuns(plain, stream));
    std::string back;
    ASSERT_TRUE(DecompressRuns(stream, plain.size(), back));
    EXPECT_EQ(back, plain);
  }
}

TEST(RunLength, EncodesGroupsAsDescribed) {
  std::string stream;
  // "ab" then a run of five 'c': literals "abc", repeat 4, final literals "d".
  ASSERT_TRUE(CompressRuns("abcccccd", stream));
  EXPECT_EQ(stream, Bytes({3, 'a', 'b', 'c', 4, 1, 'd'}));
  // Ending with a run: the stream ends with the repeat and a literal count of 0.
  stream.clear();
  ASSERT_TRUE(CompressRuns("xyyyy", stream));
  EXPECT_EQ(stream, Bytes({2, 'x', 'y', 3, 0}));
  // Counts of 128 and more take two LEB128 bytes.
  stream.clear();
  ASSERT_TRUE(CompressRuns(std::string(201, 'r'), stream));
  EXPECT_EQ(stream, Bytes({1, 'r', 0xC8, 0x01, 0}));
}

TEST(RunLength, RefusesDataWithoutARun) {
  std::string stream = "kept";
  EXPECT_FALSE(CompressRuns("abcaaabbbcc", stream));
  EXPECT_EQ(stream, "kept");
}

TEST(RunLength, RejectsBrokenStreams) {
  std::string out;
  const struct {
    std::string stream;
    std::size_t plain_size;
  } cases[] = {
      {Bytes({3, 'a', 'b'}), 3},                 // literals cut off
      {Bytes({1, 'a', 10}), 5},                  // repeat past the plain size
      {Bytes({5, 'a', 'b', 'c', 'd', 'e'}), 3},  // literals past the plain size
      {Bytes({1, 'a'}), 4},                      // ends before the output is complete
      {Bytes({0, 3}), 3},                        // repeat with nothing to repeat
      {Bytes({0x80, 0x80, 0x80, 0x80, 0x01}), 9},  // count too long
  };
  for (const auto& c : cases) {
    out.clear();
    EXPECT_FALSE(DecompressRuns(c.stream, c.plain_size, out)) << c.stream.size();
  }
}

}  // namespace
}  // namespace norvane::store
