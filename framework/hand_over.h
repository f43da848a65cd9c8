#pragma once
// The three globals through which a procedure hands its intent to the one it
// calls and gets the answer back. Each program thread has its own copy, so
// procedures on different threads never see each other's values.

#include <cstdint>

namespace norvane::framework {

namespace request {
inline constexpr int kNone = 0;
inline constexpr int kInsert = 1;
inline constexpr int kChange = 2;
inline constexpr int kDelete = 3;
inline constexpr int kSelect = 4;
inline constexpr int kProcess = 5;
inline constexpr int kView = 6;
}  // namespace request

namespace response {
inline constexpr int kNone = 0;
inline constexpr int kCompleted = 1;
inline constexpr int kCancelled = 2;
}  // namespace response

// The request code with which the thread's next procedure is called.
std::uint8_t& GlobalRequest();
// The response the thread's last procedure left for its caller.
std::uint8_t& GlobalResponse();
// The pending toolbar navigation request shared by the thread's window
// controllers (their VCRREQUEST).
std::int32_t& ToolbarRequest();

}  // namespace norvane::framework
