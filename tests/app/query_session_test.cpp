// Query by example as a person works it in the people browse: the built
// program on the headless window system, on a small people file, with the
// query window, its saved queries in norvane.INI and the browse's context
// menu.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/people_session.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::ReadFile;
using framework::testing::TempDir;
using testing::kCloseAll;
using testing::kOpenBrowse;
using testing::Quoted;

constexpr const char* kOpenQuery =
    "press \"&Query\"\n"
    "wait window \"Query by Example Settings\"\n"
    "tab 1 2\n";

constexpr const char* kCloseQuery = "press \"&OK\"\nwait closed \"Query by Example Settings\"\n";

// The query fields' controls: the value entry and the operator button.
enum Field { kFirstName = 1, kLastName = 2, kGender = 3 };
int Entry(Field field) { return 1016 + 3 * field; }
int Operator(Field field) { return 1017 + 3 * field; }

// Presses the field's operator button until it shows `op` (from blank:
// "=", ">=", "<=", "<>") and types the value.
std::string Query(Field field, const std::string& op, const std::string& value) {
  const std::vector<std::string> cycle = {"=", ">=", "<=", "<>"};
  std::string lines;
  for (const std::string& shown : cycle) {
    lines += "press " + std::to_string(Operator(field)) + "\n";
    if (shown == op) break;
  }
  lines += "expect text " + std::to_string(Operator(field)) + " " + Quoted(op) + "\n";
  return lines + "type " + std::to_string(Entry(field)) + " " + Quoted(value) + "\n";
}

// The browse shows these last names, on the identifier tab and on the
// last-name tab.
std::string ExpectLastNames(const std::vector<std::string>& by_id, const std::vector<std::string>& by_name) {
  std::string lines = "tab 5 1\nexpect rows 1 " + std::to_string(by_id.size()) + "\n";
  for (std::size_t i = 0; i < by_id.size(); ++i)
    lines += "expect row 1 " + std::to_string(i + 1) + " 3 " + Quoted(by_id[i]) + "\n";
  lines += "tab 5 2\nexpect rows 1 " + std::to_string(by_name.size()) + "\n";
  for (std::size_t i = 0; i < by_name.size(); ++i)
    lines += "expect row 1 " + std::to_string(i + 1) + " 3 " + Quoted(by_name[i]) + "\n";
  return lines + "tab 5 1\n";
}

class QuerySession : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteSixPeople(dir_.path()); }

  void Run(const std::string& body) { testing::RunSession(dir_.path(), kOpenBrowse + body + kCloseAll); }

  std::string settings() const { return ReadFile(dir_.path() / "config" / "norvane" / "norvane.INI"); }

  TempDir dir_;
};

TEST_F(QuerySession, EachOperatorAndFormNarrowsTheBrowseOnBothTabs) {
  struct Case {
    const char* name;
    std::string query;
    std::vector<std::string> by_id, by_name;
  };
  const Case cases[] = {
      {"=, without regard to case", Query(kFirstName, "=", "carl"), {"Moore"}, {"Moore"}},
      {">=", Query(kFirstName, ">=", "d"), {"Nelson", "Clark", "Brown"}, {"Brown", "Clark", "Nelson"}},
      {"<=", Query(kFirstName, "<=", "b"), {"Young"}, {"Young"}},
      {"<>", Query(kGender, "<>", "f"), {"Adams", "Moore"}, {"Adams", "Moore"}},
      {"*x: contains", Query(kLastName, "=", "*o"), {"Nelson", "Moore", "Young", "Brown"},
       {"Brown", "Moore", "Nelson", "Young"}},
      {"x*: begins", Query(kLastName, "=", "b*"), {"Brown"}, {"Brown"}},
      {"^: without regard to case", Query(kLastName, "=", "^aDaMs"), {"Adams"}, {"Adams"}},
      {"two fields", Query(kGender, "=", "F") + Query(kLastName, ">=", "n"), {"Nelson", "Young"},
       {"Nelson", "Young"}},
      // Typed but not completed, so the operator button stays blank.
      {"a value without an operator adds nothing", "set 1022 \"Moore\"\n",
       {"Nelson", "Adams", "Moore", "Young", "Clark", "Brown"}, {"Adams", "Brown", "Clark", "Moore", "Nelson", "Young"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(kOpenQuery + c.query + kCloseQuery + ExpectLastNames(c.by_id, c.by_name));
  }
}

TEST_F(QuerySession, TheWindowFillsInTheCurrentRecordAndClearsAndCancels) {
  Run(
      // F7 puts in the selected person's value and gives it "=".
      "row 1 3\n" + std::string(kOpenQuery) + "focus 1022\nkey 118 1022\nexpect text 1022 \"MOORE\"\n"
      "expect text 1023 \"=\"\n" + kCloseQuery + ExpectLastNames({"Moore"}, {"Moore"}) +
      // A right click does the same; the query texts stay for the next time.
      "row 1 1\n" + kOpenQuery + "expect text 1022 \"MOORE\"\nfocus 1025\nkey MouseRight 1025\n"
      "expect text 1025 \"M\"\n" + kCloseQuery + ExpectLastNames({"Moore"}, {"Moore"}) +
      // Cancel keeps the query in force.
      kOpenQuery + "press 1023\nexpect text 1023 \">=\"\npress \"&Cancel\"\n"
      "wait closed \"Query by Example Settings\"\n" + ExpectLastNames({"Moore"}, {"Moore"}) +
      // "C&lear" clears every field and shows all people again.
      kOpenQuery + "press \"C&lear\"\nwait closed \"Query by Example Settings\"\n" +
      ExpectLastNames({"Nelson", "Adams", "Moore", "Young", "Clark", "Brown"},
                      {"Adams", "Brown", "Clark", "Moore", "Nelson", "Young"}));
  EXPECT_NE(settings().find("[QBE-Browsepeople]\nMaximize=No\nXPos="), std::string::npos) << settings();
}

TEST_F(QuerySession, SavedQueriesAreSavedLoadedPickedFromTheMenuAndDeleted) {
  const std::string odd_name = "Mo, the | one";
  const std::string odd_menu_text = "Mo, the \xA6 one";
  Run(kOpenQuery + Query(kLastName, "=", "moore") +
      "tab 1 1\ntype 12 " + Quoted(odd_name) + "\npress \"&Save\"\nexpect rows 7 1\n" +
      "tab 1 2\npress 1023\npress 1023\npress 1023\npress 1023\nexpect text 1023 \"\"\n" + Query(kGender, "=", "M") +
      "tab 1 1\ntype 12 \"Men\"\nexpect disabled \"&Delete\"\npress \"&Save\"\nexpect rows 7 2\n"
      "expect row 7 1 1 \"Men\"\nexpect enabled \"&Delete\"\n" +
      // Loading the first shows its texts on the other tab.
      "row 7 2\nexpect text 12 " + Quoted(odd_name) + "\npress \"&Load\"\n"
      "expect text 1022 \"moore\"\nexpect text 1025 \"\"\n" + kCloseQuery +
      ExpectLastNames({"Moore"}, {"Moore"}) +
      // Picked from the context menu, each applies without the window.
      "row 1 1 right\nanswer \"Men\"\nwait idle\n" + ExpectLastNames({"Adams", "Moore"}, {"Adams", "Moore"}) +
      "row 1 1 right\nanswer " + Quoted(odd_menu_text) + "\nwait idle\n" + ExpectLastNames({"Moore"}, {"Moore"}) +
      "row 1 1 right\nanswer \"C&lear\"\nwait idle\n" +
      ExpectLastNames({"Nelson", "Adams", "Moore", "Young", "Clark", "Brown"},
                      {"Adams", "Brown", "Clark", "Moore", "Nelson", "Young"}) +
      // Deleted: the list keeps the other; a double click loads it and applies it.
      "press \"&Query\"\nwait window \"Query by Example Settings\"\nrow 7 1\npress \"&Delete\"\n"
      "expect rows 7 1\nexpect text 12 \"\"\nrow 7 1 double\nwait closed \"Query by Example Settings\"\n" +
      ExpectLastNames({"Moore"}, {"Moore"}));
  const std::string ini = settings();
  EXPECT_NE(ini.find("[Browsepeople$Mo, the | one$$Query]\nQuery=3\nQuery_1=UPPER(PEO:FIRSTNAME),\n"
                     "Query_2=UPPER(PEO:LASTNAME),=moore\nQuery_3=UPPER(PEO:GENDER),\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("[Browsepeople$Men$$Query]\nQuery=3\n"), std::string::npos) << ini;
  // The deleted query leaves the catalogue; the one whose name has a comma stays whole.
  EXPECT_NE(ini.find("[Sectors]\n__Dont_Touch_Me__=2\n__Dont_Touch_Me___1=Browsepeople,Mo\\, the | one,Query\n"
                     "__Dont_Touch_Me___2=Browsepeople,tsMRU,Query\n"),
            std::string::npos)
      << ini;
}

TEST_F(QuerySession, ASavedColumnTheBrowseLacksIsReportedAndDropped) {
  fs::create_directories(dir_.path() / "config" / "norvane");
  std::ofstream(dir_.path() / "config" / "norvane" / "norvane.INI")
      << "[Browsepeople$Old$$Query]\nQuery=2\nQuery_1=PEO:AGE,=40\nQuery_2=PEO:LastName,=nelson\n\n"
         "[Sectors]\n__Dont_Touch_Me__=1\n__Dont_Touch_Me___1=Browsepeople,Old,Query\n";
  // The saved name without UPPER( ) finds its field and compares without regard to case.
  Run("row 1 1 right\nanswer \"Old\"\n"
      "expect message \"The saved QBE column, PEO:AGE is not supported. It will be dropped from the query.\"\n"
      "answer OK\nwait idle\n" +
      ExpectLastNames({"Nelson"}, {"Nelson"}));
}

}  // namespace
}  // namespace norvane::app
