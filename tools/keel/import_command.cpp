// keel import FILE[\!TABLE] INPUT.csv [--delimiter C] [--cut-texts]: adds a
// record per line of delimited text to an existing table. Each line is read
// strictly against the table's columns; a line that does not fit is
// reported with its number and what is wrong, and nothing of it is stored.
// The delimiter is taken from the first line unless given, and a first line
// naming the columns is a header. The records go in in batches, each
// committed whole: when a write or a commit fails the import stops, says
// which lines are in the file and counts only the records stored.

#include <fstream>
#include <iostream>
#include <sstream>

#include "drivers/error_state.h"
#include "drivers/error_codes.h"
#include "platform/file.h"
#include "tools/keel/commands.h"
#include "tools/keel/import_lines.h"
#include "tools/keel/keel_error.h"
#include "tools/keel/record_text.h"
#include "tools/keel/stored_table.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

// Records added between the commits the import asks for itself.
constexpr std::size_t kBatchRecords = 1000;
// A text file holds no NUL byte in its first bytes; a store file does.
constexpr std::size_t kTextProbe = 512;

std::string ReadInput(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream contents;
  if (!in || !(contents << in.rdbuf()) || in.bad()) throw KeelError(name + ": cannot be read");
  std::string text = contents.str();
  if (text.substr(0, kTextProbe).find('\0') != std::string::npos)
    throw KeelError(name + ": is not a text file (it holds NUL bytes); nothing imported");
  return text;
}

char DelimiterOption(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1 || text == "\"" || text == "\n" || text == "\r")
    throw UsageError("--delimiter takes one character (or \"tab\"), not \"" + text + "\"");
  return text[0];
}

// What has been added and what of it is in the file.
struct ImportProgress {
  std::size_t added = 0;
  std::size_t stored = 0;
  std::size_t stored_through = 0;  // every line up to this one is in the file
  std::size_t rejected = 0;
  std::string failure;  // the write or commit that stopped the import

  void Commit(std::size_t through_line) {
    stored = added;
    stored_through = through_line;
  }
};

class Import {
 public:
  Import(StoredTable& table, const std::string& input_name, std::string_view input,
         const CommandLine& line)
      : table_(table),
        input_name_(input_name),
        text_(table.layout()),
        lines_(input, line.Value("--delimiter") ? DelimiterOption(*line.Value("--delimiter"))
                                                 : DetectDelimiter(input, text_.columns())),
        cut_texts_(line.Has("--cut-texts")) {}

  ImportProgress Run() {
    table_.Require({Operation::kSTREAM});
    bool first = true;
    while (std::optional<ImportLine> line = lines_.Next()) {
      if (first && line->fault.empty() && text_.IsHeader(line->fields)) {
        first = false;
        continue;
      }
      first = false;
      std::string fault = line->fault;
      if (fault.empty()) fault = text_.Read(line->fields, table_.record(), cut_texts_);
      if (!fault.empty()) {
        Reject(line->number, fault);
        continue;
      }
      if (!Add(line->number)) return progress_;
      if (progress_.added - progress_.stored >= kBatchRecords && !Flush()) return progress_;
    }
    if (Flush()) {
      try {
        table_.Close();
      } catch (const KeelError& error) {
        progress_.failure = error.what();
      }
    }
    return progress_;
  }

 private:
  void Reject(std::size_t line, const std::string& fault) {
    ++progress_.rejected;
    std::cerr << input_name_ << ":" << line << ": not added: " << fault << "\n";
  }

  // False when the import must stop. A duplicate key refuses the one line;
  // any other failure is the file's, and a failed commit drops the batch.
  bool Add(std::size_t line) {
    const int error = table_.Run({Operation::kADD});
    if (error == 0) ++progress_.added;
    if (table_.Committed() && (error == 0 || error == drivers::error::kDuplicateKey))
      progress_.Commit(lines_.lines_read());
    if (error == drivers::error::kDuplicateKey) {
      const drivers::ErrorState& posted = drivers::CurrentError();
      Reject(line, "error " + std::to_string(posted.code) + " (" + posted.text + ")");
      return true;
    }
    if (error != 0) Stop();
    return error == 0;
  }

  bool Flush() {
    if (table_.Run({Operation::kFLUSH}) != 0) {
      Stop();
      return false;
    }
    progress_.Commit(lines_.lines_read());
    return true;
  }

  void Stop() { progress_.failure = PostedErrorText(table_.name()); }

  StoredTable& table_;
  const std::string& input_name_;
  const RecordText text_;
  ImportLines lines_;
  const bool cut_texts_;
  ImportProgress progress_;
};

}  // namespace

int RunImport(const CommandLine& line, std::ostream& out) {
  const std::string& input_name = line.operand(1);
  const std::string input = ReadInput(input_name);
  StoredTable table(line.operand(0), platform::kReadWriteDenyNone);
  const ImportProgress progress = Import(table, input_name, input, line).Run();
  out << table.name() << ": " << progress.stored << " records added";
  if (progress.rejected != 0) out << ", " << progress.rejected << " lines not added";
  out << "\n";
  if (!progress.failure.empty()) {
    out.flush();
    std::cerr << "keel import: " << progress.failure << "\nkeel import: stopped; "
              << (progress.stored_through == 0
                      ? std::string("no line of ") + input_name + " is in the file"
                      : "the records of " + input_name + " up to line " +
                            std::to_string(progress.stored_through) + " are in the file, none after")
              << "\n";
    return kExitError;
  }
  return progress.rejected == 0 ? kExitSuccess : kExitError;
}

}  // namespace norvane::keel
