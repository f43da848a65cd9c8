#pragma once
// Measuring helpers: a stopwatch, the process's peak resident memory and
// the bytes a store's files take.

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace norvane::bench {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The peak resident memory of the process since the last ResetPeakResident
// (or since it started), in bytes; 0 when the system does not tell.
std::uint64_t PeakResidentBytes();
// The resident memory of the process now, in bytes; 0 when the system does not tell.
std::uint64_t ResidentBytes();
// Gives freed heap memory back to the system and starts a new peak at the
// resident memory that is left.
void ResetPeakResident();

// The bytes of all regular files under `directory`.
std::uintmax_t DirectoryBytes(const std::filesystem::path& directory);

}  // namespace norvane::bench
