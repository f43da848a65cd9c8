/*
 * Reads and changes settings in text files of sections and entries, holding nothing in memory
 * between calls. A lookup loads the whole file as lines, finds the section's span and scans it for
 * the entry. A change does the same, edits the lines and writes them all back, so comments and
 * unknown lines survive.
 */
#include "ui/ini.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/names.h"
#include "platform/text_rules.h"
#include "platform/user_folders.h"

namespace norvane::ui {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view text) { return platform::Trim(text, platform::kWhiteSpace); }

// Blanks around either name don't count, so "[ Main ]" matches "main". The casts matter: tolower
// is undefined for negative char values, which bytes above 127 can be.
bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A file that can't be opened gives no lines, which callers treat as an empty file. Dropping the
// '\r' lets files with CR LF line ends parse; WriteLines then ends lines with "\n" alone.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section a line opens, if it is a "[name]" line.
bool SectionLine(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  name = line.substr(1, line.size() - 2);
  return true;
}

// Splits at the first '=', so "a = b=c" gives the name "a " and the value "b=c". The name stays
// untrimmed because SameName trims it. Both views point into the caller's line and die with it.
bool EntryLine(std::string_view line, std::string_view& name, std::string_view& value) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos || Trim(line).starts_with(';')) return false;
  name = line.substr(0, equals);
  value = Trim(line.substr(equals + 1));
  return true;
}

// Where a section starts (the line after its header) and ends (the next
// section's header or the end); start is npos when it is missing.
struct SectionSpan {
  size_t start = std::string::npos, end = 0;
};

// For "[A]", "x=1", "[B]", section A gives start 1 and end 2. If a section appears twice, the
// first one counts.
SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionSpan span;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionLine(lines[i], name)) continue;
    if (span.start != std::string::npos) {
      span.end = i;
      return span;
    }
    if (SameName(name, section)) span.start = i + 1;
  }
  span.end = lines.size();
  return span;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    // The new text goes to a temporary file beside the target, so the rename replaces the old file
    // in one step and a reader never meets a half-written one.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace

std::string IniPath(std::string_view file) {
  std::string path = platform::ToPosixPath(file);
  if (path.find('/') != std::string::npos) return path;
  return (fs::path(platform::UserConfigFolder()) / path).string();
}

std::string GetIniEntry(std::string_view section, std::string_view entry, std::string_view default_value,
                        std::string_view file) {
  std::vector<std::string> lines = ReadLines(IniPath(file));
  SectionSpan span = FindSection(lines, section);
  if (span.start == std::string::npos) return std::string(default_value);
  for (size_t i = span.start; i < span.end; ++i) {
    std::string_view name, value;
    if (EntryLine(lines[i], name, value) && SameName(name, entry)) return std::string(value);
  }
  return std::string(default_value);
}

bool PutIniEntry(std::string_view section, std::string_view entry, std::string_view value,
                 std::string_view file) {
  std::string path = IniPath(file);
  std::error_code error;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, error);
  std::vector<std::string> lines = ReadLines(path);
  std::string line = std::string(Trim(entry)) + "=" + std::string(value);
  SectionSpan span = FindSection(lines, section);
  if (span.start == std::string::npos) {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(Trim(section)) + "]");
    lines.push_back(line);
    return WriteLines(path, lines);
  }
  // A new entry goes right after the section's last entry, or after the header if it has none, so
  // blank lines before the next header stay below it.
  size_t last_entry = span.start;
  for (size_t i = span.start; i < span.end; ++i) {
    std::string_view name, old_value;
    if (!EntryLine(lines[i], name, old_value)) continue;
    if (SameName(name, entry)) {
      lines[i] = line;
      return WriteLines(path, lines);
    }
    last_entry = i + 1;
  }
  lines.insert(lines.begin() + static_cast<long>(last_entry), line);
  return WriteLines(path, lines);
}

}  // namespace norvane::ui
