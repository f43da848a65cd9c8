// String step distributions: percentiles of the built-in tables, a table
// computed between a first and a last value, descending order, and a
// character set left empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/step_distribution.h"

namespace norvane::framework {
namespace {

TEST(StringStep, PercentilesOfTheBuiltInTables) {
  StringStep three;
  three.init(step_controls::kLetters, lookup_mode::kThreeCharacters);
  StringStep two;
  two.init(step_controls::kLetters, lookup_mode::kTwoCharacters);
  const struct {
    StringStep& step;
    const char* value;
    int percentile;
  } cases[] = {
      {three, "AAA", 1}, {three, "Baker", 5}, {three, "BAKER", 5}, {three, "Zulu", 100},
      {two, "A", 1},     {two, "Brown", 7},   {two, "Q", 65},      {two, "Zz", 100},
  };
  for (const auto& c : cases) EXPECT_EQ(c.step.get_percentile(c.value), c.percentile) << c.value;
  EXPECT_EQ(three.get_value(5), "BAK");
  EXPECT_EQ(two.get_value(0), "  ");
  EXPECT_FALSE(three.needs_limits());
}

TEST(StringStep, ComputedTableRunsBetweenTheLimitsInEitherDirection) {
  StringStep step;
  step.init(step_controls::kLetters, lookup_mode::kComputed);
  ASSERT_TRUE(step.needs_limits());
  // The shared start "SM" becomes ROOT, and the steps are spread over what follows it, from "ITH"
  // to "YTHE".
  step.set_limits("SMITH", "SMYTHE");
  EXPECT_EQ(step.ROOT, "SM");
  EXPECT_EQ(step.get_value(1), "SMITHA");
  EXPECT_EQ(step.get_value(100), "SMYPCZ");  // one step below YTHE
  EXPECT_EQ(step.get_percentile("SMITH"), 1);
  EXPECT_EQ(step.get_percentile("SMOOT"), 37);  // O lies 6/16 of the way from I to Y
  // "SMZ" lies past the last value and is held at 100; in descending order the same value gives 1.
  EXPECT_EQ(step.get_percentile("SMZ"), 100);

  StringStep descending;
  descending.init(step_controls::kLetters | step_controls::kDescending, lookup_mode::kComputed);
  descending.set_limits("SMITH", "SMYTHE");
  EXPECT_EQ(descending.get_percentile("SMITH"), 100);
  EXPECT_EQ(descending.get_percentile("SMZ"), 1);
}

TEST(StringStep, AnEmptyCharacterSetStillSpansTheValues) {
  StringStep step;
  step.init(0, lookup_mode::kComputed);
  step.set_limits("AB", "CD");
  EXPECT_EQ(step.get_percentile("AB"), 1);
  EXPECT_EQ(step.get_percentile("CD"), 100);
  // Even with no character set chosen, values between the limits must keep their order.
  EXPECT_LT(step.get_percentile("B"), step.get_percentile("C"));
}

TEST(NumberSteps, SpreadEvenlyBetweenTheLimits) {
  LongStep ids;
  ids.set_limits("1", "1000001");
  EXPECT_EQ(ids.get_percentile("1"), 1);
  EXPECT_EQ(ids.get_percentile("500001"), 50);
  EXPECT_EQ(ids.get_percentile("1000001"), 100);
  EXPECT_EQ(ids.get_percentile("-5"), 1);
  EXPECT_EQ(ids.get_value(1), "1");
  EXPECT_EQ(ids.get_value(100), "1000001");
  // Percentiles 1 to 100 leave 99 steps, so number 50 is 49 steps up: 1 + 49 * 1000000 / 99 is
  // 494950 without its fraction. Values below the first limit, such as -5, are held at 1.
  EXPECT_EQ(ids.get_value(50), "494950");
  RealStep amounts;
  amounts.set_limits("0.5", "0.5");  // a single value: no division by zero
  EXPECT_EQ(amounts.get_percentile("0.5"), 1);
  amounts.set_limits("0", "9.9");
  // One step is 9.9 / 99 = 0.1, and percentile 2 is one step above 0.
  EXPECT_EQ(amounts.get_value(2), "0.1");
}

}  // namespace
}  // namespace norvane::framework
