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

void WritePeople(const fs::path& dir) { ASSERT_TRUE(testing::GeneratePeople(dir / "PEOPLE.KBF", 30)); }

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

// The report's page files ("ZEL....WMF") left in the session's temporary directory.
std::vector<std::string> PageFilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("ZEL", 0) == 0) names.push_back(entry.path().filename().string());
  return names;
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
  EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
}

// The browse's Print button: the report runs on the browse's thread, the
// browse waits (a key pressed in it meanwhile does nothing) and works on
// afterwards.
const char* const kFromBrowse = R"(wait window "Application"
menu "&Browse" "Browse the people file"
wait window "Browse the people File"
expect row 1 1 3 "Nelson"
press "&Print"
wait window "Print Preview"
activate "Browse the people File"
key Down 1
expect selected 1 1
activate "Print Preview"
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

// A report started from the menu runs on a thread of its own: while its
// preview is open, the browse answers keys.
TEST(ReportSession, TheBrowseWorksWhileAReportFromTheMenuIsOpen) {
  TempDir dir;
  WritePeople(dir.path());
  RunSession(dir.path(), R"(wait window "Application"
menu "&Browse" "Browse the people file"
wait window "Browse the people File"
menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Print Preview"
activate "Browse the people File"
key Down 1
expect selected 1 2
activate "Print Preview"
menu "&File" "E&xit"
wait closed "Print Preview"
wait closed "Progress..."
activate "Browse the people File"
close
wait closed "Browse the people File"
menu "&File" "E&xit"
wait closed "Application"
)");
  EXPECT_TRUE(PrintedPages(dir.path() / "print.log").empty());
}

// ---- New Style Report -------------------------------------------------------------------------

struct Person {
  std::string id, first, last, gender;
};

// The people of the file as keel dumps them, in record order.
std::vector<Person> PeopleOf(const fs::path& file) {
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  const fs::path dump = file.parent_path() / "dump.txt";
  EXPECT_EQ(std::system((keel + " dump " + file.string() + " > " + dump.string()).c_str()), 0);
  std::vector<Person> people;
  std::ifstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');)
      cells.push_back(cell.size() >= 2 && cell.front() == '"' ? cell.substr(1, cell.size() - 2) : cell);
    people.push_back({cells[0], cells[1], cells[2], cells[3]});
  }
  return people;
}

// The lines a run prints for `people` in a layout, without page headers and footers.
std::vector<std::string> Printed(const std::vector<Person>& people, const std::string& layout) {
  std::vector<std::string> lines;
  long number = 0;
  for (const Person& person : people) {
    ++number;
    if (layout == "Normal") lines.insert(lines.end(), {person.id, person.first, person.last, person.gender});
    if (layout == "2 Pass")
      lines.insert(lines.end(), {person.first, person.last, person.gender, std::to_string(number), "Of",
                                 std::to_string(people.size())});
    if (layout == "2-up") lines.insert(lines.end(), {person.first, person.last});
  }
  return lines;
}

// The detail lines of everything printed: titles, headings and page numbers left out.
std::vector<std::string> DetailLines(const fs::path& log) {
  std::vector<std::string> lines;
  for (const std::string& line : AllLines(log)) {
    if (line.rfind("Print the people File", 0) == 0 || line.rfind("Page", 0) == 0) continue;
    if (line == "Id" || line == "First Name" || line == "Last Name" || line == "Gender") continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<Person> Chosen(std::vector<Person> people, const std::string& who, const std::string& order) {
  std::erase_if(people, [&](const Person& p) { return (who == "Male" && p.gender != "M") || (who == "Female" && p.gender != "F"); });
  auto key = [&](const Person& p) {
    return order == "By Last Name" ? p.last : order == "By First Name" ? p.first : order == "By Gender" ? p.gender : "";
  };
  std::stable_sort(people.begin(), people.end(), [&](const Person& a, const Person& b) {
    if (order == "By ID") return std::stol(a.id) < std::stol(b.id);
    return key(a) < key(b);
  });
  return people;
}

const char* const kOpenNewStyle = R"(wait window "Application"
menu "&Reports" "Report the people file" "New Style Report"
wait window "Progress..."
expect text 8 "Go"
)";

const char* const kCloseNewStyle = R"(press "Cancel"
wait closed "Progress..."
menu "&File" "E&xit"
wait closed "Application"
)";

// The progress window closes and the frame, active again, ends the program.
const char* const kProgressClosedThenExit = R"(wait closed "Progress..."
wait window "Application"
menu "&File" "E&xit"
wait closed "Application"
)";

struct Choices {
  int who, order, layout;  // rows of the three lists
};

const char* const kWho[] = {"", "All", "Male", "Female"};
const char* const kOrder[] = {"", "By ID", "By Last Name", "By First Name", "By Gender"};
const char* const kLayout[] = {"", "Normal", "2 Pass", "2-up"};

// One run: the choices, "Go", the preview printed, the window ready again.
std::string RunScript(const Choices& run) {
  std::string script = "row 4 " + std::to_string(run.who) + "\nrow 5 " + std::to_string(run.order) + "\nrow 6 " +
                       std::to_string(run.layout) + "\npress \"Go\"\nwait window \"Print Preview\"\n" +
                       "press \"&Print\"\nwait closed \"Print Preview\"\nwait text 8 \"Go\"\n";
  return script + "expect text 3 \"0% Completed\"\n";
}

TEST(ReportSession, NewStyleReportPrintsEveryChoiceAndStaysForTheNextRun) {
  TempDir dir;
  WritePeople(dir.path());
  const std::vector<Person> people = PeopleOf(dir.path() / "PEOPLE.KBF");
  // Every choice of every list at least once; "2 Pass" twice in a row.
  const std::vector<Choices> runs = {{1, 2, 1}, {2, 1, 2}, {2, 1, 2}, {3, 3, 3}, {1, 4, 1}, {3, 1, 2}};
  std::string script = kOpenNewStyle;
  std::vector<std::string> expected;
  for (const Choices& run : runs) {
    script += RunScript(run);
    const std::vector<std::string> lines =
        Printed(Chosen(people, kWho[run.who], kOrder[run.order]), kLayout[run.layout]);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  RunSession(dir.path(), script + kCloseNewStyle);
  EXPECT_EQ(DetailLines(dir.path() / "print.log"), expected);
}

TEST(ReportSession, NewStyleReportOfNobodyTellsSoAndStaysUsable) {
  TempDir dir;
  // One person, a woman.
  ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", 1));
  std::string script = kOpenNewStyle;
  script += "row 4 2\nanswer \"OK\"\npress \"Go\"\nwait text 8 \"Go\"\n";
  script += "expect message \"There are no records available to process.\"\n";
  script += RunScript({3, 1, 1});
  RunSession(dir.path(), script + kCloseNewStyle);
  EXPECT_EQ(DetailLines(dir.path() / "print.log"), (std::vector<std::string>{"1", "Jessica", "Nelson", "F"}));
}

// Five pages of the people list; "1,3-4" prints pages 1, 3 and 4. Pause
// and "Restart" between runs, and "Cancel" while paused, print nothing more.
TEST(ReportSession, PagesChosenInThePreviewAreThePagesPrinted) {
  TempDir dir;
  ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", 200));
  std::string script = kOpenNewStyle;
  script += R"(press "Go"
wait window "Print Preview"
expect text 13 "Page 1 of 5"
expect tip 6 "Enter a page number from 1 to 5"
menu "&Zoom" "Tile pages"
expect text 13 "Page 1-4 of 5"
expect text 14 "Zoom: Tile Pages"
press ">"
press ">"
press ">"
press ">"
expect text 13 "Page 2-5 of 5"
menu "&Zoom" "50% Zoom"
expect text 13 "Page 5 of 5"
expect text 14 "Zoom: 50%"
menu "&File" "Pages to &Print..."
wait window "Pages to Print"
expect text 1 "1-5"
set 1 "1,3-4"
press "OK"
wait closed "Pages to Print"
wait closed "Print Preview"
wait text 8 "Go"
press "Go"
press "Pause"
expect text 8 "Restart"
press "Cancel"
wait closed "Progress..."
menu "&File" "E&xit"
wait closed "Application"
)";
  RunSession(dir.path(), script);
  const auto pages = PrintedPages(dir.path() / "print.log");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].back(), "Page    1");
  EXPECT_EQ(pages[1].back(), "Page    3");
  EXPECT_EQ(pages[2].back(), "Page    4");
  EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
}

// Pause, "Restart" and "Cancel" between the time slices of a run: the
// window closes, nothing is printed and the run's page files are gone. The
// file is large enough for a run of several slices.
TEST(ReportSession, PauseAndCancelDuringARunOfNewStyleReport) {
  TempDir dir;
  ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", testing::kPeopleForSeveralSlices));
  std::string script = kOpenNewStyle;
  script += R"(press "Go"
wait progress 3
press "Pause"
expect text 8 "Restart"
release timers
press "Restart"
expect text 8 "Pause"
wait progress 3
press "Cancel"
release timers
)";
  RunSession(dir.path(), script + kProgressClosedThenExit);
  EXPECT_TRUE(PrintedPages(dir.path() / "print.log").empty());
  EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
}

// Esc is the key of "Cancel": it closes the window, and the frame works on.
TEST(ReportSession, EscClosesNewStyleReport) {
  TempDir dir;
  WritePeople(dir.path());
  RunSession(dir.path(), std::string(kOpenNewStyle) + "key Esc\n" + kProgressClosedThenExit);
  EXPECT_TRUE(PrintedPages(dir.path() / "print.log").empty());
}

}  // namespace
}  // namespace norvane::app
