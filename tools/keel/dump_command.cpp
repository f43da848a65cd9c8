// keel dump FILE[\!TABLE] [--key LABEL] [--reverse]: the table's structure as
// comment lines, then its records as delimited text in record order or in
// the order of a key, forwards or backwards.

#include <ostream>

#include "drivers/error_codes.h"
#include "platform/file.h"
#include "tools/keel/commands.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/record_text.h"
#include "tools/keel/stored_table.h"
#include "tools/keel/table_structure.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

void PrintStructure(StoredTable& table, const RecordText& text, std::ostream& out) {
  std::int32_t records = 0;
  table.Require({Operation::kRECORDSfile}, &records);
  out << "# table " << table.name() << ": " << records << " records\n";
  for (const std::string& line : DescribeLayout(table.layout())) out << "# " << line << "\n";
  out << "# columns: " << text.Columns() << "\n";
}

}  // namespace

int RunDump(const CommandLine& line, std::ostream& out) {
  StoredTable table(line.operand(0), platform::kReadDenyNone);
  const RecordText text(table.layout());
  const std::optional<std::string> key_label = line.Value("--key");
  const drivers::KeyDeclaration* key = key_label ? &table.CompleteKey(*key_label) : nullptr;
  PrintStructure(table, text, out);
  table.Require({key ? Operation::kSETkey : Operation::kSETfile, {}, key});
  const Operation read = line.Has("--reverse") ? Operation::kPREVIOUS : Operation::kNEXT;
  for (;;) {
    const int error = table.Run({read});
    if (error == drivers::error::kRecordNotAvailable) break;
    if (error != 0) FailWithPostedError(table.name());
    out << text.Format(table.record());
  }
  return kExitSuccess;
}

}  // namespace norvane::keel
