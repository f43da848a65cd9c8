/*
 * Takes the date from the system's real-time clock and the elapsed count from the steady clock, so
 * resetting the system time moves the first and leaves the second alone.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace norvane::platform {
namespace {

std::chrono::steady_clock::time_point StartTime() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

// Fixes the start when the program loads, not at the first query.
[[maybe_unused]] const auto start_at_load = StartTime();

}  // namespace

LocalDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. A leap second (60)
  // is given as 59.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec < 60 ? local.tm_sec : 59,
          static_cast<int>(now.tv_nsec / 1'000'000)};
}

std::uint64_t MillisecondsSinceStart() {
  auto elapsed = std::chrono::steady_clock::now() - StartTime();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace norvane::platform
