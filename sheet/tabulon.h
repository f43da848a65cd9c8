#pragma once
// Tabulon writes a worksheet in the version 2 binary worksheet format (the
// ".xls" files spreadsheet programs open), record by record as its methods
// are called; it never reads the file back. The file is a file of the binary
// driver DOS whose record buffer is the worksheet record being built; each
// record is appended with ADDfilelen.
//
// Use: Open, then fonts, the format table, column widths, cells and the rest
// in the order the worksheet wants them, then Close. Methods answer the
// driver's error code after their last write (0 when all went well) and stop
// writing at the first error.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/declaration.h"
#include "sheet/save_dialog.h"

namespace norvane::sheet {

// The kinds of WriteCell.
enum CellKind : int {
  kIntegerCell = 0,
  kNumberCell = 1,
  kTextCell = 2,
  kFormulaCell = 6,  // a SUM formula, or its text when it is none
};

// Font attribute bits of AddFont.
enum FontAttribute : int { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

// The font bits of a cell: the font (0 to 3, in the order added) times 64.
constexpr int FontBits(int font_index) { return font_index * 64; }

// Record types of the margins, for WriteDoubleRecord.
enum MarginRecord : int {
  kLeftMargin = 0x0026,
  kRightMargin = 0x0027,
  kTopMargin = 0x0028,
  kBottomMargin = 0x0029,
};

// The value of a cell: a number or a text, each readable as the other with
// the runtime's conversions.
class CellValue {
 public:
  CellValue(double number) : number_(number), is_text_(false) {}
  CellValue(std::string_view text) : text_(text) {}
  CellValue(const char* text) : text_(text) {}
  CellValue(const std::string& text) : text_(text) {}

  double Real() const;
  std::string Text() const;

 private:
  double number_ = 0;
  std::string text_;
  bool is_text_ = true;
};

// Texts of records with a one-byte length are cut to this many characters.
inline constexpr std::size_t kMaxRecordText = 255;
inline constexpr std::size_t kPictureFormatCount = 24;
inline constexpr std::size_t kRecordBufferSize = 1024;
// The largest worksheet readers of the format accept: rows and columns from 1.
inline constexpr int kMaxWorksheetRows = 16384;
inline constexpr int kMaxWorksheetColumns = 256;

class Tabulon {
 public:
  // `dialog` answers Open with an empty name; without one such an Open
  // counts as cancelled.
  explicit Tabulon(SaveDialog* dialog = nullptr);
  ~Tabulon();
  Tabulon(const Tabulon&) = delete;
  Tabulon& operator=(const Tabulon&) = delete;

  // Days since 30 December 1899 plus the fraction of the day, from a
  // standard date and a standard time (0 or 1 is midnight).
  static double DateToSerial(std::int32_t date, std::int32_t time);

  // The page breaks, the end record, and the file closed.
  int Close();
  // Creates the file and writes the start and code-page records. An empty
  // name asks through the save dialog ("Save As", "Excel Xls | *.xls"); a
  // chosen name without an extension gets ".xls". Answers -1 when the user
  // cancelled.
  int Open(std::string_view file_name);
  // The name Open would create, without creating anything: the given name
  // trimmed, or for an empty one the save dialog's answer (with ".xls" when
  // it has no extension). Nothing when the user cancelled.
  std::optional<std::string> ChooseName(std::string_view file_name);
  // Rows from 1; a page break goes above the row.
  int AddPageBreak(int row);
  int SetPrintGridlines(bool flag);
  int SetProtect(bool flag);
  // Columns from 1, the width in characters.
  int SetColumnWidth(int first_column, int last_column, double width);
  int SetDefaultRowHeight(double points);
  int AddFont(std::string_view name, double points, int attributes);
  int SetFooter(std::string_view text);
  int SetHeader(std::string_view text);
  int WriteDoubleRecord(int record_type, double value);
  int SetRowHeight(int row, double points);
  // The format table: PICTUREFORMAT entries 1 to 24.
  int WriteFormats();
  // One cell at (row, column), both from 1. `font_bits` is FontBits(n);
  // `format` a PICTUREFORMAT number from 1; `alignment` the third attribute
  // byte (1 is left); `first_attribute` the first one. A cell outside the
  // worksheet (row above kMaxWorksheetRows, column above
  // kMaxWorksheetColumns, or below 1) is refused with 87 and not written,
  // since readers reject the whole file for it.
  int WriteCell(int kind, int font_bits, int alignment, int format, const CellValue& value, int row,
                int column, int first_attribute = 0);

  // The name of the file opened last.
  const std::string& file_name() const { return name_; }

  // The number formats; a cell's format n is entry n (index n - 1).
  std::array<std::string, kPictureFormatCount> PICTUREFORMAT;

 private:
  int Write(const std::string& record);
  int WriteRecord(unsigned type, const std::string& data);
  int WriteFlagRecord(unsigned type, bool flag);
  int WriteTextRecord(unsigned type, std::string_view text);
  bool IsOpen() const;

  SaveDialog* dialog_;
  std::string name_;
  std::array<char, kRecordBufferSize> record_{};
  drivers::FileDeclaration file_;
  std::vector<int> page_breaks_;
};

}  // namespace norvane::sheet
