#pragma once
// The lines of a delimited text file read strictly for an import: each line
// split into the texts of its fields, with every fault that makes a line
// unreadable named instead of guessed around. Texts may be quoted (a doubled
// quote is one quote; field delimiters and line ends inside quotes are
// data); a line ends with LF, CR LF or CR alone. Empty lines, lines of
// blanks and comment lines starting with "#" (as a dump's structure lines)
// carry no record and are passed over.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::keel {

struct ImportLine {
  std::size_t number = 0;  // of its first line in the input, from 1
  std::vector<std::string> fields;
  std::string fault;  // what makes the line unreadable; empty when it reads
};

class ImportLines {
 public:
  ImportLines(std::string_view text, char delimiter);

  // The next line that carries a record, or nothing at the end of the input.
  std::optional<ImportLine> Next();
  // The number of input lines read so far.
  std::size_t lines_read() const { return line_ - 1; }

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();
  void SkipRestOfLine();
  bool SkipLineWithoutRecord();
  // Reads one field at the current place; false when it is unreadable (the
  // fault is set and the rest of the line skipped).
  bool ReadField(ImportLine& line);
  bool ReadQuoted(ImportLine& line, std::size_t first_line_end);
  void Fail(ImportLine& line, std::string fault);

  std::string_view text_;
  char delimiter_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

// The delimiter of `text`: the one of comma, semicolon, tab and bar that
// splits its first line carrying a record into `fields` fields (empty
// fields after them not counted), else the one that splits it into the most
// fields; comma when none splits it.
char DetectDelimiter(std::string_view text, std::size_t fields);

// The fields without the empty ones at the end beyond `wanted` (a file
// written with more columns than the table has).
std::size_t CountWithoutTrailingEmpty(const std::vector<std::string>& fields, std::size_t wanted);

}  // namespace norvane::keel
