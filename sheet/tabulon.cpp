/*
 * Builds a worksheet file as a stream of records, each a type, a length and its data. The public
 * methods assemble the data with BiffBytes and pass it to WriteRecord, which adds the type and
 * length; Write then appends the bytes through record_, the buffer the driver statement works on.
 * Records land in the file in the order of the calls, except page breaks, which are collected in
 * page_breaks_ until Close. Open must come before any writing method, and Close must end the work,
 * because it alone writes the end record.
 */
#include "sheet/tabulon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drivers/dos_driver.h"
#include "drivers/operations.h"
#include "platform/file.h"
#include "platform/names.h"
#include "platform/text_rules.h"
#include "sheet/biff_bytes.h"
#include "drivers/file_statement.h"
#include "sheet/sum_formula.h"
#include "expr/convert.h"

namespace norvane::sheet {
namespace {

using drivers::Operation;

enum RecordType : unsigned {
  kRecordInteger = 0x0002,
  kRecordNumber = 0x0003,
  kRecordLabel = 0x0004,
  kRecordFormula = 0x0006,
  kRecordRow = 0x0008,
  kRecordBof = 0x0009,
  kRecordEof = 0x000A,
  kRecordProtect = 0x0012,
  kRecordHeader = 0x0014,
  kRecordFooter = 0x0015,
  kRecordPageBreaks = 0x001B,
  kRecordFormat = 0x001E,
  kRecordFormatCount = 0x001F,
  kRecordColumnWidth = 0x0024,
  kRecordDefaultRowHeight = 0x0025,
  kRecordPrintGridlines = 0x002B,
  kRecordFont = 0x0031,
  kRecordCodePage = 0x0042,
  kRecordFontColor = 0x0045,
};

constexpr unsigned kVersion = 0x0007;
constexpr unsigned kWorksheet = 0x0010;
constexpr unsigned kCodePageAnsi = 0x8001;
constexpr unsigned kWindowTextColor = 0x7FFF;
constexpr unsigned kFormatCount = 23;
// 300 + the system error "Invalid Parameter".
constexpr int kCellOutsideWorksheet = 387;
constexpr unsigned kRecalculateOnOpen = 2;
constexpr std::int32_t kDayBeforeSerialDayOne = 36161;  // 30 December 1899
constexpr double kHundredthsPerDay = 8640000;

constexpr std::string_view kDialogTitle = "Save As";
constexpr std::string_view kDialogFilter = "Excel Xls | *.xls";
constexpr std::string_view kDefaultExtension = ".xls";

// The position is what counts: a cell's format number is the index plus 1, so 3 means "0.00" and
// 13 means "dd/mm/yy". Reordering entries changes the look of cells written with existing numbers.
constexpr std::array<std::string_view, kPictureFormatCount> kPictureFormats = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    R"(#,##0\ "$";\-#,##0\ "$")",
    R"(#,##0\ "$";[Red]\-#,##0\ "$")",
    R"(#,##0.00\ "$";\-#,##0.00\ "$")",
    R"(#,##0.00\ "$";[Red]\-#,##0.00\ "$")",
    "0%",
    "0.00%",
    "0.00E+00",
    "dd/mm/yy",
    R"(dd/\ mmm\ yy)",
    R"(dd/\ mmm)",
    R"(mmm\ yy)",
    R"(h:mm\ AM/PM)",
    R"(h:mm:ss\ AM/PM)",
    "hh:mm",
    "hh:mm:ss",
    R"(dd/mm/yy\ hh:mm)",
    "##0.0E+0",
    "mm:ss",
    "@",
};

// A text argument: without trailing blanks, cut to what a one-byte length holds.
std::string_view RecordText(std::string_view text) {
  return platform::TrimRight(text).substr(0, kMaxRecordText);
}

// Heights and font sizes are stored in twentieths of a point: 12.75 points become 255.
unsigned Twentieths(double points) { return static_cast<unsigned>(std::lround(points * 20)); }

// The 7 bytes every cell record starts with: row and column, turned from counting from 1 to
// counting from 0, then the three attribute bytes.
std::string CellHeader(int row, int column, int first_attribute, int font_and_format,
                       int alignment) {
  BiffBytes header;
  header.U16(row - 1).U16(column - 1);
  header.U8(first_attribute).U8(font_and_format).U8(alignment);
  return header.bytes();
}

}  // namespace

double CellValue::Real() const { return is_text_ ? views::TextToReal(text_) : number_; }

std::string CellValue::Text() const { return is_text_ ? text_ : views::RealText(number_); }

// The file declaration points into this object's own record_ and name_, so a copied object would
// still refer to the buffers of the first one.
Tabulon::Tabulon(SaveDialog* dialog) : dialog_(dialog) {
  std::copy(kPictureFormats.begin(), kPictureFormats.end(), PICTUREFORMAT.begin());
  file_.driver = &drivers::DosDriverEntry;
  file_.attributes = drivers::kDeclCreate;
  file_.record_length = kRecordBufferSize;
  file_.record = record_.data();
  file_.name = {name_.c_str(), -1};
}

// Only closes a file left open; collected page breaks and the end record are not written here, so
// a complete worksheet needs Close.
Tabulon::~Tabulon() {
  if (IsOpen()) RunStatement(file_, Operation::kCLOSE);
}

bool Tabulon::IsOpen() const { return file_.state && file_.state->has(drivers::kOpen); }

double Tabulon::DateToSerial(std::int32_t date, std::int32_t time) {
  // Standard times count hundredths of a second from 1, hence the subtraction: 4320001 is noon and
  // gives 0.5. Time 0 is handled apart so that it does not yield a negative fraction. Date 36165
  // at noon gives 4.5.
  const double day_fraction = time > 0 ? (time - 1) / kHundredthsPerDay : 0;
  return (date - kDayBeforeSerialDayOne) + day_fraction;
}

std::optional<std::string> Tabulon::ChooseName(std::string_view file_name) {
  std::string name(platform::TrimRight(file_name));
  if (!name.empty()) return name;
  auto chosen = dialog_ ? dialog_->AskFileName(kDialogTitle, kDialogFilter) : std::nullopt;
  if (!chosen || platform::TrimRight(*chosen).empty()) return std::nullopt;
  name = platform::TrimRight(*chosen);
  // Only a name from the dialog gets the extension; a name passed in has already been returned as
  // given, apart from trailing blanks.
  if (!platform::HasExtension(name)) name += kDefaultExtension;
  return name;
}

int Tabulon::Open(std::string_view file_name) {
  std::optional<std::string> name = ChooseName(file_name);
  if (!name) return -1;
  name_ = std::move(*name);
  // The assignment to name_ may move its characters, so the declaration must be given the pointer
  // again before the file is created.
  file_.name = {name_.c_str(), -1};
  page_breaks_.clear();
  if (int error = RunStatement(file_, Operation::kCREATE)) return error;
  if (int error = RunStatement(file_, {Operation::kOPEN, nullptr, {platform::kReadWriteDenyWrite}})) return error;
  if (int error = WriteRecord(kRecordBof, BiffBytes().U16(kVersion).U16(kWorksheet).bytes()))
    return error;
  return WriteRecord(kRecordCodePage, BiffBytes().U16(kCodePageAnsi).bytes());
}

// The file is closed even when a record could not be written, and the first error is the one
// answered. The end record is skipped if the page breaks failed.
int Tabulon::Close() {
  int error = 0;
  if (!page_breaks_.empty()) {
    // Breaks may be added in any order; they are written in ascending order, a break above row 11
    // as 10.
    std::sort(page_breaks_.begin(), page_breaks_.end());
    BiffBytes data;
    data.U16(static_cast<unsigned>(page_breaks_.size()));
    for (int row : page_breaks_) data.U16(row - 1);
    error = WriteRecord(kRecordPageBreaks, data.bytes());
    page_breaks_.clear();
  }
  if (error == 0) error = WriteRecord(kRecordEof, {});
  const int close_error = RunStatement(file_, Operation::kCLOSE);
  return error ? error : close_error;
}

// Nothing is written yet, because one record holds the count and all rows together.
int Tabulon::AddPageBreak(int row) {
  page_breaks_.push_back(row);
  return 0;
}

int Tabulon::SetPrintGridlines(bool flag) { return WriteFlagRecord(kRecordPrintGridlines, flag); }

int Tabulon::SetProtect(bool flag) { return WriteFlagRecord(kRecordProtect, flag); }

int Tabulon::SetColumnWidth(int first_column, int last_column, double width) {
  // Widths are stored in 256ths of a character: 10.5 becomes 2688.
  return WriteRecord(kRecordColumnWidth, BiffBytes()
                                             .U8(first_column - 1)
                                             .U8(last_column - 1)
                                             .U16(static_cast<unsigned>(std::lround(width * 256)))
                                             .bytes());
}

int Tabulon::SetDefaultRowHeight(double points) {
  return WriteRecord(kRecordDefaultRowHeight, BiffBytes().U16(Twentieths(points)).bytes());
}

int Tabulon::AddFont(std::string_view name, double points, int attributes) {
  const std::string font =
      BiffBytes().U16(Twentieths(points)).U16(attributes).ShortText(RecordText(name)).bytes();
  if (int error = WriteRecord(kRecordFont, font)) return error;
  // The colour record belongs to the font record just before it, so nothing may be written between
  // the two. The order of AddFont calls gives the index that FontBits takes.
  return WriteRecord(kRecordFontColor, BiffBytes().U16(kWindowTextColor).bytes());
}

int Tabulon::SetFooter(std::string_view text) { return WriteTextRecord(kRecordFooter, text); }

int Tabulon::SetHeader(std::string_view text) { return WriteTextRecord(kRecordHeader, text); }

int Tabulon::WriteDoubleRecord(int record_type, double value) {
  return WriteRecord(static_cast<unsigned>(record_type), BiffBytes().Double(value).bytes());
}

int Tabulon::SetRowHeight(int row, double points) {
  BiffBytes data;
  data.U16(row - 1).U16(0).U16(kMaxWorksheetColumns).U16(Twentieths(points));
  for (int i = 0; i < 8; ++i) data.U8(0);
  return WriteRecord(kRecordRow, data.bytes());
}

int Tabulon::WriteFormats() {
  if (int error = WriteRecord(kRecordFormatCount, BiffBytes().U16(kFormatCount).bytes()))
    return error;
  for (const std::string& format : PICTUREFORMAT) {
    if (int error = WriteTextRecord(kRecordFormat, format)) return error;
  }
  return 0;
}

int Tabulon::WriteCell(int kind, int font_bits, int alignment, int format, const CellValue& value,
                       int row, int column, int first_attribute) {
  if (row < 1 || row > kMaxWorksheetRows || column < 1 || column > kMaxWorksheetColumns)
    return kCellOutsideWorksheet;
  // Font and format share one byte, the font in the top two bits: FontBits(1) with format 3 gives
  // 64 + 3 - 1 = 66. The 24 formats take 0 to 23 and so stay clear of the font bits.
  const std::string header =
      CellHeader(row, column, first_attribute, font_bits + format - 1, alignment);
  auto label = [&](std::string_view text) {
    text = RecordText(text);
    // A text that is empty after trimming is written as one blank.
    return WriteRecord(kRecordLabel,
                       BiffBytes().Bytes(header).ShortText(text.empty() ? " " : text).bytes());
  };
  switch (kind) {
    case kIntegerCell: {
      const double rounded = std::round(value.Real());
      // An integer record holds 16 bits without a sign, so values such as -1 or 70000 go into a
      // number record, still rounded.
      if (rounded >= 0 && rounded <= 0xFFFF)
        return WriteRecord(kRecordInteger,
                           BiffBytes().Bytes(header).U16(static_cast<unsigned>(rounded)).bytes());
      return WriteRecord(kRecordNumber, BiffBytes().Bytes(header).Double(rounded).bytes());
    }
    case kNumberCell:
      return WriteRecord(kRecordNumber, BiffBytes().Bytes(header).Double(value.Real()).bytes());
    case kTextCell:
      return label(value.Text());
    case kFormulaCell: {
      const std::string text = value.Text();
      const auto formula = ParseSumFormula(text, column);
      // A text that is no sum the writer can express stays visible as a plain label.
      if (!formula) return label(text);
      const std::string tokens = SumTokens(*formula);
      // The stored result is just 0.0; the flag makes the reading program calculate the sum when
      // it opens the file.
      return WriteRecord(
          kRecordFormula,
          BiffBytes().Bytes(header).Double(0.0).U8(kRecalculateOnOpen).ShortText(tokens).bytes());
    }
    default:
      return 0;
  }
}

int Tabulon::WriteFlagRecord(unsigned type, bool flag) {
  return WriteRecord(type, BiffBytes().U16(flag ? 1 : 0).bytes());
}

int Tabulon::WriteTextRecord(unsigned type, std::string_view text) {
  return WriteRecord(type, BiffBytes().ShortText(RecordText(text)).bytes());
}

int Tabulon::WriteRecord(unsigned type, const std::string& data) {
  return Write(BiffBytes().U16(type).U16(static_cast<unsigned>(data.size())).Bytes(data).bytes());
}

// Appends the bytes through the record buffer, as many buffers full as they take.
int Tabulon::Write(const std::string& record) {
  // Records longer than the 1024-byte buffer go out in pieces. With 510 page breaks the record has
  // 4 + 2 + 1020 = 1026 bytes, so a second pass appends the last 2. An error in a later piece
  // leaves the earlier ones in the file.
  for (std::size_t at = 0; at < record.size(); at += record_.size()) {
    const std::size_t length = std::min(record_.size(), record.size() - at);
    std::memcpy(record_.data(), record.data() + at, length);
    if (int error =
            RunStatement(file_, {Operation::kADDfilelen, nullptr, {static_cast<std::int64_t>(length)}}))
      return error;
  }
  return 0;
}

}  // namespace norvane::sheet
