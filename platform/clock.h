#pragma once
// Local date and time, and a monotonic millisecond count since the program started.

#include <cstdint>

namespace norvane::platform {

struct LocalDateTime {
  int year, month, day;            // month 1-12, day 1-31
  int hours, minutes, seconds;     // 0-23, 0-59, 0-59
  int milliseconds;                // 0-999
};

LocalDateTime LocalNow();
std::uint64_t MillisecondsSinceStart();

}  // namespace norvane::platform
