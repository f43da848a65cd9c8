// keel export FILE[\!TABLE] WORKBOOK [--key LABEL] [--delimited NAME]: every
// field of the table that holds a number or a text, in record order or in
// the order of a key, to a worksheet and to the semicolon-delimited file,
// through the export job of sheet/. Each output is written to a scratch
// file beside it and renamed into place once complete, so a failed export
// leaves no half file; an output that names the store file is refused.

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <system_error>

#include "sheet/export_fields.h"
#include "platform/file.h"
#include "sheet/export_job.h"
#include "sheet/file_record_source.h"
#include "sheet/tabulon.h"
#include "platform/names.h"
#include "store/store_names.h"
#include "tools/keel/commands.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/record_text.h"
#include "tools/keel/stored_table.h"

namespace norvane::keel {
namespace {

// The workbook's name is given on the command line, so nothing is asked.
class NoDialog : public sheet::SaveDialog {
 public:
  std::optional<std::string> AskFileName(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

// ".\PEOPLE_exp.csv" for the unnamed table of PEOPLE.KBF, ".\ARCHIVE_exp.csv"
// for its table ARCHIVE.
std::string DefaultDelimitedName(const std::string& name) {
  const store::TableName parts = store::SplitTableName(name);
  if (parts.table != store::kUnnamedTable) return sheet::DelimitedExportName(parts.table);
  return sheet::DelimitedExportName(std::filesystem::path(platform::ToPosixPath(parts.file)).stem().string());
}

// The workbook writer's own default: ".xls" for a name without extension.
std::string WorkbookName(const std::string& name) {
  return platform::HasExtension(name) ? name : name + ".xls";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// An output file written under a scratch name beside its place: renamed
// into place by Keep, removed otherwise.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name)
      : name_(name), path_(std::filesystem::absolute(platform::ToPosixPath(name))) {
    scratch_ = path_.parent_path() /
               ("." + path_.filename().string() + ".keel" + std::to_string(::getpid()) + ".tmp");
  }
  ~OutputFile() {
    std::error_code ignored;
    std::filesystem::remove(scratch_, ignored);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }
  std::string scratch_name() const { return scratch_.string(); }
  // `text` with the scratch name given as the output's own.
  std::string Named(std::string text) const {
    const std::string scratch = scratch_name();
    for (std::size_t at; (at = text.find(scratch)) != std::string::npos;) text.replace(at, scratch.size(), name_);
    return text;
  }

  void Keep() {
    std::error_code error;
    std::filesystem::rename(scratch_, path_, error);
    if (error) throw KeelError(name_ + ": cannot be written: " + error.message());
  }

 private:
  std::string name_;
  std::filesystem::path path_;
  std::filesystem::path scratch_;
};

void RefuseSameFile(const OutputFile& output, const std::filesystem::path& other,
                    const std::string& what) {
  if (SameFile(output.path(), other))
    throw KeelError(output.name() + ": is " + what + "; name another output");
}

}  // namespace

int RunExport(const CommandLine& line, std::ostream& out) {
  StoredTable table(line.operand(0), platform::kReadDenyNone);
  const std::optional<std::string> key_label = line.Value("--key");
  const std::string order = key_label ? table.CompleteKey(*key_label).label : std::string(sheet::kRecordOrder);

  // The stored fields over the record buffer the store reads into.
  drivers::FileDeclaration fields_of_table;
  fields_of_table.fields = FieldDeclarations(table.layout());
  fields_of_table.record = table.record();
  const std::vector<sheet::ExportField> fields = sheet::FieldsOfDeclaration(fields_of_table);

  OutputFile workbook(WorkbookName(line.operand(1)));
  OutputFile delimited(line.Value("--delimited").value_or(DefaultDelimitedName(line.operand(0))));
  const std::filesystem::path store_path = platform::ToPosixPath(store::SplitTableName(table.name()).file);
  RefuseSameFile(workbook, store_path, "the store file itself");
  RefuseSameFile(delimited, store_path, "the store file itself");
  RefuseSameFile(delimited, workbook.path(), "also the workbook");

  std::optional<sheet::FileRecordSource> records = sheet::SourceInOrder(table.declaration(), order);
  sheet::ExportOutputs outputs;
  outputs.delimited_name = delimited.scratch_name();
  outputs.workbook_name = workbook.scratch_name();
  NoDialog dialog;
  const sheet::ExportResult result = sheet::RunExport(fields, records ? &*records : nullptr, outputs, &dialog);
  if (result.status != sheet::ExportStatus::kDone)
    throw KeelError(table.name() + ": export failed: " + delimited.Named(workbook.Named(result.message)) +
                    " (error " + std::to_string(result.error) + "); no output written");
  workbook.Keep();
  delimited.Keep();
  out << table.name() << ": " << result.rows << " records exported to " << workbook.name()
      << " and " << delimited.name() << "\n";
  if (result.rows_not_in_workbook > 0)
    out << "the workbook holds the first " << sheet::kMaxWorksheetRows - 1
        << " records (a worksheet has " << sheet::kMaxWorksheetRows << " rows); the last "
        << result.rows_not_in_workbook << " are in " << delimited.name() << " only\n";
  return kExitSuccess;
}

}  // namespace norvane::keel
