#pragma once
// Running the outside programs that check our files, and reading files whole.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::report::testing {

// The standard output of a shell command, or nothing when it failed.
inline std::optional<std::string> Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe.get())) output.append(chunk, got);
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return output;
}

inline bool HasProgram(const std::string& name) { return Output("command -v " + name + " >/dev/null").has_value(); }

// Whether poppler's tools that read PDF files back are there.
inline bool HasPoppler() {
  for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (!HasProgram(tool)) return false;
  return true;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::string text = ReadText(file);
  return {text.begin(), text.end()};
}

}  // namespace norvane::report::testing
