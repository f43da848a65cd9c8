#pragma once
// The export of a table's records to a delimited text file and a workbook,
// without any window: the chosen (ticked) fields of every record that the
// per-field filters accept, formatted by their display pictures, as one line
// of the semicolon-delimited file (through the BASIC driver) and one row of
// the workbook (through Tabulon), after a header row of the field headers.
//
// The caller owns the record variables: each field refers to its variable,
// and the record source reads record after record into them. A field's
// filter is the rest of an expression that starts with the field's name
// (" = 'M'", " >= 3 AND PEO:Id <= 7"); the names of all fields are bound
// while the export runs, so filters may also name other fields.

#include <string>
#include <string_view>
#include <vector>

#include "sheet/record_source.h"
#include "sheet/save_dialog.h"
#include "expr/value_ref.h"

namespace norvane::sheet {

// The delimited record has this many columns; further ticked fields are not exported.
inline constexpr std::size_t kExportColumns = 40;
inline constexpr std::size_t kExportColumnSize = 1024;

struct ExportField {
  std::string name;       // "PEO:Id": the name the field is bound under
  std::string header;     // "Id"
  std::string picture;    // "@S10"
  bool ticked = true;     // exported
  std::string filter;     // empty, or the rest of a test after the name
  views::ValueRef value;  // the field's variable
};

struct ExportOutputs {
  std::string delimited_name;  // e.g. DelimitedExportName("people")
  std::string workbook_name;   // empty: the save dialog asks for it
};

enum class ExportStatus {
  kDone,
  kDelimitedNotCreated,  // nothing was written
  kWorkbookNotOpened,    // cancelled (nothing was touched) or failed (the delimited file is left empty)
  kWriteFailed,
  kReadFailed,
};

struct ExportResult {
  ExportStatus status = ExportStatus::kDone;
  int error = 0;        // the error code of the failure, -1 for a cancelled dialog
  std::string message;  // what to tell the user; empty when done or cancelled
  int rows = 0;         // the records exported
  // Records beyond the worksheet's last row are in the delimited file only.
  int rows_not_in_workbook = 0;
};

// ".\" followed by the table name without trailing blanks and "_exp.csv".
std::string DelimitedExportName(std::string_view table);

// Runs the export. `records` null exports the header row only (a table the
// export cannot read). `dialog` answers the workbook's save dialog.
ExportResult RunExport(const std::vector<ExportField>& fields, RecordSource* records,
                       const ExportOutputs& outputs, SaveDialog* dialog);

}  // namespace norvane::sheet
