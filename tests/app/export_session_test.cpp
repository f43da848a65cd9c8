// The export window as a person works it: the built program on the headless
// window system, started from the frame's "Excel Export" item, on a small
// people file. Every export is read back by the outside readers: the
// workbook by python3-xlrd (and once by LibreOffice Calc), the delimited
// file by Python's csv module.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/people_session.h"
#include "tests/framework/test_support.h"
#include "tests/sheet/sheet_fixture.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::TempDir;
using testing::Quoted;
using Row = std::vector<std::string>;

// Drives the export window with scripts and compares what the outside readers find in the exported
// files with rows worked out from the table below. A test hands its steps to Run, which puts the
// opening of the export window in front and the closing of both windows behind. ExpectExport then
// reads people.xls and people_exp.csv from the test's folder and compares them with Expected,
// which Lines and Json put into the readers' printed form. The table has to agree with the records
// WriteSixPeople stores, and the order of the numbers given to Expected is the order of the rows.
const Row kHeader = {"Id", "First Name", "Last Name", "Gender"};
// The people file of testing::WriteSixPeople in record order.
const std::vector<Row> kPeople = {
    {"1", "Jessica", "Nelson", "F"}, {"2", "Bob", "Adams", "M"},  {"3", "Carl", "Moore", "M"},
    {"4", "Ann", "Young", "F"},      {"5", "Dora", "Clark", "F"}, {"6", "Eve", "Brown", "F"},
};

// The rows of `people` (1-based record numbers), with the header, in the columns given.
std::vector<Row> Expected(const std::vector<int>& people, const std::vector<int>& columns = {0, 1, 2, 3}) {
  // The header passes through the same column pick as the records, so an unticked column is
  // missing from both. Expected({6, 5, 4}, {1, 2, 3}) begins with First Name, Last Name, Gender
  // and goes on with Eve, Brown, F. With no people the header alone is left.
  std::vector<Row> rows = {kHeader};
  // Numbers must lie from 1 to 6, as the index is not checked.
  for (int person : people) rows.push_back(kPeople[person - 1]);
  for (Row& row : rows) {
    Row picked;
    for (int column : columns) picked.push_back(row[column]);
    row = picked;
  }
  return rows;
}

// A row as the reader prints it: a JSON list, padded with empty cells.
std::string Json(const Row& row, std::size_t width) {
  std::string text = "[";
  // The width is a lower limit: 0 pads nothing and a longer row is printed whole. The row {"2",
  // "Bob"} at width 3 gives ["2", "Bob", ""]. Cell text goes in unescaped, so the table must keep
  // to text without quotes or backslashes.
  for (std::size_t i = 0; i < std::max(width, row.size()); ++i)
    text += (i ? ", \"" : "\"") + (i < row.size() ? row[i] : "") + "\"";
  return text + "]";
}

std::vector<std::string> Lines(const std::vector<Row>& rows, std::size_t width) {
  std::vector<std::string> lines;
  for (const Row& row : rows) lines.push_back(Json(row, width));
  return lines;
}

// A reader that fails is recorded with the path, yet its lines are still returned, so the caller's
// comparison reports as well.
std::vector<std::string> Read(const std::string& mode, const fs::path& path) {
  int status = 0;
  std::vector<std::string> lines = sheet::testing::RunReader(mode, path.string(), status);
  EXPECT_EQ(status, 0) << path;
  return lines;
}

// The workbook cell for cell and the delimited file (40 columns a record)
// as the records say.
void ExpectExport(const fs::path& dir, const std::vector<Row>& rows) {
  // Width 0 asks for exactly the picked columns in the workbook, while 40 asks for the empty cells
  // too: with three columns ticked, 37 empty ones must follow in each delimited record.
  EXPECT_EQ(Read("grid", dir / "people.xls"), Lines(rows, 0));
  EXPECT_EQ(Read("delimited", dir / "people_exp.csv"), Lines(rows, 40));
}

constexpr const char* kOpenExport =
    "wait window \"Application\"\n"
    "menu \"&Edit\" \"&Excel Export\"\n"
    "wait window \"Excel Export - Template Generated Code\"\n";

// The export window has to be gone before the frame's menu is used, hence the wait between the
// two.
constexpr const char* kCloseAll =
    "close\n"
    "wait closed \"Excel Export - Template Generated Code\"\n"
    "menu \"&File\" \"E&xit\"\n"
    "wait closed \"Application\"\n";

// The answer is given ahead of the press that opens the save dialog. It names the workbook alone;
// the delimited file is expected beside it under its fixed name. Waiting for idle keeps the
// closing steps from starting in the middle of an export.
std::string ExportTo(const fs::path& workbook) {
  return "answer " + Quoted(workbook.string()) + "\npress \"Export to CSV\"\nwait idle\n";
}

// The wizard on field-list row `row` (picked in its name column, which
// leaves the tick alone) with a choice and its values.
std::string Wizard(int row, const std::string& choice, const std::string& value1 = "",
                   const std::string& value2 = "") {
  // Without "left 2" the same row step would change the tick, as the unticking cases below use it.
  // Wizard(4, "Equal To", "'M'") picks Gender, opens the wizard and types 'M' into entry 10.
  std::string lines = "row 6 " + std::to_string(row) + " left 2\npress \"...\"\nwait window \"Filter\"\n";
  lines += "toggle " + Quoted(choice) + "\n";
  // An empty value is not typed, because its entry may be hidden: 11 shows for the two range
  // choices alone, and All Values hides both.
  if (!value1.empty()) lines += "type 10 " + Quoted(value1) + "\n";
  if (!value2.empty()) lines += "type 11 " + Quoted(value2) + "\n";
  return lines + "press \"OK\"\nwait closed \"Filter\"\n";
}

class ExportSession : public ::testing::Test {
 protected:
  // A fatal failure while the people file is made keeps Google Test from running the test body.
  void SetUp() override { testing::WriteSixPeople(dir_.path()); }

  // Each call starts the program anew in the same folder, so the people file and earlier exports
  // are still there.
  void Run(const std::string& body) { testing::RunSession(dir_.path(), kOpenExport + body + kCloseAll); }

  // ExpectExport looks for this same name, so the two must change together.
  fs::path workbook() const { return dir_.path() / "people.xls"; }

  TempDir dir_;
};

TEST_F(ExportSession, TheWindowShowsTheTableItsFieldsAndOrders) {
  SKIP_WITHOUT_READER();
  // In these steps the first number is the control, then come row and column: "expect row 6 2 3"
  // is the field list's second row, third column. Control 4 lists the tables, 3 the orders, and 7
  // holds the filter of the picked field.
  Run("expect rows 4 1\n"
      "expect row 4 1 1 \"people\"\n"
      "expect rows 3 3\n"
      "expect row 3 1 1 \"By Record Number\"\n"
      "expect row 3 2 1 \"PEO:KeyId\"\n"
      "expect row 3 3 1 \"PEO:KeyLastName\"\n"
      "expect rows 6 4\n"
      "expect row 6 2 2 \"PEO:FirstName\"\n"
      "expect row 6 2 3 \"First Name\"\n"
      "expect row 6 2 4 \"STRING\"\n"
      "expect row 6 1 5 \"@S10\"\n"
      "expect tip 8 \"Filter Wizard\"\n"
      // A filter stays with its field when another field is picked.
      "row 6 3 left 2\n"
      "type 7 \" <> 'Moore'\"\n"
      "row 6 1 left 2\n"
      "expect text 7 \"\"\n"
      "row 6 3 left 2\n"
      "expect text 7 \" <> 'Moore'\"\n" +
      ExportTo(workbook()));
  // Carl Moore, record 3, is the one row the filter on Last Name takes out.
  ExpectExport(dir_.path(), Expected({1, 2, 4, 5, 6}));
}

TEST_F(ExportSession, ExportsReadBackAsTheRecordsSay) {
  SKIP_WITHOUT_READER();
  struct Case {
    const char* name;
    std::string steps;
    std::vector<Row> rows;
  };
  // By last name the order is Adams, Brown, Clark, Moore, Nelson, Young, hence 2, 6, 5, 3, 1, 4.
  // In the last case the women are 1, 4, 5 and 6, those above 1 are 4, 5 and 6, and by last name
  // they come as 6, 5, 4. A filter text starts at its operator; in a range the second half names
  // the field itself.
  const Case cases[] = {
      {"all columns by record number", "", Expected({1, 2, 3, 4, 5, 6})},
      {"First Name unticked: Last Name moves to the second column", "row 6 2\n",
       Expected({1, 2, 3, 4, 5, 6}, {0, 2, 3})},
      {"ticked again", "row 6 2\nrow 6 2\n", Expected({1, 2, 3, 4, 5, 6})},
      {"last-name order", "row 3 3\n", Expected({2, 6, 5, 3, 1, 4})},
      {"identifier order", "row 3 2\n", Expected({1, 2, 3, 4, 5, 6})},
      {"Equal To 'M': the rows stay contiguous when the last records are rejected",
       Wizard(4, "Equal To", "'M'") + "expect text 7 \" = 'M'\"\n", Expected({2, 3})},
      {"Equal To M without quotes names nothing: every record is rejected",
       Wizard(4, "Equal To", "M") + "expect text 7 \" = M\"\n", Expected({})},
      {"In Range", Wizard(1, "In Range", "2", "4") + "expect text 7 \" >= 2 AND PEO:Id <= 4\"\n",
       Expected({2, 3, 4})},
      {"In Date Range",
       Wizard(1, "In Date Range", "3", "5") +
           "expect text 7 \" >= DEFORMAT('3',@S10) AND PEO:Id <= DEFORMAT('5',@S10)\"\n",
       Expected({3, 4, 5})},
      {"Greater", Wizard(1, "Greater", "4") + "expect text 7 \" > 4\"\n", Expected({5, 6})},
      {"Greate or equal", Wizard(1, "Greate or equal", "5") + "expect text 7 \" >= 5\"\n", Expected({5, 6})},
      {"Less", Wizard(1, "Less", "2") + "expect text 7 \" < 2\"\n", Expected({1})},
      {"Less or Equal", Wizard(1, "Less or Equal", "2") + "expect text 7 \" <= 2\"\n", Expected({1, 2})},
      {"All Values clears a filter", "row 6 1 left 2\ntype 7 \" = 3\"\n" + Wizard(1, "All Values (no filter)"),
       Expected({1, 2, 3, 4, 5, 6})},
      {"a cancelled wizard stores its empty result",
       "row 6 1 left 2\ntype 7 \" = 3\"\npress \"...\"\nwait window \"Filter\"\npress \"Cancel\"\n"
       "wait closed \"Filter\"\nexpect text 7 \"\"\n",
       Expected({1, 2, 3, 4, 5, 6})},
      {"filters of two fields, an order and an unticked column",
       Wizard(4, "Equal To", "'F'") + Wizard(1, "Greater", "1") + "row 3 3\nrow 6 1\n",
       Expected({6, 5, 4}, {1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The export has to replace the files of the case before: the unquoted M, which must leave the
    // header alone, follows a case that wrote two men.
    Run(c.steps + ExportTo(workbook()));
    ExpectExport(dir_.path(), c.rows);
  }
}

TEST_F(ExportSession, TheWizardShowsTheEntriesItsChoiceNeeds) {
  struct Shown {
    const char* choice;
    bool value1, value2;
  };
  const Shown choices[] = {{"Equal To", true, false},      {"In Range", true, true}, {"In Date Range", true, true},
                           {"Greater", true, false},       {"Greate or equal", true, false},
                           {"Less", true, false},          {"Less or Equal", true, false},
                           {"All Values (no filter)", false, false}};
  // All choices are made in one open wizard, so an entry shown for one choice must be hidden again
  // for the next: Greater, after In Date Range, has to take 11 away. Ending on All Values makes OK
  // store an empty filter.
  std::string steps = "press \"...\"\nwait window \"Filter\"\nexpect caption \"Filter\"\nexpect hidden 10\nexpect hidden 11\n";
  for (const Shown& shown : choices) {
    steps += "toggle " + Quoted(shown.choice) + "\n";
    steps += std::string("expect ") + (shown.value1 ? "visible" : "hidden") + " 10\n";
    steps += std::string("expect ") + (shown.value2 ? "visible" : "hidden") + " 11\n";
  }
  Run(steps + "press \"OK\"\nwait closed \"Filter\"\nexpect text 7 \"\"\n");
}

TEST_F(ExportSession, CancellingTheSaveDialogLeavesTheEarlierExportAsItWas) {
  SKIP_WITHOUT_READER();
  // The filter for men is set after the full export, so a cancelled export that wrote anyway would
  // leave two records instead of six.
  Run(ExportTo(workbook()) + Wizard(4, "Equal To", "'M'") +
      "answer Cancel\npress \"Export to CSV\"\nwait idle\n");
  ExpectExport(dir_.path(), Expected({1, 2, 3, 4, 5, 6}));
}

TEST_F(ExportSession, ADelimitedFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  // A folder already bearing the delimited file's name makes creating that file fail.
  fs::create_directory(dir_.path() / "people_exp.csv");
  Run("answer " + Quoted(workbook().string()) +
      "\npress \"Export to CSV\"\n"
      "expect message \"Can't create file .\\\\people_exp.csv\"\n"
      "answer OK\n");
  // The save dialog had been answered with this name, so its absence shows that no workbook is
  // left behind when the delimited file fails.
  EXPECT_FALSE(fs::exists(workbook()));
}

TEST_F(ExportSession, LibreOfficeReadsTheWorkbookAsTheRecordsSay) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
  SKIP_WITHOUT_READER();
  Run("row 3 3\n" + ExportTo(workbook()));
  const fs::path out = dir_.path() / "lo";
  // A profile inside the test's folder keeps the conversion apart from the person's own
  // LibreOffice settings and from an instance already running.
  const std::string profile = "-env:UserInstallation=file://" + (dir_.path() / "profile").string();
  // The filter options give the field separator and the text quote as character codes, 59 for a
  // semicolon and 34 for a double quote, followed by the character set.
  const std::string command = "soffice " + profile +
                              " --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76' --outdir '" +
                              out.string() + "' '" + workbook().string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // LibreOffice names its output after the workbook. Width 0 fits here because this file is made
  // from the workbook, which has no padding columns.
  EXPECT_EQ(Read("delimited", out / "people.csv"), Lines(Expected({2, 6, 5, 3, 1, 4}), 0));
}

}  // namespace
}  // namespace norvane::app
