// keel export: the table's records to a workbook and a delimited file
// through the export job of sheet/. Not wired yet: the command is listed so
// that users find it, and says so.

#include "tools/keel/commands.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {

int RunExport(const CommandLine&, std::ostream&) {
  throw KeelError("export is not available in this build yet");
}

}  // namespace norvane::keel
