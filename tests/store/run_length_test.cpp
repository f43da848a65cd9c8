#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/run_length.h"

namespace norvane::store {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Bytes without four equal in a row.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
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

// The stream written the plain way: every stretch of four or more equal bytes
// is a run, everything else literals. Nothing when there is no run.
std::optional<std::string> ByteByByteStream(const std::string& plain) {
  const auto put_count = [](std::size_t value, std::string& out) {
    for (; value >= 0x80; value >>= 7) out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    out.push_back(static_cast<char>(value));
  };
  std::string out;
  std::size_t literal_start = 0;
  for (std::size_t i = 0; i < plain.size();) {
    std::size_t j = i + 1;
    while (j < plain.size() && plain[j] == plain[i]) ++j;
    if (j - i >= 4) {
      put_count(i + 1 - literal_start, out);
      out.append(plain, literal_start, i + 1 - literal_start);
      put_count(j - i - 1, out);
      literal_start = j;
    }
    i = j;
  }
  if (literal_start == 0) return std::nullopt;
  put_count(plain.size() - literal_start, out);
  out.append(plain, literal_start);
  return out;
}

TEST(RunLength, FindsEveryRunWhereverItStarts) {
  // Stretches of one to seven equal bytes from a two-letter alphabet put runs
  // and near-runs (three equal bytes) at every offset; long literal stretches
  // and long runs need two- and three-byte counts.
  std::mt19937 random(7);
  std::vector<std::string> cases = {
      "aabbbb", "abbbcccc", "aaabaaaab", "abcabcddddx",
      Pattern(200) + std::string(3, 'q') + std::string(130, 'r'),
      Pattern(16400) + std::string(20000, 's'),
  };
  for (int n = 0; n < 300; ++n) {
    std::string plain;
    const std::size_t length = random() % 120;
    while (plain.size() < length) plain.append(1 + random() % 7, static_cast<char>('a' + random() % 2));
    cases.push_back(plain);
  }
  for (const std::string& plain : cases) {
    const std::optional<std::string> expected = ByteByByteStream(plain);
    std::string stream = "kept";
    ASSERT_EQ(CompressRuns(plain, stream), expected.has_value()) << plain.substr(0, 100);
    EXPECT_EQ(stream, "kept" + expected.value_or("")) << plain.substr(0, 100);
    if (expected) {
      std::string back;
      ASSERT_TRUE(DecompressRuns(std::string_view(stream).substr(4), plain.size(), back));
      EXPECT_EQ(back, plain);
    }
  }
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

// Decoding piece by piece gives the plain bytes as far as asked, whatever
// the steps (ends inside runs, groups without literals, the very end), and
// the same piece twice or a shorter one after it changes nothing; asking past
// the plain end is refused.
TEST(RunLength, DecodesPieceByPiece) {
  const std::string plain = "ab" + std::string(9, 'c') + "def" + std::string(200, ' ') + "g" + std::string(5, 'h');
  std::string stream;
  ASSERT_TRUE(CompressRuns(plain, stream));
  // Literals "x", then a group of no literals repeating the 'x' 4 more times.
  const std::string handmade = Bytes({1, 'x', 2, 0, 2, 2, 'y', 'z'});
  struct Case {
    std::string_view stream;
    std::string expected;
    bool compressed;
  };
  RunDecoder decoder;
  for (const Case& c : {Case{stream, plain, true}, Case{handmade, "xxxxxyz", true}, Case{plain, plain, false}}) {
    for (std::size_t step : {1, 3, 40, 1000}) {
      decoder.Start(c.stream, c.expected.size(), c.compressed);
      for (std::size_t end = 0;; end = std::min(end + step, c.expected.size())) {
        ASSERT_TRUE(decoder.DecodeTo(end));
        ASSERT_TRUE(decoder.DecodeTo(end / 2));
        ASSERT_GE(decoder.plain().size(), end);
        ASSERT_EQ(decoder.plain(), std::string_view(c.expected).substr(0, decoder.plain().size())) << end;
        if (end == c.expected.size()) break;
      }
      EXPECT_FALSE(decoder.DecodeTo(c.expected.size() + 1));
    }
  }
}

}  // namespace
}  // namespace norvane::store
