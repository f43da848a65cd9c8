// The preview's page choice and its status line.

#include "framework/print_preview.h"

#include <gtest/gtest.h>

#include "framework/report_manager.h"

namespace norvane::framework {
namespace {

// A reversed range such as "4-3" chooses nothing, and an open one such as "2-" runs to the last
// page. Pages outside 1 to 5, blanks and entries that are not numbers are passed over, so "0,5,9"
// leaves page 5 alone.
TEST(PagesChosen, EntriesAndRangesOfFivePages) {
  const struct {
    const char* text;
    std::vector<bool> chosen;
  } cases[] = {
      {"1,3-4", {true, false, true, true, false}},
      {"4-3", {false, false, false, false, false}},
      {"", {false, false, false, false, false}},
      {"1-5", {true, true, true, true, true}},
      {"2-", {false, true, true, true, true}},
      {"0,5,9", {false, false, false, false, true}},
      {" 2 , x, 3-9", {false, true, true, true, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(PagesChosen(c.text, 5), c.chosen) << c.text;
}

TEST(PageStatus, NamesTheTileOrTheCurrentPage) {
  EXPECT_EQ(PageStatus(true, 1, 4, 1, 5), "Page 1-4 of 5");
  EXPECT_EQ(PageStatus(true, 5, 5, 5, 5), "Page 5 of 5");
  EXPECT_EQ(PageStatus(false, 1, 4, 3, 5), "Page 3 of 5");
}

// A day has 8640000 hundredths, so 8639990 to 20 is 10 before midnight plus 20 after it.
TEST(ElapsedHundredths, WrapsAtMidnight) {
  EXPECT_EQ(ElapsedHundredths(100, 250), 150);
  EXPECT_EQ(ElapsedHundredths(8639990, 20), 30);
}

}  // namespace
}  // namespace norvane::framework
