/*
 * Runs one export that writes the same rows to a workbook and to a delimited file. The job opens
 * both outputs, binds the fields' names, compiles pictures and filters, writes the header row and
 * then one row for each record that passes the filters. The first failure is kept in the shared
 * result and ends the writing, after which both outputs are still closed. A job is meant for a
 * single run, since its columns, filters and row count only grow.
 */
#include "sheet/export_job.h"

#include <algorithm>
#include <cstring>

#include "drivers/basic_driver.h"
#include "drivers/operations.h"
#include "drivers/file_statement.h"
#include "platform/file.h"
#include "platform/text_rules.h"
#include "sheet/tabulon.h"
#include "expr/binding.h"
#include "expr/convert.h"
#include "expr/eval.h"
#include "expr/parser.h"
#include "text/pictures.h"

namespace norvane::sheet {
namespace {

using drivers::Operation;
constexpr std::string_view kSemicolonDelimited = "/COMMA=59";
constexpr int kHeaderFont = FontBits(1);
constexpr int kDataFont = FontBits(0);
constexpr int kLeftAligned = 1;
constexpr int kGeneralFormat = 1;

// The delimited output: one record of 40 text columns of 1024 characters.
class DelimitedFile {
 public:
  // The declaration holds raw pointers into `name_` and `record_`. Both are declared before
  // `file_`, so they exist by now, and neither may be reallocated while the file is in use.
  explicit DelimitedFile(std::string name)
      : name_(std::move(name)), record_(kExportColumns * kExportColumnSize, ' ') {
    file_.driver = &drivers::BasicDriverEntry;
    file_.name = {name_.c_str(), -1};
    file_.options = {kSemicolonDelimited.data(),
                     static_cast<std::int32_t>(kSemicolonDelimited.size())};
    file_.attributes = drivers::kDeclCreate;
    file_.record_length = static_cast<std::uint32_t>(record_.size());
    file_.record = record_.data();
    drivers::FieldDeclaration column;
    column.type = drivers::FieldType::kString;
    column.size = kExportColumnSize;
    column.label = "QEXC:COLUMN";
    column.dimensions = {kExportColumns};
    file_.fields.push_back(column);
  }
  // Closes the file if an exception cuts the run short. `state` can be null, so it is tested
  // first.
  ~DelimitedFile() {
    if (file_.state && file_.state->has(drivers::kOpen)) Close();
  }

  int Create() { return RunStatement(file_, Operation::kCREATE); }
  int Open() { return RunStatement(file_, {Operation::kOPEN, nullptr, {platform::kReadWriteDenyWrite}}); }
  int Append() { return RunStatement(file_, Operation::kADD); }
  int Close() { return RunStatement(file_, Operation::kCLOSE); }
  void Clear() { std::fill(record_.begin(), record_.end(), ' '); }
  // Column from 1; the text cut to the column's size and padded with blanks.
  void SetColumn(std::size_t column, std::string_view text) {
    // Column 3 starts at byte 2048. The column must lie in 1 to kExportColumns; Prepare sees to
    // that by limiting the columns it takes.
    char* start = record_.data() + (column - 1) * kExportColumnSize;
    const std::size_t length = std::min(text.size(), kExportColumnSize);
    std::memcpy(start, text.data(), length);
    std::memset(start + length, ' ', kExportColumnSize - length);
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<char> record_;
  drivers::FileDeclaration file_;
};

// The fields' names bound to their variables while the export runs, in a
// scope of the export's own that still sees the caller's names.
class FieldBindings {
 public:
  explicit FieldBindings(const std::vector<ExportField>& fields) {
    views::PUSHSCOPE(true);
    // Fields that are not ticked are bound too, because a filter may belong to one of them.
    for (const ExportField& field : fields) views::BIND(field.name, field.value);
  }
  ~FieldBindings() { views::POPSCOPE(); }
  // A copy would pop the scope a second time.
  FieldBindings(const FieldBindings&) = delete;
  FieldBindings& operator=(const FieldBindings&) = delete;
};

// A filter: the field's name followed by its filter text, parsed once. A
// text that does not parse accepts no record.
struct Filter {
  views::ExprTree test;
  // Only the result "1" accepts a record; any other text rejects it. The tree is evaluated anew on
  // each call, against the variables' current values.
  bool Accepts() const { return test && views::EvaluateAsString(*test) == "1"; }
};

class ExportJob {
 public:
  ExportJob(const std::vector<ExportField>& fields, const ExportOutputs& outputs,
            SaveDialog* dialog)
      : fields_(fields), outputs_(outputs), workbook_(dialog), delimited_(outputs.delimited_name) {}

  ExportResult Run(RecordSource* records) {
    // The workbook's name is asked first, so that a cancelled dialog leaves
    // the files of an earlier export as they were.
    const std::optional<std::string> workbook_name = workbook_.ChooseName(outputs_.workbook_name);
    // No name means the dialog gave none: the result has error -1 and no message, and neither file
    // has been touched.
    if (!workbook_name) {
      result_ = {ExportStatus::kWorkbookNotOpened, -1, {}, 0};
      return result_;
    }
    if (int error = delimited_.Create())
      return Fail(ExportStatus::kDelimitedNotCreated, error, "Can't create file ",
                  delimited_.name());
    // By now the delimited file has been created, so a failure here leaves an empty one behind.
    if (int error = workbook_.Open(*workbook_name)) {
      result_ = {ExportStatus::kWorkbookNotOpened, error, {}, 0};
      return result_;
    }
    if (int error = StartWorkbook()) return WorkbookFailed(error);
    if (int error = delimited_.Open())
      return Fail(ExportStatus::kWriteFailed, error, "Can't open file ", delimited_.name());

    // The names must be bound before Prepare parses the filters and stay bound while records are
    // tested; the scope ends when Run returns.
    FieldBindings bindings(fields_);
    Prepare();
    // Without a record source the export consists of the header row alone.
    if (WriteHeaderRow() && records) WriteRecords(*records);
    // Both outputs are closed before any error is looked at, so a failure in one does not leave
    // the other open. An error from the writing takes precedence over one from closing, and the
    // workbook's over the delimited file's.
    const int workbook_error = workbook_.Close();
    const int delimited_error = delimited_.Close();
    if (result_.status != ExportStatus::kDone) return result_;
    if (workbook_error) return WorkbookFailed(workbook_error);
    if (delimited_error) return DelimitedFailed(delimited_error);
    return result_;
  }

 private:
  int StartWorkbook() {
    struct Font {
      const char* name;
      int points, attributes;
    };
    // The order counts: plain Arial comes first and bold second, the places 0 and 1 that kDataFont
    // and kHeaderFont are made from.
    for (const Font& font :
         {Font{"Arial", 10, 0}, Font{"Arial", 10, kBold}, Font{"Arial", 10, kBold | kUnderline},
          Font{"Courier", 16, kBold | kItalic}}) {
      if (int error = workbook_.AddFont(font.name, font.points, font.attributes)) return error;
    }
    return workbook_.WriteFormats();
  }

  // The exported fields with their compiled pictures, and the filters.
  void Prepare() {
    for (const ExportField& field : fields_) {
      // Ticked fields beyond kExportColumns are left out of both outputs, since the delimited
      // record has no room for them.
      if (field.ticked && columns_.size() < kExportColumns)
        columns_.push_back({&field, views::CompilePicture(field.picture)});
      const std::string_view filter = platform::TrimRight(field.filter);
      // The filter text continues the field's name: "PEO:Id" with the filter ">5" is parsed as
      // "PEO:Id>5". This happens for unticked fields as well, so a column that is not exported can
      // still restrict the rows.
      if (!filter.empty())
        filters_.push_back({views::ParseExpression(field.name + std::string(filter)).tree});
    }
  }

  bool WriteHeaderRow() {
    // Clearing once is enough: every row sets the same columns at full width, and those after the
    // last stay blank.
    delimited_.Clear();
    std::vector<std::string> headers;
    for (const Column& column : columns_) headers.push_back(column.field->header);
    return WriteRow(headers, kHeaderFont);
  }

  void WriteRecords(RecordSource& records) {
    // Zero means a record was read and kNoMoreRecords ends the loop; any other value is an error,
    // reported with the rows counted so far.
    for (int read; (read = records.Next()) != kNoMoreRecords;) {
      if (read != 0) {
        Fail(ExportStatus::kReadFailed, read, "Can't read the records to export", "");
        return;
      }
      if (!Accepted()) continue;
      std::vector<std::string> texts;
      // The value is fetched for each record, as the variables change with every read.
      for (const Column& column : columns_)
        texts.push_back(views::FormatValue(column.picture, column.field->value.Text()));
      if (!WriteRow(texts, kDataFont)) return;
      // Counted only after both outputs took the row; the header row is not included.
      ++result_.rows;
    }
  }

  // With no filters this is true, so every record is exported.
  bool Accepted() const {
    return std::all_of(filters_.begin(), filters_.end(),
                       [](const Filter& f) { return f.Accepts(); });
  }

  // One row of both outputs, the texts in the columns from 1 on; false
  // when writing failed.
  // Rows past the worksheet's last row go to the delimited file only: a
  // workbook with more rows would not open at all.
  bool WriteRow(const std::vector<std::string>& texts, int font) {
    // The header is row 1, so the first accepted record goes to row 2 and the worksheet holds
    // kMaxWorksheetRows - 1 records.
    ++row_;
    const bool in_workbook = row_ <= kMaxWorksheetRows;
    if (!in_workbook) ++result_.rows_not_in_workbook;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The delimited record is filled even for rows the workbook no longer takes, so this comes
      // before the `continue`.
      delimited_.SetColumn(i + 1, texts[i]);
      const int column = static_cast<int>(i + 1);
      if (!in_workbook) continue;
      if (int error = workbook_.WriteCell(kTextCell, font, kLeftAligned, kGeneralFormat,
                                          platform::TrimRight(texts[i]), row_, column)) {
        WorkbookFailed(error);
        return false;
      }
    }
    // The record is added once all its columns are set. If a cell fails first, the delimited file
    // does not get the row.
    if (int error = delimited_.Append()) {
      DelimitedFailed(error);
      return false;
    }
    return true;
  }

  const ExportResult& Fail(ExportStatus status, int error, std::string_view text,
                           std::string_view name) {
    // `rows` is left alone, so a failed export still tells how many records were written.
    result_.status = status;
    result_.error = error;
    result_.message = std::string(text) + std::string(platform::TrimRight(name));
    return result_;
  }
  const ExportResult& WorkbookFailed(int error) {
    return Fail(ExportStatus::kWriteFailed, error, "Can't write file ", workbook_.file_name());
  }
  const ExportResult& DelimitedFailed(int error) {
    return Fail(ExportStatus::kWriteFailed, error, "Can't write file ", delimited_.name());
  }

  struct Column {
    // Points into the caller's vector, which must not change while the job runs.
    const ExportField* field;
    views::Picture picture;
  };

  const std::vector<ExportField>& fields_;
  const ExportOutputs& outputs_;
  Tabulon workbook_;
  DelimitedFile delimited_;
  std::vector<Column> columns_;
  std::vector<Filter> filters_;
  int row_ = 0;
  ExportResult result_;
};

}  // namespace

std::string DelimitedExportName(std::string_view table) {
  // Trailing blanks go before the suffix is added: "PEOPLE  " gives .\PEOPLE_exp.csv, in the
  // current directory.
  return ".\\" + std::string(platform::TrimRight(table)) + "_exp.csv";
}

ExportResult RunExport(const std::vector<ExportField>& fields, RecordSource* records,
                       const ExportOutputs& outputs, SaveDialog* dialog) {
  // The job keeps references to the arguments, which is sound because it lives only for this
  // expression; the result is returned as a copy.
  return ExportJob(fields, outputs, dialog).Run(records);
}

}  // namespace norvane::sheet
