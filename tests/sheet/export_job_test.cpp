// The export of records to the delimited file and the workbook, both read
// back by outside readers.

#include "sheet/export_job.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sheet/tabulon.h"
#include "tests/sheet/people_records.h"
#include "tests/sheet/sheet_fixture.h"

namespace norvane::sheet {
namespace {

using testing::LinesOf;
using testing::PeopleFields;
using testing::PeopleInMemory;
using testing::Person;
using testing::ReadAll;
using testing::RunReader;
using testing::ScriptedDialog;
using testing::TempDir;

using Rows = std::vector<std::vector<std::string>>;

// Runs the export over people held in memory and compares both outputs with what outside reader
// programs print for them. A test sets up the fixture's fields and two paths, then calls Run;
// given a list of people, Run makes a source for them and points the fields at its record.
// ExpectOutputs then holds the delimited file and the workbook against one table of rows, header
// row first. Tests that need the readers start with SKIP_WITHOUT_READER, while the rest look at
// the bytes, the files present or the ExportResult alone.
const std::vector<Person> kPeople = {
    {1, "Ann", "Smith", "F"},    {2, "Bob", "O'Brien", "M"},   {3, "Carl", "Say \"hi\"", "M"},
    {4, "Dora", "Lee;Kim", "F"}, {5, "Eve", "M\xFCller", "F"},
};

// Escapes only quotes and backslashes, so Say "hi" becomes "Say \"hi\""; other bytes pass through
// unchanged, which is why expected rows must already be in the reader's UTF-8.
std::string Quoted(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

// The reader's line for one delimited row: the texts, then blank columns up to 40.
std::string DelimitedLine(const std::vector<std::string>& texts) {
  std::string line = "[";
  for (std::size_t i = 0; i < kExportColumns; ++i) {
    if (i) line += ", ";
    line += Quoted(i < texts.size() ? texts[i] : "");
  }
  return line + "]";
}

class ExportJobTest : public ::testing::Test {
 protected:
  // Takes the fields as they stand, so a caller with its own source must first make them refer to
  // that source's record. A null source stands for no records.
  ExportResult Run(RecordSource* records, SaveDialog* dialog = nullptr) {
    return RunExport(fields, records, {delimited, workbook}, dialog);
  }
  ExportResult Run(const std::vector<Person>& people) {
    PeopleInMemory source(people);
    // Must come before the run, because the values are read through the fields from the source's
    // record. The source lives only for this call, so another run needs its fields referred anew.
    fields = Refer(source);
    return Run(&source);
  }
  // The fields as set up, referring to the source's record.
  std::vector<ExportField> Refer(PeopleInMemory& source) {
    std::vector<ExportField> referring = PeopleFields(source.record);
    // Settings are copied by position, which needs `fields` to keep the order and at least the
    // length that PeopleFields gives. Everything else, above all the reference to the record,
    // comes from the new list.
    for (std::size_t i = 0; i < referring.size(); ++i) {
      referring[i].picture = fields[i].picture;
      referring[i].ticked = fields[i].ticked;
      referring[i].filter = fields[i].filter;
    }
    return referring;
  }

  // Both outputs as the readers see them must hold `rows`, the first being
  // the header row.
  void ExpectOutputs(const Rows& rows) {
    int status = 0;
    std::vector<std::string> expected_lines;
    for (const auto& row : rows) expected_lines.push_back(DelimitedLine(row));
    EXPECT_EQ(RunReader("delimited", delimited, status), expected_lines);
    EXPECT_EQ(status, 0);

    std::vector<std::string> expected_cells;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        // The workbook is expected to hold a single blank where the text is empty, while the
        // delimited line keeps an empty text.
        const std::string text = rows[r][c].empty() ? " " : rows[r][c];
        // Rows and columns count from 0, so Ann's last name is "cell 1 2 text Smith font 0 format
        // 0 align 1". Only the header row, r == 0, has font 1.
        expected_cells.push_back("cell " + std::to_string(r) + " " + std::to_string(c) + " text " +
                                 text + " font " + (r == 0 ? "1" : "0") + " format 0 align 1");
      }
    const auto lines = RunReader("workbook", workbook, status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(LinesOf(lines, "cell"), expected_cells);
    // These two counts are the same whatever rows are passed, so neither may grow with the number
    // of cells.
    EXPECT_EQ(LinesOf(lines, "font").size(), 4u);
    EXPECT_EQ(LinesOf(lines, "format").size(), 24u);
  }

  // Members are initialised in the order of declaration: both paths need `dir`, and `fields` needs
  // `unused_record`.
  TempDir dir;
  std::string delimited = dir / "people_exp.csv";
  std::string workbook = dir / "people.xls";
  char unused_record[testing::kPeopleRecordSize] = {};
  std::vector<ExportField> fields = PeopleFields(unused_record);
};

const std::vector<std::string> kHeaders = {"Id", "First Name", "Last Name", "Gender"};

TEST_F(ExportJobTest, EveryTickedFieldOfEveryRecordAfterTheHeaders) {
  SKIP_WITHOUT_READER();
  const ExportResult result = Run(kPeople);
  EXPECT_EQ(result.status, ExportStatus::kDone);
  // Counts records only; the header row is not among them.
  EXPECT_EQ(result.rows, 5);
  ExpectOutputs({kHeaders,
                 {"1", "Ann", "Smith", "F"},
                 {"2", "Bob", "O'Brien", "M"},
                 {"3", "Carl", "Say \"hi\"", "M"},
                 {"4", "Dora", "Lee;Kim", "F"},
                 {"5", "Eve", "M\xC3\xBCller", "F"}});
}

TEST_F(ExportJobTest, DelimitedLinesHoldFortyQuotedColumns) {
  Run(std::vector<Person>{{12, "", "Smith", " "}});
  std::string blanks;
  // Columns 4 to 39 are 36 blank ones, which with the four named columns make 40. The empty first
  // name and the gender of one blank both come out as "" too.
  for (int i = 4; i < 40; ++i) blanks += ";\"\"";
  EXPECT_EQ(ReadAll(delimited), "\"Id\";\"First Name\";\"Last Name\";\"Gender\"" + blanks + "\r\n" +
                                    "\"12\";\"\";\"Smith\";\"\"" + blanks + "\r\n");
}

TEST_F(ExportJobTest, UntickedFieldsTakeNoColumn) {
  SKIP_WITHOUT_READER();
  // Field 1 is the first name; the last name moves up into its column instead of leaving a blank
  // one.
  fields[1].ticked = false;
  Run(std::vector<Person>(kPeople.begin(), kPeople.begin() + 2));
  ExpectOutputs({{"Id", "Last Name", "Gender"}, {"1", "Smith", "F"}, {"2", "O'Brien", "M"}});
}

TEST_F(ExportJobTest, PicturesFormatTheValues) {
  SKIP_WITHOUT_READER();
  // The number is padded with zeros to five digits, 7 to 00007, and the text is cut to three
  // characters, Smith to Smi.
  fields[0].picture = "@N05";
  fields[2].picture = "@s3";
  Run(std::vector<Person>{{7, "Ann", "Smith", "F"}});
  ExpectOutputs({kHeaders, {"00007", "Ann", "Smi", "F"}});
}

TEST_F(ExportJobTest, AFloatingCurrencyKeepsItsBlanks) {
  SKIP_WITHOUT_READER();
  // The blank inside the currency text must survive: 1234 gives "US $1,234.00", twelve characters
  // with the comma and two decimals.
  fields[0].picture = "@N~US $~12.2";
  Run(std::vector<Person>{{1234, "Ann", "Smith", "F"}});
  ExpectOutputs({kHeaders, {"US $1,234.00", "Ann", "Smith", "F"}});
}

TEST_F(ExportJobTest, FiltersRejectRecordsWithoutLeavingGaps) {
  SKIP_WITHOUT_READER();
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> filters;  // field index, filter text
    std::vector<int> exported;                         // indexes into kPeople
  };
  // A filter's text goes on from its field's name, so " >= 2 AND PEO:Id <= 4" on field 0 keeps
  // identifiers 2 to 4, indexes 1 to 3. With " > 1" and " = 'F'" together, Ann fails the first,
  // Bob and Carl the second, and indexes 3 and 4 remain.
  const std::vector<Case> cases = {
      {"equal to a quoted value; the last records are rejected", {{3, " = 'M'"}}, {1, 2}},
      {"an unquoted value is an unknown name", {{3, " = M"}}, {}},
      {"in range, the name repeated in the filter", {{0, " >= 2 AND PEO:Id <= 4  "}}, {1, 2, 3}},
      {"filters of several fields all apply", {{0, " > 1"}, {3, " = 'F'"}}, {3, 4}},
      {"a filter on an unticked field applies too", {{1, " < 'C'"}}, {0, 1}},
      {"text that does not parse rejects every record", {{2, " = = 'x'"}}, {}},
      {"a blank filter is none", {{2, "    "}}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from fresh fields, since a filter left from the case before would reject
    // records here as well.
    fields = PeopleFields(unused_record);
    fields[1].ticked = false;
    for (const auto& [field, filter] : c.filters) fields[field].filter = filter;
    const ExportResult result = Run(kPeople);
    // Even a filter that does not parse ends in kDone with no rows, not in an error status.
    EXPECT_EQ(result.status, ExportStatus::kDone);
    EXPECT_EQ(result.rows, static_cast<int>(c.exported.size()));
    Rows rows = {{"Id", "Last Name", "Gender"}};
    for (int i : c.exported) {
      const Person& p = kPeople[i];
      // The record holds the name with the single byte FC; both readers give that letter as the
      // two bytes C3 BC.
      rows.push_back(
          {std::to_string(p.id), p.last == "M\xFCller" ? "M\xC3\xBCller" : p.last, p.gender});
    }
    ExpectOutputs(rows);
  }
}

TEST_F(ExportJobTest, WithoutRecordsOnlyTheHeaderRow) {
  SKIP_WITHOUT_READER();
  EXPECT_EQ(Run(nullptr).status, ExportStatus::kDone);
  ExpectOutputs({kHeaders});
}

TEST_F(ExportJobTest, TheSaveDialogNamesTheWorkbook) {
  ScriptedDialog dialog({dir / "chosen"});
  // An empty workbook path makes the export ask the dialog; the answer "chosen" ends up as
  // chosen.xls.
  workbook.clear();
  EXPECT_EQ(Run(nullptr, &dialog).status, ExportStatus::kDone);
  EXPECT_EQ(dialog.titles, std::vector<std::string>{"Save As"});
  EXPECT_TRUE(std::filesystem::exists(dir / "chosen.xls"));
}

TEST_F(ExportJobTest, CancellingTheSaveDialogLeavesTheEarlierExportUntouched) {
  PeopleInMemory source(kPeople);
  fields = PeopleFields(source.record);
  ASSERT_EQ(Run(&source).status, ExportStatus::kDone);
  const std::string earlier = ReadAll(delimited);
  ASSERT_FALSE(earlier.empty());

  // With no answer scripted, the dialog acts as cancelled.
  ScriptedDialog dialog;
  workbook.clear();
  PeopleInMemory again(kPeople);
  fields = PeopleFields(again.record);
  const ExportResult result = Run(&again, &dialog);
  EXPECT_EQ(result.status, ExportStatus::kWorkbookNotOpened);
  // Cancelling is told apart from a failure by error -1 and an empty message.
  EXPECT_EQ(result.error, -1);
  EXPECT_EQ(result.message, "");
  // Holds only if the dialog is answered before the delimited file is created, since creating it
  // would lose the earlier contents.
  EXPECT_EQ(ReadAll(delimited), earlier);
}

TEST_F(ExportJobTest, FailuresAreReported) {
  ScriptedDialog dialog({dir / "chosen"});
  workbook.clear();
  // The folder "missing" does not exist, so creating the file fails. The workbook must not be
  // there afterwards, although the dialog has a name ready for it.
  delimited = dir / "missing/people_exp.csv";
  ExportResult result = Run(nullptr, &dialog);
  EXPECT_EQ(result.status, ExportStatus::kDelimitedNotCreated);
  EXPECT_EQ(result.message, "Can't create file " + delimited);
  EXPECT_FALSE(std::filesystem::exists(dir / "chosen.xls")) << "stopped before the workbook";

  // The delimited path is made good first, so that the next failure can only come from the
  // workbook.
  delimited = dir / "people_exp.csv";
  workbook = dir / "missing/people.xls";
  result = Run(nullptr);
  EXPECT_EQ(result.status, ExportStatus::kWorkbookNotOpened);
  EXPECT_EQ(result.error, 3);

  workbook = dir / "people.xls";
  // This source fails after two records, and those two still count in the result's rows.
  PeopleInMemory failing(kPeople, 2);
  fields = PeopleFields(failing.record);
  result = Run(&failing);
  EXPECT_EQ(result.status, ExportStatus::kReadFailed);
  EXPECT_EQ(result.error, 30);
  EXPECT_EQ(result.rows, 2);
}

TEST(ExportNames, TheDelimitedFileIsNamedAfterTheTable) {
  // The blanks that pad the table's name must go before the suffix is added, or they would end up
  // inside the file name.
  EXPECT_EQ(DelimitedExportName("people   "), ".\\people_exp.csv");
}

}  // namespace
}  // namespace norvane::sheet

namespace norvane::sheet {
namespace {

TEST_F(ExportJobTest, RecordsPastTheWorksheetsLastRowGoToTheDelimitedFileOnly) {
  SKIP_WITHOUT_READER();
  std::vector<Person> many;
  // The header leaves room for kMaxWorksheetRows - 1 records, so of these kMaxWorksheetRows + 16
  // the last 17 do not fit.
  for (int id = 1; id <= kMaxWorksheetRows + 16; ++id) many.push_back({id, "Ann", "Smith", "F"});
  const ExportResult result = Run(many);
  EXPECT_EQ(result.status, ExportStatus::kDone);
  EXPECT_EQ(result.rows, kMaxWorksheetRows + 16);
  EXPECT_EQ(result.rows_not_in_workbook, 17);  // the header row takes row 1

  int status = 0;
  EXPECT_EQ(RunReader("delimited", delimited, status).size(), many.size() + 1);
  const auto lines = RunReader("workbook", workbook, status);
  EXPECT_EQ(status, 0);
  // The sheet is full to its last row, header included, with four cells in each row.
  EXPECT_EQ(LinesOf(lines, "cell").size(), static_cast<std::size_t>(kMaxWorksheetRows) * 4);
}

}  // namespace
}  // namespace norvane::sheet
