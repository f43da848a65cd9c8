/*
 * Checks how program threads work together: posting events between them, the lock that lets one
 * run at a time, the limit on started threads, and the hooks run at a thread's start and end. Each
 * test runs a small program on the headless backend, and its threads open windows and react to
 * events through a shared loop helper. Results go into locals or globals that are checked once the
 * program has ended. The threads share these without locks of their own, relying on the runtime to
 * run them one at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

WindowDef Plain(const std::string& caption, WindowKind kind = WindowKind::kMdiChild) {
  WindowDef def;
  def.caption = caption;
  def.kind = kind;
  def.Add(ControlType::kButton, 1, "OK");
  return def;
}

// Runs a window's loop until it closes, calling `turn` for every event.
template <typename Turn>
void Loop(Window& window, Turn turn) {
  EventLoop loop(window);
  while (loop.Next()) {
    // Returning 0 keeps the window open; the callers return -1 to end the loop.
    if (loop.EndTurn(turn())) break;
  }
}

TEST(ProgramThreads, PostToAnotherThreadReachesItsWindowAndActiveThreadFollowsTheWindow) {
  HeadlessBackend backend;
  int child_thread = 0, active_when_opened = 0, received_control = 0, received_on = 0;
  RunProgram(backend, [&] {
    Window& frame = OpenWindow(Plain("Frame", WindowKind::kFrame));
    Loop(frame, [&] {
      if (CurrentEvent() == event::kOpenWindow) {
        child_thread = StartThread(
            [&] {
              Window& child = OpenWindow(Plain("Child"));
              Loop(child, [&] {
                if (CurrentEvent() == event::kAccepted) {
                  received_control = AcceptedControl();
                  received_on = ThreadNumber();
                  PostToThread(1, event::kCloseWindow);
                  return -1;
                }
                // Sent once the child's window is open, so that the frame asks for the active
                // thread only after that.
                if (CurrentEvent() == event::kOpenWindow) PostToThread(1, event::kNotify);
                return 0;
              });
            },
            50000);
      }
      if (CurrentEvent() == event::kNotify) {
        active_when_opened = ActiveThread();
        // The last argument arrives as the accepted control, though the child has no control 3004.
        PostToThread(child_thread, event::kAccepted, 3004);
      }
      return 0;
    });
    return 0;
  });
  EXPECT_EQ(child_thread, 2);
  EXPECT_EQ(active_when_opened, 2);
  EXPECT_EQ(received_control, 3004);
  EXPECT_EQ(received_on, 2);
}

TEST(ProgramThreads, RunLockLetsOneThreadRunProgramCodeAtATime) {
  HeadlessBackend backend;
  std::atomic<int> inside{0}, most{0}, turns{0};
  constexpr int kThreads = 4, kTurns = 200;
  auto worker = [&] {
    Window& window = OpenWindow(Plain("Worker"));
    int mine = 0;
    Post(event::kNotify);
    Loop(window, [&] {
      if (CurrentEvent() != event::kNotify) return 0;
      // If two threads were in here together, the second would see 2. The yield below invites a
      // switch at just that point.
      int now = ++inside;
      most = std::max(most.load(), now);
      std::this_thread::yield();
      --inside;
      ++turns;
      if (++mine == kTurns) return -1;
      // Each thread keeps itself going with one event at a time until it has had 200 turns. With
      // the main thread that makes 5 times 200, or 1000 turns.
      Post(event::kNotify);
      return 0;
    });
  };
  RunProgram(backend, [&] {
    for (int i = 0; i < kThreads; ++i) EXPECT_NE(StartThread(worker, 50000), 0);
    worker();
    return 0;
  });
  EXPECT_EQ(turns, (kThreads + 1) * kTurns);
  EXPECT_EQ(most, 1);
}

TEST(ProgramThreads, AtMostSixtyThreeStartedThreadsRunAtOnce) {
  HeadlessBackend backend;
  int refused = -1, after_one_ended = -1;
  RunProgram(backend, [&] {
    Window& frame = OpenWindow(Plain("Frame", WindowKind::kFrame));
    std::vector<int> started;
    auto waiter = [] {
      Window& window = OpenWindow(Plain("Waiter"));
      Loop(window, [] { return 0; });  // ends on EVENT:CloseWindow
    };
    for (int i = 0; i < kMaxStartedThreads; ++i) started.push_back(StartThread(waiter, 50000));
    // One more than the limit: the refusal shows as thread number 0.
    refused = StartThread(waiter, 50000);
    Loop(frame, [&] {
      if (CurrentEvent() == event::kOpenWindow) {
        PostToThread(started[0], event::kCloseWindow);
        SetTimer(1);  // look again on every tick until the first waiter has gone
      }
      if (CurrentEvent() == event::kTimer) {
        // The closed waiter needs time to end, so a start is tried on every tick until one
        // succeeds.
        int again = StartThread([] {}, 50000);
        if (again == 0) return 0;
        after_one_ended = again;
        // Starts at 1 because the first waiter has already been told to close.
        for (size_t i = 1; i < started.size(); ++i) PostToThread(started[i], event::kCloseWindow);
        return -1;
      }
      return 0;
    });
    return 0;
  });
  EXPECT_EQ(refused, 0);
  EXPECT_GT(after_one_ended, 0);
}

thread_local int tls_marker = 0;
std::atomic<int> hook_ends{0};

TEST(ProgramThreads, ThreadHooksRunOnEveryProgramThreadAndThreadLocalStateIsPerThread) {
  HeadlessBackend backend;
  std::vector<int> markers;
  // Hooks stay registered for the process, so they touch only globals and
  // are registered once.
  static const bool registered = [] {
    AddThreadHooks([] { tls_marker = 1000 + ThreadNumber(); }, [] { ++hook_ends; });
    return true;
  }();
  EXPECT_TRUE(registered);
  // The hooks stay registered, so threads of other tests may have raised the count.
  hook_ends = 0;
  RunProgram(backend, [&] {
    int child = StartThread([&] { markers.push_back(tls_marker); }, 25000);
    Window& window = OpenWindow(Plain("Main"));
    Post(event::kNotify);
    Loop(window, [&] { return CurrentEvent() == event::kNotify ? -1 : 0; });
    markers.push_back(tls_marker);
    EXPECT_EQ(child, 2);
    return 0;
  });
  // Which thread stores its marker first is not fixed, so the two are sorted before comparing.
  std::sort(markers.begin(), markers.end());
  EXPECT_EQ(markers, (std::vector<int>{1001, 1002}));
  EXPECT_EQ(hook_ends, 2);
}

}  // namespace
}  // namespace norvane::ui
