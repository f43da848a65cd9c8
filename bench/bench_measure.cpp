#include "bench/bench_measure.h"

#include <fstream>
#include <string>

namespace norvane::bench {

std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;  // given in kB
  }
  return 0;
}

void ResetPeakResident() {
  // Writing 5 to clear_refs resets the peak to the current resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::uintmax_t DirectoryBytes(const std::filesystem::path& directory) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

}  // namespace norvane::bench
