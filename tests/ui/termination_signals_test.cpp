// Termination signals become close requests of the frame.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"
#include "ui/termination_signals.h"

namespace norvane::ui {
namespace {

enum class When { kBeforeTheProgram, kBeforeTheFrame, kWhileTheFrameRuns };

// A frame that records the close requests it gets and lets them close it.
int FrameClosedBySignal(int signal, When when, std::vector<int>& events) {
  if (when == When::kBeforeTheFrame) std::raise(signal);
  WindowDef def;
  def.caption = "Application";
  def.kind = WindowKind::kFrame;
  Window& frame = OpenWindow(def);
  if (when == When::kWhileTheFrameRuns) std::raise(signal);
  EventLoop loop(frame);
  while (loop.Next()) {
    if (CurrentEvent() == event::kCloseWindow) events.push_back(CurrentEvent());
    if (loop.EndTurn(0)) break;
  }
  return 3;
}

TEST(TerminationSignals, AskTheFrameToCloseAlsoWhenTheyComeBeforeItOpens) {
  struct Case {
    int signal;
    When when;
  };
  const Case cases[] = {
      {SIGTERM, When::kWhileTheFrameRuns},
      {SIGINT, When::kWhileTheFrameRuns},
      {SIGHUP, When::kWhileTheFrameRuns},
      {SIGTERM, When::kBeforeTheFrame},
      // No window to ask yet: the request waits for the frame.
      {SIGTERM, When::kBeforeTheProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + std::to_string(static_cast<int>(c.when)));
    std::vector<int> events;
    int result = 0;
    {
      CloseOnTerminationSignals close_on_signals;
      if (c.when == When::kBeforeTheProgram) std::raise(c.signal);
      HeadlessBackend backend;
      result = RunProgram(backend, [&] { return FrameClosedBySignal(c.signal, c.when, events); });
    }
    EXPECT_EQ(result, 3);
    EXPECT_EQ(events, std::vector<int>{event::kCloseWindow});
  }
  // Afterwards the signals have their own actions again.
  struct sigaction action = {};
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace norvane::ui
