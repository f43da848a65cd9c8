/*
 * Checks how a setting's value splits into list items and how environment text becomes name and
 * value pairs. The parsing test feeds in one text that mixes good and odd lines, so its checks
 * find each setting by position and depend on which lines are dropped. The last test covers a path
 * that cannot be read.
 */
#include "text/environment_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::views {
namespace {

using Items = std::vector<std::string>;

TEST(EnvironmentFileTest, SplitItems) {
  const std::pair<std::string, Items> cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a b  c", {"a", "b", "c"}},
      {"a , b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"open", {"open"}},
      {"", {}},
  };
  for (const auto& [value, items] : cases) EXPECT_EQ(SplitItems(value), items) << value;
}

TEST(EnvironmentFileTest, LinesNamesAndValues) {
  const std::string long_name(40, 'N');
  const std::string long_value(1100, 'v');
  const auto settings = ParseEnvironmentText(
      "A=1\r\n"
      "no equals\n"
      "=nameless\n"
      " B C = two words  \t \n"
      "D\tignored=x\n" +
      long_name + "=n\n" +
      "E=" + long_value + "\n" +
      "F=<9>tab<10><300>\n"
      "G=<<65>\n"
      "H=<\n"
      "I=after\x1Anever=1\n");
  // Eleven lines give nine settings: the one without an equals sign and the one without a name are
  // dropped. The size is asserted first because the checks below index up to 8.
  ASSERT_EQ(settings.size(), 9u);
  EXPECT_EQ(settings[0].name, "A");
  EXPECT_EQ(settings[0].value, "1");
  EXPECT_EQ(settings[1].name, "BC");
  EXPECT_EQ(settings[1].value, "two words");
  EXPECT_EQ(settings[2].name, "D");  // a control character ends the name
  EXPECT_EQ(settings[3].name, std::string(31, 'N'));
  EXPECT_EQ(settings[4].value, std::string(1024, 'v'));
  EXPECT_EQ(settings[5].value, "\ttab\n,");  // 300 keeps its low byte
  EXPECT_EQ(settings[6].value, "<65>");
  EXPECT_EQ(settings[7].value, "<");
  EXPECT_EQ(settings[8].value, "after");
}

TEST(EnvironmentFileTest, MissingFileReadsAsNothing) {
  EXPECT_FALSE(ReadEnvironmentFile("/nonexistent/dir/program.ENV"));
}

}  // namespace
}  // namespace norvane::views
