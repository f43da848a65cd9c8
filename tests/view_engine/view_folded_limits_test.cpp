// Folded limits of case-sensitive text ranges: both limits are texts the
// range admits, and every text it admits folds to a place between them;
// checked against every text of two characters, in the default collating
// order and in one where upper and lower case interleave.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/platform/temp_dir.h"
#include "text/locale.h"
#include "views/view_folded_limits.h"

namespace norvane::views {
namespace {

using ScratchDirectory = platform::testing::TempDir;

std::optional<TextBound> Bound(std::string_view text, bool inclusive) {
  return TextBound{text, inclusive};
}

bool Admits(std::string_view text, const std::optional<TextBound>& low,
            const std::optional<TextBound>& high) {
  if (low) {
    const int order = CollateCompare(text, low->text);
    if (order < 0 || (order == 0 && !low->inclusive)) return false;
  }
  if (high) {
    const int order = CollateCompare(text, high->text);
    if (order > 0 || (order == 0 && !high->inclusive)) return false;
  }
  return true;
}

// The order of a case-insensitive key.
int CompareFolded(std::string_view a, std::string_view b) {
  return CollateCompare(ToLower(a), ToLower(b));
}

class FoldedLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLocale(); }
  void TearDown() override { ResetLocale(); }

  // Checks the limits of the bounds against every text of two characters.
  static void CheckAgainstEveryText(const std::optional<TextBound>& low,
                                    const std::optional<TextBound>& high) {
    const std::optional<FoldedLimits> limits = FindFoldedLimits(2, low, high);
    bool any = false;
    for (int first = 0; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        const std::string text{static_cast<char>(first), static_cast<char>(second)};
        if (!Admits(text, low, high)) continue;
        any = true;
        ASSERT_TRUE(limits);
        ASSERT_GE(CompareFolded(text, limits->least), 0) << first << " " << second;
        ASSERT_LE(CompareFolded(text, limits->greatest), 0) << first << " " << second;
      }
    }
    ASSERT_EQ(limits.has_value(), any);
    if (!limits) return;
    EXPECT_EQ(limits->least.size(), 2u);
    EXPECT_EQ(limits->greatest.size(), 2u);
    EXPECT_TRUE(Admits(limits->least, low, high));
    EXPECT_TRUE(Admits(limits->greatest, low, high));
  }

  // Random bounds of up to three characters (longer than the texts) from
  // characters around the case boundaries.
  static void CheckRandomBounds(unsigned seed) {
    const std::string alphabet = " \x1f" "ABHPZ[_`abhpz\x7f\xff";
    std::mt19937 random(seed);
    auto text = [&] {
      std::string chosen(random() % 4, ' ');
      for (char& c : chosen) c = alphabet[random() % alphabet.size()];
      return chosen;
    };
    for (int i = 0; i < 6; ++i) {
      const std::string low_text = text(), high_text = text();
      const std::optional<TextBound> low =
          random() % 4 == 0 ? std::nullopt : Bound(low_text, random() % 2 == 0);
      const std::optional<TextBound> high =
          random() % 4 == 0 ? std::nullopt : Bound(high_text, random() % 2 == 0);
      SCOPED_TRACE("low '" + (low ? low_text : "-") + "' high '" + (high ? high_text : "-") + "'");
      CheckAgainstEveryText(low, high);
    }
  }
};

TEST_F(FoldedLimitsTest, LimitsOfANameRange) {
  // 'H' <= name < 'P': upper-case H to O first; lower case sorts after 'P'.
  const auto limits = FindFoldedLimits(5, Bound("H", true), Bound("P", false));
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->least, "H    ");
  // "P" followed by blanks and a character below a blank still sorts
  // before 'P'; folded, it comes after every other admitted text.
  EXPECT_EQ(limits->greatest, "P   \x1f");
}

TEST_F(FoldedLimitsTest, RangesThatAdmitNothingHaveNoLimits) {
  EXPECT_FALSE(FindFoldedLimits(5, Bound("P", true), Bound("H", false)));
  EXPECT_FALSE(FindFoldedLimits(5, Bound("Jones", false), Bound("Jones", false)));
  // Lower case sorts after upper case: nothing lies from 'a' up to 'Z'.
  EXPECT_FALSE(FindFoldedLimits(5, Bound("a", true), Bound("Z", true)));
  // Nothing comes below the lowest character five times; below four of
  // them come texts that go on below a blank.
  const std::string lowest(5, '\0');
  EXPECT_FALSE(FindFoldedLimits(5, std::nullopt, Bound(lowest, false)));
  EXPECT_TRUE(FindFoldedLimits(5, std::nullopt, Bound(lowest.substr(0, 4), false)));
  EXPECT_TRUE(FindFoldedLimits(5, Bound("Jones", true), Bound("Jones", true)));
}

TEST_F(FoldedLimitsTest, EveryAdmittedTextLiesWithinTheLimits) {
  CheckAgainstEveryText(Bound("H", true), Bound("P", false));
  CheckAgainstEveryText(Bound("h", false), std::nullopt);
  CheckAgainstEveryText(std::nullopt, Bound("Z[", true));
  CheckRandomBounds(11);
}

TEST_F(FoldedLimitsTest, EveryAdmittedTextLiesWithinTheLimitsInAnInterleavedOrder) {
  ScratchDirectory directory;
  const std::string path = directory / "program.ENV";
  std::ofstream(path, std::ios::binary) << "ZELCOLSEQ=AaBbHhPpZz\n";
  ApplyEnvironmentFile(path);
  ASSERT_LT(CollatingWeight('a'), CollatingWeight('B'));
  CheckAgainstEveryText(Bound("H", true), Bound("P", false));
  CheckRandomBounds(12);
}

TEST_F(FoldedLimitsTest, DigraphsLeaveNoLimits) {
  EXPECT_TRUE(FoldedLimitsApply());
  ScratchDirectory directory;
  const std::string path = directory / "program.ENV";
  std::ofstream(path, std::ios::binary) << "ZELDIGRAPH=\xe6" "ae\n";
  ApplyEnvironmentFile(path);
  EXPECT_FALSE(FoldedLimitsApply());
}

}  // namespace
}  // namespace norvane::views
