// The workbook writer: the exact bytes of every record, the save dialog,
// failures, and the date serial numbers.

#include "sheet/tabulon.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/sheet/sheet_fixture.h"
#include "text/dates.h"

namespace norvane::sheet {
namespace {

using testing::ReadAll;
using testing::ScriptedDialog;
using testing::TempDir;

// Bytes from a list of byte values, so that expectations read like a dump.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // The cast keeps the low eight bits, so values up to 0xFF can be written plainly, and zero bytes
  // are kept, which a C string would end at.
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A record is a two-byte type and a two-byte data length, both low byte first, then the data: 0x09
// with length 4, then 0x42 with length 2, 14 bytes together.
const std::string kStart = Bytes({0x09, 0, 4, 0, 0x07, 0, 0x10, 0,  // BOF
                                  0x42, 0, 2, 0, 0x01, 0x80});      // CODEPAGE
const std::string kEnd = Bytes({0x0A, 0, 0, 0});                    // EOF

// Gives each test its own directory, and Body, which checks the framing records itself so that
// tests compare only what lies between them.
class TabulonTest : public ::testing::Test {
 protected:
  // The bytes `write` puts between the start records and the end record.
  std::string Body(const std::function<void(Tabulon&)>& write) {
    // Each call reuses this one path, so tests that call Body repeatedly also depend on Open
    // discarding the earlier contents.
    const std::string path = dir / "body.xls";
    Tabulon sheet;
    EXPECT_EQ(sheet.Open(path), 0);
    write(sheet);
    // The file is read only after Close, because the end record must be in it by then.
    EXPECT_EQ(sheet.Close(), 0);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, kStart.size()), kStart);
    EXPECT_EQ(bytes.substr(bytes.size() - kEnd.size()), kEnd);
    return bytes.substr(kStart.size(), bytes.size() - kStart.size() - kEnd.size());
  }

  TempDir dir;
};

TEST_F(TabulonTest, AnEmptyWorksheetIsStartCodePageAndEnd) {
  EXPECT_EQ(Body([](Tabulon&) {}), "");
}

// One call and the bytes expected from it. `write` hands back the writer's own result, which must
// be 0 even where the value falls back to another record type or nothing is written.
struct RecordCase {
  const char* what;
  std::function<int(Tabulon&)> write;
  std::string bytes;
};

// A record of `type` holding `data`.
std::string Record(int type, const std::string& data) {
  // The length fills only the low byte and the high byte is fixed at 0, so `data` may hold at most
  // 255 bytes.
  return Bytes({type, 0, static_cast<int>(data.size()), 0}) + data;
}
// A cell header: row and column from 0, then the three attribute bytes.
std::string Cell(int row, int column, int a0 = 0, int a1 = 0, int a2 = 0) {
  // The row is split low byte first: row 999 becomes 0xE7, 0x03. The column has only its low byte
  // filled, so it must stay below 256.
  return Bytes({row & 0xFF, row >> 8, column, 0, a0, a1, a2});
}
std::string Label(const std::string& cell, const std::string& text) {
  // One length byte stands between the seven-byte cell header and the text, so data is 8 bytes
  // plus the text.
  return Record(0x04, cell + static_cast<char>(text.size()) + text);
}
std::string Formula(const std::string& cell, const std::string& tokens) {
  // After the cell header come eight zero bytes, a 2 and the token count in one byte. With ten
  // token bytes the data is 7 + 8 + 2 + 10 = 27 bytes.
  return Record(0x06,
                cell + std::string(8, '\0') + Bytes({2, static_cast<int>(tokens.size())}) + tokens);
}

TEST_F(TabulonTest, EachMethodWritesItsRecord) {
  using T = Tabulon&;
  // Rows and columns are passed from 1 and stored from 0. Heights are stored times 20 (15 becomes
  // 300, bytes 0x2C, 1) and widths times 256 (12.5 becomes 0x0C80). WriteCell's third argument
  // becomes the last attribute byte; the fourth, less one, joins the font bits in the middle one,
  // so FontBits(3), 2, 3 gives 0xC2 and 2. In formula tokens the row's high byte also carries
  // 0xC0: row 999 is stored as 998, bytes 0xE6, 0xC3.
  const std::vector<RecordCase> cases = {
      {"font and its colour", [](T t) { return t.AddFont("Arial  ", 10, kBold | kUnderline); },
       Record(0x31, Bytes({0xC8, 0, 5, 0, 5}) + "Arial") + Record(0x45, Bytes({0xFF, 0x7F}))},
      {"column width", [](T t) { return t.SetColumnWidth(2, 3, 12.5); },
       Record(0x24, Bytes({1, 2, 0x80, 0x0C}))},
      {"default row height", [](T t) { return t.SetDefaultRowHeight(12); },
       Record(0x25, Bytes({0xF0, 0}))},
      {"row height", [](T t) { return t.SetRowHeight(3, 15); },
       Record(0x08, Bytes({2, 0, 0, 0, 0, 1, 0x2C, 1}) + std::string(8, '\0'))},
      {"header", [](T t) { return t.SetHeader("&P  "); }, Record(0x14, "\x02&P")},
      {"footer", [](T t) { return t.SetFooter("Fx"); }, Record(0x15, "\x02" "Fx")},
      {"protect", [](T t) { return t.SetProtect(true); }, Record(0x12, Bytes({1, 0}))},
      {"gridlines", [](T t) { return t.SetPrintGridlines(false); }, Record(0x2B, Bytes({0, 0}))},
      {"margin", [](T t) { return t.WriteDoubleRecord(kLeftMargin, 0.75); },
       Record(0x26, Bytes({0, 0, 0, 0, 0, 0, 0xE8, 0x3F}))},
      {"integer, rounded", [](T t) { return t.WriteCell(kIntegerCell, FontBits(1), 1, 2, 41.6, 3, 2); },
       Bytes({0x02, 0, 9, 0, 2, 0, 1, 0, 0, 0x41, 1, 0x2A, 0})},
      {"integer from a text", [](T t) { return t.WriteCell(kIntegerCell, 0, 0, 1, "7  ", 1, 1); },
       Record(0x02, Cell(0, 0) + Bytes({7, 0}))},
      {"integer out of range becomes a number",
       [](T t) { return t.WriteCell(kIntegerCell, 0, 0, 1, -2.0, 1, 1); },
       Record(0x03, Cell(0, 0) + Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0}))},
      {"number", [](T t) { return t.WriteCell(kNumberCell, FontBits(3), 2, 3, 2.5, 2, 1, 0x40); },
       Record(0x03, Cell(1, 0, 0x40, 0xC2, 2) + Bytes({0, 0, 0, 0, 0, 0, 4, 0x40}))},
      {"label without trailing blanks", [](T t) { return t.WriteCell(kTextCell, 0, 1, 1, "abc  ", 1, 3); },
       Bytes({0x04, 0, 11, 0, 0, 0, 2, 0, 0, 0, 1, 3, 'a', 'b', 'c'})},
      {"empty label is one blank", [](T t) { return t.WriteCell(kTextCell, 0, 1, 1, "   ", 1, 1); },
       Label(Cell(0, 0, 0, 0, 1), " ")},
      {"number as a label", [](T t) { return t.WriteCell(kTextCell, 0, 0, 1, 3.5, 1, 1); },
       Label(Cell(0, 0), "3.5")},
      {"range sum", [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(A1:B3)", 4, 1); },
       Bytes({0x06, 0, 27, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 10,
              0x25, 0, 0xC0, 2, 0xC0, 0, 1, 0x19, 0x10, 0})},
      {"list sum", [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(A1,C2,E3)", 4, 6); },
       Formula(Cell(3, 5), Bytes({0x24, 0, 0xC0, 0, 0x24, 1, 0xC0, 2, 0x24, 2, 0xC0, 4, 0x42, 3, 4}))},
      {"lower-case letters", [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(b2:c10)", 1, 1); },
       Formula(Cell(0, 0), Bytes({0x25, 1, 0xC0, 9, 0xC0, 1, 2, 0x19, 0x10, 0}))},
      {"references without a letter are in the cell's own column",
       [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(1:999)", 1000, 12); },
       Formula(Cell(999, 11), Bytes({0x25, 0, 0xC0, 0xE6, 0xC3, 11, 11, 0x19, 0x10, 0}))},
      {"two column letters are a label",
       [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(AA1:B2)", 1, 1); },
       Label(Cell(0, 0), "=SUM(AA1:B2)")},
      {"other functions are labels",
       [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=AVERAGE(A1:A3)", 1, 1); },
       Label(Cell(0, 0), "=AVERAGE(A1:A3)")},
      {"row 0 is no reference", [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(A0,A1)", 1, 1); },
       Label(Cell(0, 0), "=SUM(A0,A1)")},
      {"a comma in place of a letter is no reference",
       [](T t) { return t.WriteCell(kFormulaCell, 0, 0, 1, "=SUM(A1,,2)", 1, 1); },
       Label(Cell(0, 0), "=SUM(A1,,2)")},
      {"unknown kinds write nothing", [](T t) { return t.WriteCell(3, 0, 0, 1, 1.0, 1, 1); }, ""},
      {"page breaks sorted before the end",
       [](T t) {
         // The later row is added first: the record must hold the count 2, then 3 and 9, each one
         // less than the row given.
         t.AddPageBreak(10);
         return t.AddPageBreak(4);
       },
       Record(0x1B, Bytes({2, 0, 3, 0, 9, 0}))},
  };
  for (const RecordCase& c : cases) {
    // The inner check covers the returned code and the outer one the bytes; both print `what`,
    // since all cases share these lines.
    EXPECT_EQ(Body([&](Tabulon& t) { EXPECT_EQ(c.write(t), 0) << c.what; }), c.bytes) << c.what;
  }
}

TEST_F(TabulonTest, ListSumsTakeUpToNineteenCells) {
  // The text starts with A1, so the loop adds cells from 2 on: list(3) is "=SUM(A1,A2,A3)".
  auto list = [](int count) {
    std::string text = "=SUM(A1";
    for (int i = 2; i <= count; ++i) text += ",A" + std::to_string(i);
    return text + ")";
  };
  const std::string nineteen =
      Body([&](Tabulon& t) { t.WriteCell(kFormulaCell, 0, 0, 1, list(19), 1, 1); });
  // Four bytes of record header, four for each of the 19 references, and 20 for the cell header
  // (7), the fixed formula part (10) and the closing token (3). The assertion stops the test
  // before a short body is indexed.
  ASSERT_EQ(nineteen.size(), 4u + 4 * 19 + 20);
  EXPECT_EQ(nineteen[0], 0x06);
  EXPECT_EQ(nineteen.substr(nineteen.size() - 3), Bytes({0x42, 19, 4}));
  const std::string twenty =
      Body([&](Tabulon& t) { t.WriteCell(kFormulaCell, 0, 0, 1, list(20), 1, 1); });
  EXPECT_EQ(twenty[0], 0x04) << "written as a label";
}

TEST_F(TabulonTest, LongTextsAreCutToWhatTheLengthByteHolds) {
  const std::string text(300, 'x');
  const std::string body = Body([&](Tabulon& t) { t.WriteCell(kTextCell, 0, 0, 1, text, 1, 1); });
  // The 12 bytes are the record header (4), the cell header (7) and the length byte, which is
  // therefore at index 11.
  ASSERT_EQ(body.size(), 12u + 255);
  // Where char is signed, the byte 255 would compare as -1 without the cast.
  EXPECT_EQ(static_cast<unsigned char>(body[11]), 255);
}

TEST_F(TabulonTest, FormatTableHoldsTheTwentyFourPictureFormats) {
  Tabulon probe;
  EXPECT_EQ(probe.PICTUREFORMAT[0], "General");
  // A raw string, so the backslashes and quotes are part of the format itself.
  EXPECT_EQ(probe.PICTUREFORMAT[5], R"(#,##0\ "$";\-#,##0\ "$")");
  EXPECT_EQ(probe.PICTUREFORMAT[23], "@");

  const std::string body = Body([](Tabulon& t) {
    // Entries may be replaced before WriteFormats; the trailing blanks must not reach the file, as
    // `reference` below expects.
    t.PICTUREFORMAT[1] = "0.000  ";
    EXPECT_EQ(t.WriteFormats(), 0);
  });
  // This leading record carries 23, the index of the last entry checked above, and the format
  // records follow in table order.
  std::string expected = Bytes({0x1F, 0, 2, 0, 23, 0});
  Tabulon reference;
  reference.PICTUREFORMAT[1] = "0.000";
  for (const std::string& format : reference.PICTUREFORMAT) {
    // The data length counts the text and its own length byte: "General" gives 8, then 7.
    expected +=
        Bytes({0x1E, 0, static_cast<int>(format.size() + 1), 0, static_cast<int>(format.size())});
    expected += format;
  }
  EXPECT_EQ(body, expected);
}

TEST_F(TabulonTest, AnEmptyNameAsksTheSaveDialog) {
  struct Case {
    std::optional<std::string> answer;
    int result;
    std::string created;  // empty: no file
  };
  // A cancelled dialog and a blank answer both give -1. A name without an extension gets .xls,
  // while "book.v2" keeps its own. The refused cases must stay first, because they check that the
  // directory is still empty.
  const std::vector<Case> cases = {
      {std::nullopt, -1, ""},
      {"   ", -1, ""},
      {dir / "book", 0, dir / "book.xls"},
      {dir / "book.v2", 0, dir / "book.v2"},
  };
  for (const Case& c : cases) {
    ScriptedDialog dialog({c.answer});
    Tabulon sheet(&dialog);
    EXPECT_EQ(sheet.Open(""), c.result);
    // Asked exactly once; the assertion also guards the index 0 below.
    ASSERT_EQ(dialog.titles.size(), 1u);
    EXPECT_EQ(dialog.titles[0], "Save As");
    EXPECT_EQ(dialog.filters[0], "Excel Xls | *.xls");
    if (c.result == 0) {
      EXPECT_EQ(sheet.Close(), 0);
      EXPECT_EQ(ReadAll(c.created), kStart + kEnd);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a cancelled dialog creates nothing";
    }
  }

  Tabulon no_dialog;
  EXPECT_EQ(no_dialog.Open(""), -1) << "without a dialog there is nobody to ask";
}

TEST_F(TabulonTest, AGivenNameIsUsedAsItIs) {
  ScriptedDialog dialog;
  Tabulon sheet(&dialog);
  EXPECT_EQ(sheet.Open(dir / "plain  "), 0);
  EXPECT_EQ(sheet.Close(), 0);
  EXPECT_TRUE(dialog.titles.empty());
  // The trailing blanks are gone from the name and no .xls is added, unlike a name that comes from
  // the dialog.
  EXPECT_EQ(ReadAll(dir / "plain"), kStart + kEnd);
}

TEST_F(TabulonTest, CreatingFailsWithTheDriversCode) {
  Tabulon missing_directory;
  EXPECT_EQ(missing_directory.Open(dir / "no/such/dir/book.xls"), 3);

  const std::string path = dir / "held.xls";
  Tabulon holder;
  ASSERT_EQ(holder.Open(path), 0);
  // The second open must come from another process, so a child makes it while `holder` still has
  // the file open.
  const pid_t child = fork();
  if (child == 0) {
    Tabulon other;
    // The exit status carries Open's result to the parent. _exit ends the child at once, without
    // running the remaining tests or flushing output buffers copied from the parent.
    _exit(other.Open(path));
  }
  int status = 0;
  // Waiting here keeps `holder` open until the child has tried, and WEXITSTATUS below has a
  // meaning only after a normal exit.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5) << "another process holds the file";
  EXPECT_EQ(holder.Close(), 0);
  // The refused open must not have emptied or altered the holder's file.
  EXPECT_EQ(ReadAll(path), kStart + kEnd);
}

TEST(TabulonDates, SerialNumbersCountDaysFromTheEndOf1899) {
  struct Case {
    std::int32_t date, time;
    double serial;
  };
  const std::int32_t first_of_2000 = views::DateFromParts(1, 1, 2000);
  // The serial is the date less 36161, plus the part of the day gone by: noon adds 0.5 and 18:00
  // adds 0.75. Times 0 and 1 both add nothing, so a time of 1 is midnight.
  const std::vector<Case> cases = {
      {36161, 0, 0.0},
      {36162, 1, 1.0},
      {first_of_2000, 0, 36526.0},
      {first_of_2000, views::TimeFromParts(12, 0, 0, 0), 36526.5},
      {first_of_2000, views::TimeFromParts(18, 0, 0, 0), 36526.75},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Tabulon::DateToSerial(c.date, c.time), c.serial);
}

}  // namespace
}  // namespace norvane::sheet

namespace norvane::sheet {
namespace {

TEST_F(TabulonTest, CellsOutsideTheWorksheetAreRefused) {
  const std::string body = Body([](Tabulon& sheet) {
    // Each pair is one step outside a single limit: row 0, column 0, one row too many, one column
    // too many. The first element fixes the pair type for the plain braces after it.
    for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {kMaxWorksheetRows + 1, 1}, {1, kMaxWorksheetColumns + 1}})
      EXPECT_NE(sheet.WriteCell(kTextCell, 0, 1, 1, CellValue("x"), row, column), 0) << row << "," << column;
    // The last row and column themselves still belong to the worksheet, so the corner cell is
    // accepted, even after four refusals.
    EXPECT_EQ(sheet.WriteCell(kTextCell, 0, 1, 1, CellValue("x"), kMaxWorksheetRows, kMaxWorksheetColumns), 0);
  });
  // Exactly 13 bytes also shows that the four refused cells left nothing in the file.
  EXPECT_EQ(body.size(), 4u + 7u + 2u);  // one LABEL: header, cell header, length and text
}

}  // namespace
}  // namespace norvane::sheet
