// keel import FILE[\!TABLE] INPUT.csv: adds a record per line of delimited
// text to an existing table, in stream mode, and commits at the end. Lines
// that are empty or start with "#" (as the structure lines of a dump) are
// skipped; a line the store rejects is reported with its number and the
// others are still added.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "drivers/error_state.h"
#include "platform/file.h"
#include "tools/keel/commands.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/record_text.h"
#include "tools/keel/stored_table.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

// The input with every CR LF made a plain line feed.
std::string ReadInput(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw KeelError(name + ": cannot be read");
  std::ostringstream contents;
  contents << in.rdbuf();
  std::string text = contents.str();
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines += text[i];
  return lines;
}

std::size_t SkipLine(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end + 1;
}

struct ImportCounts {
  std::size_t added = 0;
  std::size_t rejected = 0;
};

ImportCounts AddRecords(StoredTable& table, const std::string& input_name, std::string_view text) {
  const RecordText record_text(table.layout());
  ImportCounts counts;
  std::size_t line = 1;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = 0;
    if (text[at] == '\n' || text[at] == '#') {
      next = SkipLine(text, at);
    } else {
      next = at + std::max<std::size_t>(record_text.Parse(text.substr(at), table.record()), 1);
      if (table.Run({Operation::kADD}) == 0) {
        ++counts.added;
      } else {
        ++counts.rejected;
        const drivers::ErrorState& error = drivers::CurrentError();
        std::cerr << input_name << ":" << line << ": not added: error " << error.code << " ("
                  << error.text << ")\n";
      }
    }
    line += static_cast<std::size_t>(std::count(text.begin() + at, text.begin() + next, '\n'));
    at = next;
  }
  return counts;
}

}  // namespace

int RunImport(const CommandLine& line, std::ostream& out) {
  const std::string& input_name = line.operand(1);
  const std::string input = ReadInput(input_name);
  StoredTable table(line.operand(0), platform::kReadWriteDenyWrite);
  table.Require({Operation::kSTREAM});
  const ImportCounts counts = AddRecords(table, input_name, input);
  table.Require({Operation::kFLUSH});
  table.Close();
  out << table.name() << ": " << counts.added << " records added";
  if (counts.rejected != 0) out << ", " << counts.rejected << " lines not added";
  out << "\n";
  return counts.rejected == 0 ? kExitSuccess : kExitError;
}

}  // namespace norvane::keel
