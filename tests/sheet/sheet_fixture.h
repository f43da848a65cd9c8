#pragma once
// Shared helpers of the workbook and export tests: a temporary directory,
// whole-file reads, a scripted save dialog, and the outside readers run as a
// real python3 process (tests/sheet/read_back.py).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sheet/save_dialog.h"
#include "tests/platform/temp_dir.h"

namespace norvane::sheet::testing {

using platform::testing::TempDir;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Answers every question with the next scripted name; nothing (cancel) when
// the script is used up. Remembers what it was asked.
class ScriptedDialog : public SaveDialog {
 public:
  explicit ScriptedDialog(std::vector<std::optional<std::string>> answers = {})
      : answers_(std::move(answers)) {}
  std::optional<std::string> AskFileName(std::string_view title, std::string_view filter) override {
    titles.emplace_back(title);
    filters.emplace_back(filter);
    if (asked_ >= answers_.size()) return std::nullopt;
    return answers_[asked_++];
  }
  std::vector<std::string> titles;
  std::vector<std::string> filters;

 private:
  std::vector<std::optional<std::string>> answers_;
  std::size_t asked_ = 0;
};

inline std::string ReaderScript() {
  return std::string(NORVANE_SOURCE_DIR) + "/tests/sheet/read_back.py";
}

// Runs `python` on the reader script; its output lines, the exit status in `status`.
inline std::vector<std::string> RunPython(const std::string& python, const std::string& mode,
                                          const std::string& path, int& status) {
  const std::string command = python + " '" + ReaderScript() + "' " + mode + " '" + path + "' 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return lines;
  }
  std::string output;
  char chunk[4096];
  for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  status = pclose(pipe);
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first python3 that has the worksheet reader xlrd: the one on the path
// (which may be a private installation without it), else the system's.
// Empty when there is none.
inline const std::string& ReaderPython() {
  static const std::string found = [] {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
      int status = 0;
      RunPython(python, "check", "", status);
      if (status == 0) return std::string(python);
    }
    return std::string();
  }();
  return found;
}

// The lines the reader prints for `mode` and `path`; the exit status in `status`.
inline std::vector<std::string> RunReader(const std::string& mode, const std::string& path,
                                          int& status) {
  return RunPython(ReaderPython(), mode, path, status);
}

#define SKIP_WITHOUT_READER()                                      \
  if (::norvane::sheet::testing::ReaderPython().empty())           \
  GTEST_SKIP() << "python3 with the xlrd module is not installed " \
                  "(Debian package python3-xlrd, see scripts/install-deps.sh)"

// The reader's lines that start with `prefix` followed by a blank.
inline std::vector<std::string> LinesOf(const std::vector<std::string>& lines,
                                        const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix + " ", 0) == 0) found.push_back(line);
  return found;
}

}  // namespace norvane::sheet::testing
