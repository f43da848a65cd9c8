// The people reports as a person runs them: the built program on the
// headless window system, driven by scripts, on a file of 30 generated
// people. What was printed is read from the headless printer's log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::TempDir;
using testing::RunningProgram;

void WritePeople(const fs::path& dir) {
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  const std::string command = keel + " gen-people " + (dir / "PEOPLE.KBF").string() + " 30 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// The last names printed, page by page, in order.
std::vector<std::vector<std::string>> PrintedPages(const fs::path& log) {
  std::vector<std::vector<std::string>> pages(1);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line == "\f") {
      pages.emplace_back();
      continue;
    }
    pages.back().push_back(line);
  }
  pages.pop_back();
  return pages;
}

std::string RunSession(const fs::path& dir, const std::string& script) {
  std::ofstream(dir / "session.txt") << script;
  RunningProgram program(dir, {{"NORVANE_HEADLESS_SCRIPT", (dir / "session.txt").string()},
                               {"NORVANE_PRINT_LOG", (dir / "print.log").string()},
                               {"XDG_CONFIG_HOME", (dir / "config").string()},
                               {"TMPDIR", dir.string()}});
  EXPECT_EQ(program.Wait(), 0) << program.output();
  return program.output();
}

// Everything printed as one list of lines.
std::vector<std::string> AllLines(const fs::path& log) {
  std::vector<std::string> lines;
  for (const auto& page : PrintedPages(log)) lines.insert(lines.end(), page.begin(), page.end());
  return lines;
}

const char* const kFromMenu = R"(wait window "Application"
menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Print Preview"
expect text 13 "Page 1 of 1"
expect text 14 "Zoom: 100%"
expect hidden 4
press "&Print"
wait closed "Print Preview"
wait closed "Progress..."
wait window "Application"
menu "&File" "E&xit"
wait closed "Application"
)";

TEST(ReportSession, TheReportByLastNameFromTheMenuPrintsEveryoneInLastNameOrder) {
  TempDir dir;
  WritePeople(dir.path());
  RunSession(dir.path(), kFromMenu);
  const std::vector<std::string> lines = AllLines(dir.path() / "print.log");
  ASSERT_GE(lines.size(), 5u + 30 * 4);
  EXPECT_EQ(lines[0], "Print the people File by PEO:KeyLastName");
  std::vector<std::string> last_names;
  for (std::size_t i = 5; i + 3 < lines.size() && last_names.size() < 30; i += 4) last_names.push_back(lines[i + 2]);
  ASSERT_EQ(last_names.size(), 30u);
  EXPECT_TRUE(std::is_sorted(last_names.begin(), last_names.end()));
  EXPECT_EQ(last_names.front(), "Austin");
  EXPECT_NE(lines.back().find("Page"), std::string::npos);
  // The report's page files are gone once it has printed.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().extension(), ".ZEL") << entry.path();
}

// The browse's Print button: the report runs on the browse's thread, the
// browse waits and works on afterwards.
const char* const kFromBrowse = R"(wait window "Application"
menu "&Browse" "Browse the people file"
wait window "Browse the people File"
expect row 1 1 3 "Nelson"
press "&Print"
wait window "Print Preview"
press "&Print"
wait closed "Print Preview"
wait closed "Progress..."
wait window "Browse the people File"
key Down 1
expect selected 1 2
close
wait closed "Browse the people File"
menu "&File" "E&xit"
wait closed "Application"
)";

TEST(ReportSession, ThePrintButtonOfTheBrowsePrintsOnlyTheSelectedLastName) {
  TempDir dir;
  WritePeople(dir.path());
  RunSession(dir.path(), kFromBrowse);
  const std::vector<std::string> lines = AllLines(dir.path() / "print.log");
  const std::vector<std::string> people(lines.begin() + std::min<std::size_t>(5, lines.size()),
                                        lines.end() - std::min<std::size_t>(1, lines.size()));
  EXPECT_EQ(people, (std::vector<std::string>{"1", "Jessica", "Nelson", "F", "3", "George", "Nelson", "M", "23",
                                              "James", "Nelson", "M"}));
}

}  // namespace
}  // namespace norvane::app
