// keel dump FILE[\!TABLE] [--key LABEL] [--reverse]: the table's structure as
// comment lines, then its records as delimited text in record order or in
// the order of a key, forwards or backwards. Other programs may change the
// table meanwhile, so the records are listed to a scratch file first and
// the header states the count of the records that follow it.

#include <cstdio>
#include <memory>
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

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using ScratchFile = std::unique_ptr<std::FILE, CloseFile>;

void PrintStructure(StoredTable& table, const RecordText& text, std::size_t records,
                    std::ostream& out) {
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
  const ScratchFile listed(std::tmpfile());
  if (!listed) throw KeelError("no scratch file for the records can be made");
  table.Require({key ? Operation::kSETkey : Operation::kSETfile, {}, key});
  const Operation read = line.Has("--reverse") ? Operation::kPREVIOUS : Operation::kNEXT;
  std::size_t records = 0;
  for (;; ++records) {
    const int error = table.Run({read});
    if (error == drivers::error::kRecordNotAvailable) break;
    if (error != 0) FailWithPostedError(table.name());
    const std::string record = text.Format(table.record());
    if (std::fwrite(record.data(), 1, record.size(), listed.get()) != record.size())
      throw KeelError("the scratch file of the records cannot be written");
  }
  PrintStructure(table, text, records, out);
  std::rewind(listed.get());
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, listed.get())) > 0;) {
    out.write(buffer, static_cast<std::streamsize>(got));
    if (!out) RequireWritten(out);
  }
  return kExitSuccess;
}

}  // namespace norvane::keel
