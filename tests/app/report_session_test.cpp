// The people reports as a person runs them: the built program on the
// headless window system, driven by scripts, on a file of 30 generated
// people. Each run is printed to a PDF file (File > Print Setup, "Print to
// file") that poppler's pdftotext and pdfinfo read back; where nothing is
// to be printed, the headless printer's log shows that nothing was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"
#include "tests/report/outside_programs.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::TempDir;
using testing::Quoted;
using testing::RunningProgram;

void WritePeople(const fs::path& dir) { ASSERT_TRUE(testing::GeneratePeople(dir / "PEOPLE.KBF", 30)); }

// The pages the headless printer's log holds, each its texts in order.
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

// The script lines that choose printing to the file: File > Print Setup,
// "Print to file" in the dialog, the file's name in the save dialog.
std::string PrintToFile(const fs::path& pdf) {
  return "menu \"&File\" \"&Print Setup ...\"\nanswer \"Print to file\"\nanswer " + Quoted(pdf.string()) + "\n";
}

std::string Poppler(const std::string& command, const fs::path& pdf) {
  std::optional<std::string> output = report::testing::Output(command + " '" + pdf.string() + "' -");
  EXPECT_TRUE(output) << command << " cannot read " << pdf;
  return output.value_or("");
}

int PageCount(const fs::path& pdf) {
  std::smatch pages;
  const std::string info = report::testing::Output("pdfinfo '" + pdf.string() + "'").value_or("");
  return std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(pages[1]) : -1;
}

// The PDF's pages as pdftotext lays them out: each page's lines that are
// not empty, the blanks between words made one.
std::vector<std::vector<std::string>> PdfPages(const fs::path& pdf) {
  std::vector<std::vector<std::string>> pages;
  std::stringstream text(Poppler("pdftotext -layout", pdf));
  for (std::string page; std::getline(text, page, '\f');) {
    std::vector<std::string> lines;
    std::stringstream page_lines(page);
    for (std::string line; std::getline(page_lines, line);) {
      std::stringstream words(line);
      std::string joined;
      for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
      if (!joined.empty()) lines.push_back(joined);
    }
    pages.push_back(lines);
  }
  return pages;
}

// The lines of a page of the people reports that show people: the title,
// the column headings and the page number left out.
std::vector<std::string> PeopleLines(const std::vector<std::string>& page) {
  std::vector<std::string> people;
  for (const std::string& line : page)
    if (line.rfind("Print the people File", 0) != 0 && line != "Id First Name Last Name Gender" &&
        line.rfind("Page ", 0) != 0)
      people.push_back(line);
  return people;
}

// The people lines of every page of the PDF, in order.
std::vector<std::string> PeopleIn(const fs::path& pdf) {
  std::vector<std::string> people;
  for (const std::vector<std::string>& page : PdfPages(pdf)) {
    const std::vector<std::string> lines = PeopleLines(page);
    people.insert(people.end(), lines.begin(), lines.end());
  }
  return people;
}

// The report's page files ("ZEL....WMF") left in the session's temporary directory.
std::vector<std::string> PageFilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("ZEL", 0) == 0) names.push_back(entry.path().filename().string());
  return names;
}

// The program started in `dir` with the script; its temporary directory is
// `dir` too unless `temporary` names another.
std::unique_ptr<RunningProgram> StartSession(const fs::path& dir, const std::string& script,
                                             const fs::path& temporary = {}) {
  std::ofstream(dir / "session.txt") << script;
  return std::make_unique<RunningProgram>(
      dir, std::map<std::string, std::string>{{"NORVANE_HEADLESS_SCRIPT", (dir / "session.txt").string()},
                                              {"NORVANE_PRINT_LOG", (dir / "print.log").string()},
                                              {"XDG_CONFIG_HOME", (dir / "config").string()},
                                              {"TMPDIR", temporary.empty() ? dir.string() : temporary.string()}});
}

std::string RunSession(const fs::path& dir, const std::string& script, const fs::path& temporary = {}) {
  std::unique_ptr<RunningProgram> program = StartSession(dir, script, temporary);
  EXPECT_EQ(program->Wait(), 0) << program->output();
  return program->output();
}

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

// The people lines a run prints for `people` in a layout: "2 Pass" numbers
// them "n Of total", "2-up" puts two people side by side.
std::vector<std::string> Printed(const std::vector<Person>& people, const std::string& layout) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < people.size(); ++i) {
    const Person& person = people[i];
    if (layout == "Normal") lines.push_back(person.id + " " + person.first + " " + person.last + " " + person.gender);
    if (layout == "2 Pass")
      lines.push_back(person.first + " " + person.last + " " + person.gender + " " + std::to_string(i + 1) + " Of " +
                      std::to_string(people.size()));
    if (layout == "2-up") {
      const std::string name = person.first + " " + person.last;
      if (i % 2 == 0) lines.push_back(name);
      else lines.back() += " " + name;
    }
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

// The report by last name from the menu, printed to `pdf`.
std::string FromMenu(const fs::path& pdf) {
  return "wait window \"Application\"\n" + PrintToFile(pdf) + R"(menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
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
}

TEST(ReportSession, TheReportByLastNameFromTheMenuPrintsEveryoneInLastNameOrder) {
  TempDir dir;
  WritePeople(dir.path());
  const fs::path pdf = dir.path() / "by-last-name.pdf";
  RunSession(dir.path(), FromMenu(pdf));
  EXPECT_EQ(PageCount(pdf), 1);
  const std::vector<std::vector<std::string>> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].front(), "Print the people File by PEO:KeyLastName");
  EXPECT_EQ(pages[0][1], "Id First Name Last Name Gender");
  EXPECT_EQ(pages[0].back(), "Page 1");
  EXPECT_EQ(PeopleIn(pdf), Printed(Chosen(PeopleOf(dir.path() / "PEOPLE.KBF"), "All", "By Last Name"), "Normal"));
  // The report's page files are gone once it has printed.
  EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
}

// The report goes to a file that takes the job but not its pages
// (/dev/full): after the preview's Print the user is told and offered a PDF
// file instead, which gets the pages recorded for the preview.
TEST(ReportSession, AReportWhoseFileCannotBeFinishedMayGoToAnotherPdf) {
  TempDir dir;
  WritePeople(dir.path());
  const fs::path pdf = dir.path() / "instead.pdf";
  RunSession(dir.path(), "wait window \"Application\"\n" + PrintToFile("/dev/full") +
                             R"(menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Print Preview"
press "&Print"
expect message "The printer refused the print job. (the file /dev/full cannot be written)|Print to a PDF file instead?"
answer "Yes"
answer )" + Quoted(pdf.string()) + R"(
wait closed "Print Preview"
wait closed "Progress..."
wait window "Application"
menu "&File" "E&xit"
wait closed "Application"
)");
  EXPECT_EQ(PeopleIn(pdf), Printed(Chosen(PeopleOf(dir.path() / "PEOPLE.KBF"), "All", "By Last Name"), "Normal"));
  EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
}

// Without a temporary directory to record its pages in, the report tells
// so at its first page and ends without a preview; nothing is printed and
// the frame works on.
TEST(ReportSession, AReportWhosePagesCannotBeRecordedIsToldAndPrintsNothing) {
  TempDir dir;
  WritePeople(dir.path());
  RunSession(dir.path(), R"(wait window "Application"
menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Progress..."
answer "OK"
wait closed "Progress..."
expect dialog "Print"
expect message "No page file can be made in the temporary directory."
expect no window "Print Preview"
wait window "Application"
menu "&File" "E&xit"
wait closed "Application"
)",
             dir.path() / "missing");
  EXPECT_TRUE(PrintedPages(dir.path() / "print.log").empty());
}

// A termination signal (the desktop logging out) while a report is open,
// its preview showing or its run between two time slices: the program ends
// through its own shutdown, and the report's page files go with it.
TEST(ReportSession, ATerminationSignalWhileAReportIsOpenLeavesNoPageFiles) {
  const struct {
    const char* what;
    int people;
    const char* until_open;  // the script lines that open the report
  } cases[] = {
      {"preview", 30, R"(menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Print Preview"
)"},
      {"mid-run", testing::kPeopleForSeveralSlices, R"(menu "&Reports" "Report the people file" "New Style Report"
wait window "Progress..."
press "Go"
wait progress 3
)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", c.people));
    std::unique_ptr<RunningProgram> program = StartSession(
        dir.path(), std::string("wait window \"Application\"\n") + c.until_open +
                        "signal \"open\"\ntimeout 50\nwait closed \"Application\"\n");
    const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
    while (!fs::exists(dir.path() / "open") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(PageFilesIn(dir.path()).empty()) << "the report recorded no page\n" << program->output();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0) << program->output();
    EXPECT_EQ(PageFilesIn(dir.path()), std::vector<std::string>{});
    EXPECT_TRUE(PrintedPages(dir.path() / "print.log").empty());
  }
}

// The browse's Print button: the report runs on the browse's thread, the
// browse waits (a key pressed in it meanwhile does nothing) and works on
// afterwards.
std::string FromBrowse(const fs::path& pdf) {
  return R"(wait window "Application"
menu "&Browse" "Browse the people file"
wait window "Browse the people File"
expect row 1 1 3 "Nelson"
)" + PrintToFile(pdf) +
         R"(press "&Print"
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
}

TEST(ReportSession, ThePrintButtonOfTheBrowsePrintsOnlyTheSelectedLastName) {
  TempDir dir;
  WritePeople(dir.path());
  const fs::path pdf = dir.path() / "nelson.pdf";
  RunSession(dir.path(), FromBrowse(pdf));
  EXPECT_EQ(PageCount(pdf), 1);
  EXPECT_EQ(PeopleIn(pdf), (std::vector<std::string>{"1 Jessica Nelson F", "3 George Nelson M", "23 James Nelson M"}));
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

// One run: the choices, printing to `pdf`, "Go", the preview printed, the
// window ready again.
std::string RunScript(const Choices& run, const fs::path& pdf) {
  std::string script = "row 4 " + std::to_string(run.who) + "\nrow 5 " + std::to_string(run.order) + "\nrow 6 " +
                       std::to_string(run.layout) + "\n" + PrintToFile(pdf) +
                       "press \"Go\"\nwait window \"Print Preview\"\n" +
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
  for (std::size_t i = 0; i < runs.size(); ++i) script += RunScript(runs[i], dir.path() / ("run" + std::to_string(i + 1) + ".pdf"));
  RunSession(dir.path(), script + kCloseNewStyle);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Choices& run = runs[i];
    SCOPED_TRACE(std::string("run ") + std::to_string(i + 1) + ": " + kWho[run.who] + ", " + kOrder[run.order] +
                 ", " + kLayout[run.layout]);
    EXPECT_EQ(PeopleIn(dir.path() / ("run" + std::to_string(i + 1) + ".pdf")),
              Printed(Chosen(people, kWho[run.who], kOrder[run.order]), kLayout[run.layout]));
  }
}

TEST(ReportSession, NewStyleReportOfNobodyTellsSoAndStaysUsable) {
  TempDir dir;
  // One person, a woman.
  ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", 1));
  std::string script = kOpenNewStyle;
  script += PrintToFile(dir.path() / "nobody.pdf");
  script += "row 4 2\nanswer \"OK\"\npress \"Go\"\nwait text 8 \"Go\"\n";
  script += "expect message \"There are no records available to process.\"\n";
  script += RunScript({3, 1, 1}, dir.path() / "women.pdf");
  RunSession(dir.path(), script + kCloseNewStyle);
  EXPECT_FALSE(fs::exists(dir.path() / "nobody.pdf"));
  EXPECT_EQ(PeopleIn(dir.path() / "women.pdf"), (std::vector<std::string>{"1 Jessica Nelson F"}));
}

// Five pages of the people list, printed whole and then as "1,3-4": the
// second file has three pages, pages 1, 3 and 4 of the first. Pause and
// "Restart" between runs, and "Cancel" while paused, print nothing more.
TEST(ReportSession, PagesChosenInThePreviewAreThePagesPrinted) {
  TempDir dir;
  ASSERT_TRUE(testing::GeneratePeople(dir.path() / "PEOPLE.KBF", 200));
  const fs::path all = dir.path() / "all.pdf", chosen = dir.path() / "chosen.pdf";
  std::string script = kOpenNewStyle;
  script += RunScript({1, 1, 1}, all) + PrintToFile(chosen);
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
  EXPECT_EQ(PageCount(all), 5);
  EXPECT_EQ(PageCount(chosen), 3);
  const std::vector<std::vector<std::string>> whole = PdfPages(all), pages = PdfPages(chosen);
  ASSERT_EQ(whole.size(), 5u);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{whole[0], whole[2], whole[3]}));
  EXPECT_EQ(PeopleLines(whole[0]).front(), "1 Jessica Nelson F");
  EXPECT_EQ(pages[2].back(), "Page 4");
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
