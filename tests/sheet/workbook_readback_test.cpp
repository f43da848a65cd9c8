// A worksheet with every kind of record, read back by an outside reader.

#include <gtest/gtest.h>

#include <algorithm>

#include "sheet/tabulon.h"
#include "tests/sheet/sheet_fixture.h"

namespace norvane::sheet {
namespace {

using testing::LinesOf;
using testing::RunReader;
using testing::TempDir;

// Writes one small worksheet, closes it and compares what an outside reader reports about the file
// with fixed expectations. The reader's output is tagged lines: first the record names are checked
// in file order, then the decoded fonts, formats, cells, formulas and sizes. The write calls and
// the expected records run in the same order, so moving a call means moving its record name too.
// Calls count rows, columns and formats from 1, whereas the reader counts from 0.
TEST(WorkbookReadBack, TheReaderSeesEveryCellFontAndFormat) {
  SKIP_WITHOUT_READER();
  TempDir dir;
  const std::string path = dir / "all.xls";
  Tabulon sheet;
  ASSERT_EQ(sheet.Open(path), 0);
  // Fonts are numbered from 0 in the order they are added, and FontBits takes that number:
  // FontBits(3) below picks Courier.
  ASSERT_EQ(sheet.AddFont("Arial", 10, 0), 0);
  ASSERT_EQ(sheet.AddFont("Arial", 10, kBold), 0);
  ASSERT_EQ(sheet.AddFont("Arial", 10, kBold | kUnderline), 0);
  ASSERT_EQ(sheet.AddFont("Courier", 16, kBold | kItalic), 0);
  ASSERT_EQ(sheet.WriteFormats(), 0);
  ASSERT_EQ(sheet.SetColumnWidth(1, 2, 20), 0);
  // Heights are given in points and stored in twentieths: 12 becomes 240, or 0x00F0, which shows
  // as the little-endian bytes f000.
  ASSERT_EQ(sheet.SetDefaultRowHeight(12), 0);
  ASSERT_EQ(sheet.SetRowHeight(1, 16), 0);
  ASSERT_EQ(sheet.SetHeader("Header"), 0);
  ASSERT_EQ(sheet.SetFooter("Footer"), 0);
  ASSERT_EQ(sheet.SetPrintGridlines(true), 0);
  ASSERT_EQ(sheet.SetProtect(false), 0);
  ASSERT_EQ(sheet.WriteDoubleRecord(kTopMargin, 1.0), 0);
  ASSERT_EQ(sheet.WriteCell(kTextCell, FontBits(1), 1, 1, "Name", 1, 1), 0);
  ASSERT_EQ(sheet.WriteCell(kTextCell, FontBits(2), 1, 1, "Count", 1, 2), 0);
  // The byte FC is u with diaeresis in code page 1252 and comes back as the UTF-8 pair C3 BC. The
  // two trailing spaces do not come back.
  ASSERT_EQ(sheet.WriteCell(kTextCell, FontBits(0), 1, 24, "M\xFCller  ", 2, 1), 0);
  // An integer cell rounds its value: 41.6 is read back as 42, where cutting off the fraction
  // would give 41.
  ASSERT_EQ(sheet.WriteCell(kIntegerCell, FontBits(0), 0, 2, 41.6, 2, 2), 0);
  // Empty text still gives a record. It comes back as a single space, hence the three spaces
  // between "text" and "font" in the expected line.
  ASSERT_EQ(sheet.WriteCell(kTextCell, FontBits(3), 2, 1, "", 3, 1), 0);
  ASSERT_EQ(sheet.WriteCell(kNumberCell, FontBits(0), 0, 5, 1234.5, 3, 2), 0);
  // Day number 72687 becomes serial 36526, which is 1 January 2000 in the 1900 date system. Its
  // date format makes the reader report an xldate, not a number.
  ASSERT_EQ(sheet.WriteCell(kNumberCell, FontBits(0), 0, 13, Tabulon::DateToSerial(72687, 0), 4, 2),
            0);
  ASSERT_EQ(sheet.WriteCell(kFormulaCell, FontBits(1), 0, 4, "=SUM(B2:B4)", 5, 2), 0);
  // The bare numbers 2 and 4 become rows of column B, where this formula stands, so the reader
  // sees SUM(B2,B3,B4).
  ASSERT_EQ(sheet.WriteCell(kFormulaCell, FontBits(0), 0, 1, "=SUM(2,B3,4)", 6, 2), 0);
  // AVERAGE does not become a formula record: its source text is stored as a label, equals sign
  // included.
  ASSERT_EQ(sheet.WriteCell(kFormulaCell, FontBits(0), 0, 1, "=AVERAGE(B2:B4)", 7, 2), 0);
  ASSERT_EQ(sheet.AddPageBreak(5), 0);
  ASSERT_EQ(sheet.Close(), 0);

  int status = 0;
  const auto lines = RunReader("workbook", path, status);
  ASSERT_EQ(status, 0) << ::testing::PrintToString(lines);
  std::vector<std::string> names;
  // The name lies between the seven characters of "record " and the last space, after which the
  // data follows in hex: "record PROTECT 0000" gives "PROTECT".
  for (const std::string& line : LinesOf(lines, "record"))
    names.push_back(line.substr(7, line.rfind(' ') - 7));
  std::vector<std::string> expected_names = {"BOF_B2", "CODEPAGE"};
  // Each of the four fonts gives a pair of records, so another AddFont call needs another turn
  // here.
  for (int i = 0; i < 4; ++i)
    expected_names.insert(expected_names.end(), {"FONT", "EFONT_B2_ONLY"});
  expected_names.push_back("BUILTINFMTCOUNT_B2");
  expected_names.insert(expected_names.end(), 24, "FORMAT_B2-3");
  // The single call for columns 1 to 2 gives one COLWIDTH record, though the reader lists a width
  // for each column further down.
  expected_names.insert(expected_names.end(), {"COLWIDTH_B2_ONLY",
                                               "DEFAULTROWHEIGHT_B2_ONLY",
                                               "ROW_B2",
                                               "HEADER",
                                               "FOOTER",
                                               "PRINTGRIDLINES",
                                               "PROTECT",
                                               "TOPMARGIN",
                                               "LABEL_B2",
                                               "LABEL_B2",
                                               "LABEL_B2",
                                               "INTEGER_B2_ONLY",
                                               "LABEL_B2",
                                               "NUMBER_B2",
                                               "NUMBER_B2",
                                               "FORMULA",
                                               "FORMULA",
                                               "LABEL_B2",
                                               "HORIZONTALPAGEBREAKS",
                                               "EOF"});
  EXPECT_EQ(names, expected_names);
  // The records the reader names but does not interpret, with their data.
  for (const char* record : {"record DEFAULTROWHEIGHT_B2_ONLY f000", "record HEADER 06486561646572",
                             "record FOOTER 06466f6f746572", "record PRINTGRIDLINES 0100",
                             "record PROTECT 0000", "record TOPMARGIN 000000000000f03f"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), record), lines.end()) << record;

  EXPECT_EQ(LinesOf(lines, "version"), (std::vector<std::string>{"version 20 encoding cp1252"}));
  EXPECT_EQ(LinesOf(lines, "font"),
            (std::vector<std::string>{
                "font 0 'Arial' height 200 bold 0 italic 0 underline 0 strike 0",
                "font 1 'Arial' height 200 bold 1 italic 0 underline 0 strike 0",
                "font 2 'Arial' height 200 bold 1 italic 0 underline 1 strike 0",
                "font 3 'Courier' height 320 bold 1 italic 1 underline 0 strike 0",
            }));
  const auto formats = LinesOf(lines, "format");
  // Asserted, not just expected, because the indexing up to 23 below relies on it.
  ASSERT_EQ(formats.size(), 24u);
  EXPECT_EQ(formats[0], "format 0 General");
  EXPECT_EQ(formats[4], "format 4 #,##0.00");
  EXPECT_EQ(formats[8], R"(format 8 #,##0.00\ "$";[Red]\-#,##0.00\ "$")");
  EXPECT_EQ(formats[12], "format 12 dd/mm/yy");
  EXPECT_EQ(formats[23], "format 23 @");
  // Both SUM cells read as 0.0, the result stored beside the formula, although B2 to B4 hold other
  // numbers.
  EXPECT_EQ(LinesOf(lines, "cell"), (std::vector<std::string>{
                                        "cell 0 0 text Name font 1 format 0 align 1",
                                        "cell 0 1 text Count font 2 format 0 align 1",
                                        "cell 1 0 text M\xC3\xBCller font 0 format 23 align 1",
                                        "cell 1 1 number 42.0 font 0 format 1 align 0",
                                        "cell 2 0 text   font 3 format 0 align 2",
                                        "cell 2 1 number 1234.5 font 0 format 4 align 0",
                                        "cell 3 1 xldate 36526.0 font 0 format 12 align 0",
                                        "cell 4 1 number 0.0 font 1 format 3 align 0",
                                        "cell 5 1 number 0.0 font 0 format 0 align 0",
                                        "cell 6 1 text =AVERAGE(B2:B4) font 0 format 0 align 0",
                                    }));
  EXPECT_EQ(LinesOf(lines, "formula"), (std::vector<std::string>{
                                           "formula 4 1 SUM(B2:B4)",
                                           "formula 5 1 SUM(B2,B3,B4)",
                                       }));
  // Widths are stored in 256ths of a character: 20 * 256 = 5120.
  EXPECT_EQ(LinesOf(lines, "width"), (std::vector<std::string>{"width 0 5120", "width 1 5120"}));
  EXPECT_EQ(LinesOf(lines, "height"), (std::vector<std::string>{"height 0 320"}));
  EXPECT_EQ(LinesOf(lines, "break"), (std::vector<std::string>{"break 4"}));
}

}  // namespace
}  // namespace norvane::sheet
