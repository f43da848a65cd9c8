#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace norvane::platform {
namespace {

TEST(ClockTest, LocalNowIsTheCurrentLocalTime) {
  std::time_t before = std::time(nullptr);
  LocalDateTime now = LocalNow();
  std::time_t after = std::time(nullptr);
  std::tm local{};
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hours;
  local.tm_min = now.minutes;
  local.tm_sec = now.seconds;
  local.tm_isdst = -1;
  std::time_t back = std::mktime(&local);
  // time() reads the kernel's coarse clock, which may still show the last
  // second when the precise clock has passed into the next one.
  EXPECT_GE(back, before - 1);
  EXPECT_LE(back, after + 1);
  EXPECT_GE(now.milliseconds, 0);
  EXPECT_LE(now.milliseconds, 999);
}

TEST(ClockTest, MillisecondsSinceStartAdvance) {
  std::uint64_t first = MillisecondsSinceStart();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(MillisecondsSinceStart(), first + 20);
}

}  // namespace
}  // namespace norvane::platform
