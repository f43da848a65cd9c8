/*
 * Splits delimited text into records with one cursor: `at_` is the place in the text and `line_`
 * the input line it is on, and the two must move together. Next() passes over lines without a
 * record, then reads fields up to a line end. A faulty field ends its record and leaves the cursor
 * past the bad line, so the caller can report the fault and read on. DetectDelimiter tries the
 * candidates with this same reader on the first record.
 */
#include "tools/keel/import_lines.h"

namespace norvane::keel {
namespace {

constexpr char kQuote = '"';
constexpr char kDelimiterCandidates[] = {',', ';', '\t', '|'};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The place just after the line end at or after `at`, or the end of `text`.
std::size_t AfterLineEnd(std::string_view text, std::size_t at) {
  const std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return text.size();
  return end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

// Next() appends the field before it is read, so the size is the current field's number, from 1.
std::string FieldName(const ImportLine& line) { return "field " + std::to_string(line.fields.size()); }

}  // namespace

ImportLines::ImportLines(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
  // Files of older programs may end with a Ctrl-Z.
  if (!text_.empty() && text_.back() == '\x1a') text_.remove_suffix(1);
}

bool ImportLines::AtLineEnd() const { return at_ == text_.size() || IsLineEnd(text_[at_]); }

void ImportLines::SkipLineEnd() {
  if (at_ == text_.size()) return;
  // CR LF is one line end; taking it as two would number the following lines too high.
  at_ += text_.compare(at_, 2, "\r\n") == 0 ? 2 : 1;
  ++line_;
}

void ImportLines::SkipRestOfLine() {
  while (!AtLineEnd()) ++at_;
  SkipLineEnd();
}

bool ImportLines::SkipLineWithoutRecord() {
  std::size_t first = at_;
  while (first < text_.size() && IsBlank(text_[first])) ++first;
  // Blanks may precede the line end, but "#" counts only in the first column: a line " #x" is a
  // record.
  if (first < text_.size() && !IsLineEnd(text_[first]) && text_[at_] != '#') return false;
  at_ = first;
  SkipRestOfLine();
  return true;
}

void ImportLines::Fail(ImportLine& line, std::string fault) {
  line.fault = std::move(fault);
  SkipRestOfLine();
}

std::optional<ImportLine> ImportLines::Next() {
  while (at_ < text_.size() && SkipLineWithoutRecord()) {
  }
  if (at_ == text_.size()) return std::nullopt;
  ImportLine line;
  line.number = line_;
  for (;;) {
    line.fields.emplace_back();
    if (!ReadField(line)) return line;
    // A delimiter just before the line end brings one more pass, so "a,b," gives three fields, the
    // last empty.
    if (AtLineEnd()) break;
    ++at_;  // the delimiter
  }
  SkipLineEnd();
  return line;
}

bool ImportLines::ReadField(ImportLine& line) {
  // Blanks before a quote are dropped; in an unquoted field they stay data, as `at_` has not
  // moved. A tab used as the delimiter must not be skipped as a blank.
  std::size_t start = at_;
  while (start < text_.size() && IsBlank(text_[start]) && text_[start] != delimiter_) ++start;
  if (start < text_.size() && text_[start] == kQuote) {
    at_ = start;
    return ReadQuoted(line, AfterLineEnd(text_, start));
  }
  std::string& field = line.fields.back();
  for (; !AtLineEnd() && text_[at_] != delimiter_; ++at_) {
    if (text_[at_] == kQuote) {
      Fail(line, FieldName(line) + " holds a quote but does not start with one");
      return false;
    }
    if (text_[at_] == '\0') {
      Fail(line, FieldName(line) + " holds a NUL byte");
      return false;
    }
    field += text_[at_];
  }
  return true;
}

// `first_line_end` is where reading resumes when the quote proves to be left open, so that a stray
// quote costs its own line and not the lines it took in.
bool ImportLines::ReadQuoted(ImportLine& line, std::size_t first_line_end) {
  const std::size_t first_line = line_;
  std::string& field = line.fields.back();
  for (++at_;; ++at_) {
    if (at_ == text_.size()) {
      // Nothing of the lines after the opening quote's own is taken.
      line.fault = "the quote that opens " + FieldName(line) + " is not closed";
      at_ = first_line_end;
      line_ = first_line + 1;
      return false;
    }
    const char c = text_[at_];
    if (c == kQuote) {
      if (at_ + 1 < text_.size() && text_[at_ + 1] == kQuote) {
        field += kQuote;
        ++at_;
        continue;
      }
      ++at_;
      break;
    }
    if (c == '\0') {
      Fail(line, FieldName(line) + " holds a NUL byte");
      return false;
    }
    // CR LF is counted at its LF, so its CR must not count as well; a lone CR counts itself.
    if (c == '\n' || (c == '\r' && text_.compare(at_, 2, "\r\n") != 0)) ++line_;
    field += c;
  }
  while (!AtLineEnd() && IsBlank(text_[at_]) && text_[at_] != delimiter_) ++at_;
  if (AtLineEnd() || text_[at_] == delimiter_) return true;
  if (line_ == first_line) {
    Fail(line, "text follows the closing quote of " + FieldName(line));
  } else {
    // A quote left open took the next lines in: they are read on their own.
    line.fault = "the quote that opens " + FieldName(line) + " is not closed on its line";
    at_ = first_line_end;
    line_ = first_line + 1;
  }
  return false;
}

std::size_t CountWithoutTrailingEmpty(const std::vector<std::string>& fields, std::size_t wanted) {
  std::size_t count = fields.size();
  while (count > wanted && fields[count - 1].empty()) --count;
  return count;
}

char DetectDelimiter(std::string_view text, std::size_t fields) {
  char best = ',';
  // Starting at 1 keeps the comma unless a candidate really splits the line; on a tie the earlier
  // candidate stays.
  std::size_t most = 1;
  for (char candidate : kDelimiterCandidates) {
    ImportLines lines(text, candidate);
    const std::optional<ImportLine> first = lines.Next();
    // Which lines carry a record does not depend on the delimiter, so the other candidates would
    // find none either.
    if (!first) break;
    if (!first->fault.empty()) continue;
    const std::size_t count = CountWithoutTrailingEmpty(first->fields, fields);
    if (count == fields) return candidate;
    if (count > most) best = candidate, most = count;
  }
  return best;
}

}  // namespace norvane::keel
