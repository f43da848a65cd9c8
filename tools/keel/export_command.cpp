// keel export FILE[\!TABLE] WORKBOOK [--key LABEL] [--delimited NAME]: every
// field of the table that holds a number or a text, in record order or in
// the order of a key, to a worksheet and to the semicolon-delimited file,
// through the export job of sheet/.

#include <filesystem>
#include <ostream>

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

  std::optional<sheet::FileRecordSource> records = sheet::SourceInOrder(table.declaration(), order);
  sheet::ExportOutputs outputs;
  outputs.delimited_name = line.Value("--delimited").value_or(DefaultDelimitedName(line.operand(0)));
  outputs.workbook_name = line.operand(1);
  NoDialog dialog;
  const sheet::ExportResult result = sheet::RunExport(fields, records ? &*records : nullptr, outputs, &dialog);
  if (result.status != sheet::ExportStatus::kDone)
    throw KeelError(table.name() + ": export failed: " + result.message + " (error " +
                    std::to_string(result.error) + ")");
  out << table.name() << ": " << result.rows << " records exported to " << outputs.workbook_name
      << " and " << outputs.delimited_name << "\n";
  if (result.rows_not_in_workbook > 0)
    out << "the workbook holds the first " << sheet::kMaxWorksheetRows - 1
        << " records (a worksheet has " << sheet::kMaxWorksheetRows << " rows); the last "
        << result.rows_not_in_workbook << " are in " << outputs.delimited_name << " only\n";
  return kExitSuccess;
}

}  // namespace norvane::keel
