#pragma once
// The file a fuzz target writes each input to before handing it to the code
// under test: one per process, in memory (/dev/shm) where the system has it,
// so that writing it costs no disk work per input, and removed when the
// process ends (a bounded run ends through exit()).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace norvane::fuzz {

// "/dev/shm/norvane_fuzz_<stem>_<pid><extension>" (or in the temporary directory).
inline std::string ScratchPath(std::string_view stem, std::string_view extension) {
  const std::string dir =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  return dir + "/norvane_fuzz_" + std::string(stem) + "_" + std::to_string(getpid()) +
         std::string(extension);
}

// The scratch file of the process, removed when the process ends through exit().
class ScratchFile {
 public:
  ScratchFile(std::string_view stem, std::string_view extension) : path_(ScratchPath(stem, extension)) {}
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
inline bool WriteScratch(const std::string& path, std::string_view bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace norvane::fuzz
