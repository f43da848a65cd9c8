#include "bench/bench_measure.h"

#include <malloc.h>

#include <fstream>
#include <string>
#include <string_view>

namespace norvane::bench {

namespace {

// A line "Name:   1234 kB" of the process's status, in bytes.
std::uint64_t StatusBytes(std::string_view name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
  }
  return 0;
}

}  // namespace

std::uint64_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

std::uint64_t ResidentBytes() { return StatusBytes("VmRSS:"); }

void ResetPeakResident() {
  malloc_trim(0);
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
