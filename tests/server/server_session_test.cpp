// The program on a people file kept by a database server, chosen by the
// [Data] section of its settings file: the file is moved up with keel
// server-copy, worked through the browse by scripts that must see what they
// would see on the store file, and moved down again unchanged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/people_session.h"
#include "tests/app/running_program.h"
#include "tests/sheet/sheet_fixture.h"
#include "tests/framework/test_support.h"
#include "tests/server/private_server.h"

namespace norvane::server {
namespace {

namespace fs = std::filesystem;
using app::testing::RunningProgram;
using framework::testing::TempDir;

std::string Keel(const std::string& arguments) {
  return std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel " + arguments;
}

int RunKeel(const fs::path& dir, const std::string& arguments) {
  return std::system((Keel(arguments) + " > '" + (dir / "keel.txt").string() + "' 2>&1").c_str());
}

class ServerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    // Every statement goes to the log, with its parameters apart.
    if (!server_.Start(failure, "-c log_statement=all")) {
      if (testing::PrivateServer::BinaryDirectory().empty()) GTEST_SKIP() << failure;
      FAIL() << failure;
    }
  }

  // Moves the store file's people to the server and points the program at
  // it; the store file goes, so the program cannot fall back on it.
  void MoveUp() {
    ASSERT_EQ(RunKeel(dir_.path(), "server-copy '" + Store().string() + "' '" + server_.conninfo() + "'"), 0)
        << framework::testing::ReadFile(dir_.path() / "keel.txt");
    fs::create_directories(dir_.path() / "config" / "norvane");
    std::ofstream(dir_.path() / "config" / "norvane" / "norvane.INI")
        << "[Data]\nDriver=SERVER\nConnection=" << server_.conninfo() << "\n";
    fs::remove(Store());
  }

  fs::path Store() const { return dir_.path() / "PEOPLE.KBF"; }

  // 30 generated people: 1 Jessica Nelson, 2 Shirley Miller, 3 George
  // Nelson, ...; by last name Austin, Barnes, ...
  void MoveUpGeneratedPeople() {
    ASSERT_EQ(RunKeel(dir_.path(), "gen-people '" + Store().string() + "' 30"), 0);
    MoveUp();
  }

  RunningProgram Start(const std::string& script) {
    std::ofstream(dir_.path() / "session.txt") << script;
    return RunningProgram(dir_.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir_.path() / "session.txt").string()},
                                        {"XDG_CONFIG_HOME", (dir_.path() / "config").string()}});
  }

  testing::PrivateServer server_;
  TempDir dir_;
};

const char* const kOpenBrowse =
    "wait window \"Application\"\n"
    "menu \"&Browse\" \"Browse the people file\"\n"
    "wait window \"Browse the people File\"\n";

const char* const kCloseAll =
    "close\n"
    "wait closed \"Browse the people File\"\n"
    "menu \"&File\" \"E&xit\"\n"
    "wait closed \"Application\"\n";

// Paging in identifier order, the last-name order with its filter locator,
// and an insert numbered by the program.
const char* const kSession = R"(
expect rows 1 9
expect row 1 1 1 "1"
expect row 1 1 3 "Nelson"
key PgDn 1
expect row 1 1 1 "10"
key End 1
expect row 1 9 1 "30"
key Home 1
expect row 1 1 1 "1"
tab 5 2
key Home 1
expect row 1 1 3 "Austin"
expect row 1 2 3 "Barnes"
key N 1
key E 1
key L 1
expect rows 1 3
expect row 1 1 3 "Nelson"
key Backspace 1
expect rows 1 6
key Backspace 1
key Backspace 1
expect rows 1 9
expect row 1 1 3 "Austin"
tab 5 1
key Home 1
key Insert 1
expect editor 1 1 "31"
key Tab
typein "Zed"
key Tab
typein "Zulu"
key Tab
typein "M"
key Tab
expect message "Do you want to save the changes to this record?"
answer "Yes"
wait idle
key End 1
expect row 1 9 1 "31"
expect row 1 9 3 "Zulu"
)";

TEST_F(ServerSession, TheBrowseWorksOnTheServerAndTheFileMovesBackWhole) {
  MoveUpGeneratedPeople();
  RunningProgram program = Start(std::string(kOpenBrowse) + kSession + kCloseAll);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();

  ASSERT_EQ(RunKeel(dir_.path(), "server-copy '" + Store().string() + "' '" + server_.conninfo() + "' --back"), 0)
      << framework::testing::ReadFile(dir_.path() / "keel.txt");
  EXPECT_NE(framework::testing::ReadFile(dir_.path() / "keel.txt").find("31 records copied"), std::string::npos);
  ASSERT_EQ(RunKeel(dir_.path(), "check '" + Store().string() + "'"), 0);
  ASSERT_EQ(RunKeel(dir_.path(), "dump '" + Store().string() + "' --key PEO:KeyId"), 0);
  const std::string dump = framework::testing::ReadFile(dir_.path() / "keel.txt");
  EXPECT_NE(dump.find("Zulu"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Jessica"), std::string::npos) << dump;
}

// Expects every line of the server's log that holds `text` to list a
// statement's parameters (the text was a value, never SQL); their number.
int ExpectOnlyAsParameter(const std::string& log, const std::string& text) {
  std::istringstream lines(log);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    if (line.find(text) == std::string::npos) continue;
    EXPECT_NE(line.find("DETAIL:  parameters:"), std::string::npos) << line;
    ++found;
  }
  return found;
}

// Quotes and SQL typed key by key into the last-name locator, then a query
// value with quotes, a semicolon and a statement: nobody is found, every
// text reaches the server as a parameter only, and the table is whole.
// (The locator takes letters, digits, blanks and quotes; a semicolon has no
// typing key, so it comes through the query's entry.)
TEST_F(ServerSession, LocatorAndQueryTextsThatReadAsSqlAreOnlyValues) {
  MoveUpGeneratedPeople();
  std::string script = std::string(kOpenBrowse) + R"(tab 5 2
key Home 1
expect rows 1 9
keys "x' OR 'Q' LIKE 'Q" 1
expect rows 1 0
)";
  for (int i = 0; i < 18; ++i) script += "key Backspace 1\n";
  script += R"(expect rows 1 9
expect row 1 1 3 "Austin"
press "&Query"
wait window "Query by Example Settings"
tab 1 2
press 1023
expect text 1023 "="
type 1022 "x'); DROP TABLE \"PEOPLE\";--"
press "&OK"
wait closed "Query by Example Settings"
expect rows 1 0
)";
  RunningProgram program = Start(script + kCloseAll);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();

  const std::string log = framework::testing::ReadFile(server_.log_path());
  // The locator's text positions the view in the last-name key: it goes,
  // upper-cased, as the start value (its quotes doubled in the log).
  EXPECT_GT(ExpectOnlyAsParameter(log, "'X'' OR ''Q'' LIKE ''Q'"), 0);
  EXPECT_GT(ExpectOnlyAsParameter(log, "\"PEOPLE\";--"), 0);
  ASSERT_EQ(RunKeel(dir_.path(), "server-copy '" + Store().string() + "' '" + server_.conninfo() + "' --back"), 0)
      << framework::testing::ReadFile(dir_.path() / "keel.txt");
  EXPECT_NE(framework::testing::ReadFile(dir_.path() / "keel.txt").find("30 records copied"), std::string::npos);
}

using Row = std::vector<std::string>;

// The six people of app::testing::WriteSixPeople as the export writes them.
std::vector<std::string> Exported(const std::vector<Row>& people, std::size_t width) {
  std::vector<std::string> lines;
  for (const Row& row : people) {
    std::string text = "[";
    for (std::size_t i = 0; i < std::max(width, row.size()); ++i)
      text += (i ? ", \"" : "\"") + (i < row.size() ? row[i] : "") + "\"";
    lines.push_back(text + "]");
  }
  return lines;
}

// The export on the server file: the order and the filter as on the store
// file, and a filter value holding quotes, a semicolon and SQL is only a value.
TEST_F(ServerSession, TheExportWritesTheRowsOfTheStoreFile) {
  SKIP_WITHOUT_READER();
  app::testing::WriteSixPeople(dir_.path());
  MoveUp();
  const Row header = {"Id", "First Name", "Last Name", "Gender"};
  const Row people[] = {{"1", "Jessica", "Nelson", "F"}, {"2", "Bob", "Adams", "M"}, {"3", "Carl", "Moore", "M"},
                        {"4", "Ann", "Young", "F"},      {"5", "Dora", "Clark", "F"}, {"6", "Eve", "Brown", "F"}};
  struct Case {
    const char* name;
    std::string steps;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"last-name order", "row 3 3\n", {2, 6, 5, 3, 1, 4}},
      {"a filter", "row 6 4 left 2\ntype 7 \" = 'M'\"\n", {2, 3}},
      {"a filter value that reads as SQL", "row 6 3 left 2\ntype 7 \" = 'x'';DROP TABLE PEOPLE;--'\"\n", {}},
      {"everything, afterwards", "", {1, 2, 3, 4, 5, 6}},
  };
  const fs::path workbook = dir_.path() / "people.xls";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::testing::RunSession(dir_.path(),
                             "wait window \"Application\"\n"
                             "menu \"&Edit\" \"&Excel Export\"\n"
                             "wait window \"Excel Export - Template Generated Code\"\n" +
                                 c.steps + "answer " + app::testing::Quoted(workbook.string()) +
                                 "\npress \"Export to CSV\"\nwait idle\n"
                                 "close\n"
                                 "wait closed \"Excel Export - Template Generated Code\"\n"
                                 "menu \"&File\" \"E&xit\"\n"
                                 "wait closed \"Application\"\n");
    std::vector<Row> rows = {header};
    for (int person : c.rows) rows.push_back(people[person - 1]);
    int status = 0;
    EXPECT_EQ(sheet::testing::RunReader("grid", workbook.string(), status), Exported(rows, 0));
    EXPECT_EQ(sheet::testing::RunReader("delimited", (dir_.path() / "people_exp.csv").string(), status),
              Exported(rows, 40));
  }
}

// Query by example on the server file: a last name typed with quotes, a
// semicolon and SQL finds nobody and changes nothing; a plain one finds its
// person; clearing the query shows everyone again.
TEST_F(ServerSession, AQueryValueThatReadsAsSqlIsOnlyAValue) {
  app::testing::WriteSixPeople(dir_.path());
  MoveUp();
  const std::string open_query =
      "press \"&Query\"\nwait window \"Query by Example Settings\"\ntab 1 2\n";
  const std::string close_query = "press \"&OK\"\nwait closed \"Query by Example Settings\"\n";
  // 1022 is the last name's value entry, 1023 its operator button (blank, then "=").
  app::testing::RunSession(
      dir_.path(), std::string(kOpenBrowse) + open_query +
                       "press 1023\nexpect text 1023 \"=\"\n"
                       "type 1022 \"x'); DROP TABLE \\\"PEOPLE\\\";--\"\n" +
                       close_query + "expect rows 1 0\n" + open_query +
                       "type 1022 \"Moore\"\n" + close_query + "expect rows 1 1\nexpect row 1 1 3 \"Moore\"\n" +
                       open_query + "press \"C&lear\"\nwait closed \"Query by Example Settings\"\n"
                       "expect rows 1 6\n" + kCloseAll);
}

// The report by last name prints the same pages from the server file as
// from the store file it came from.
TEST_F(ServerSession, TheReportPrintsWhatItPrintsFromTheStoreFile) {
  ASSERT_EQ(RunKeel(dir_.path(), "gen-people '" + Store().string() + "' 30"), 0);
  const std::string script = R"(wait window "Application"
menu "&Reports" "Report the people file" "Print by PEO:KeyLastName key"
wait window "Print Preview"
press "&Print"
wait closed "Print Preview"
wait closed "Progress..."
wait window "Application"
menu "&File" "E&xit"
wait closed "Application"
)";
  auto print = [&](const std::string& log) {
    std::ofstream(dir_.path() / "session.txt") << script;
    RunningProgram program(dir_.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir_.path() / "session.txt").string()},
                                         {"NORVANE_PRINT_LOG", (dir_.path() / log).string()},
                                         {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                         {"TMPDIR", dir_.path().string()}});
    EXPECT_EQ(program.Wait(), 0) << program.output();
    return framework::testing::ReadFile(dir_.path() / log);
  };
  const std::string from_store = print("store.log");
  MoveUp();
  const std::string from_server = print("server.log");
  EXPECT_NE(from_store.find("Austin"), std::string::npos) << from_store;
  EXPECT_EQ(from_server, from_store);
}

}  // namespace
}  // namespace norvane::server

namespace norvane::server {
namespace {

// A driver name in [Data] that the program does not have is an error the
// user sees when the people file is first opened, never a silent fall back
// on the store file.
TEST(UnknownDataDriver, OpeningThePeopleFileSaysWhichDriverIsUnknown) {
  TempDir dir;
  fs::create_directories(dir.path() / "config" / "norvane");
  std::ofstream(dir.path() / "config" / "norvane" / "norvane.INI") << "[Data]\nDriver=SERVR\n";
  // The message is fatal: the program halts after it.
  std::ofstream(dir.path() / "session.txt")
      << "wait window \"Application\"\n"
         "menu \"&Browse\" \"Browse the people file\"\n"
         "expect message \"File people could not be opened.  Error: The [Data] section of norvane.INI names "
         "the driver SERVR, which is not one of KEELBASE, SERVER (0).  Press OK to end this application\"\n"
         "answer \"OK\"\n"
         "expect dialog \"Halt\"\n"
         "answer \"OK\"\n";
  RunningProgram program(dir.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir.path() / "session.txt").string()},
                                      {"XDG_CONFIG_HOME", (dir.path() / "config").string()}});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();
  EXPECT_EQ(program.output().find("session.txt:"), std::string::npos) << program.output();
  EXPECT_FALSE(fs::exists(dir.path() / "PEOPLE.KBF"));
}

}  // namespace
}  // namespace norvane::server
