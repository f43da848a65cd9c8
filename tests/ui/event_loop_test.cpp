/*
 * Runs small programs on a headless backend to check event delivery, standard menu actions,
 * registered handlers and Halt. Each loop test opens a window inside RunProgram, queues events
 * with Post and alternates Next with EndTurn until EndTurn says the loop is over. What the program
 * saw goes into variables outside the lambda, so it can be compared after the program has ended.
 * Halt ends the process, so its tests run in a child process and check the exit code, and one also
 * checks the files left on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "report/report.h"
#include "tests/platform/temp_dir.h"
#include "tests/report/people_list.h"
#include "ui/headless/headless_backend.h"
#include "ui/printing.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

WindowDef FormWithButtons() {
  WindowDef def;
  def.name = "FORM";
  def.caption = "Form";
  def.Add(ControlType::kButton, 1, "&OK").is_default = true;
  def.Add(ControlType::kButton, 2, "Cancel");
  return def;
}

struct Seen {
  int event;
  int control;
  int accepted;
};

TEST(EventLoop, DeliversPostedEventsInOrderAndAnswersAcceptedOnlyForAccepted) {
  // EVENT:Selected names its control like a field event; window events name none.
  HeadlessBackend backend;
  std::vector<Seen> seen;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(FormWithButtons());
    EventLoop loop(window);
    int closes = 0;
    while (loop.Next()) {
      seen.push_back({CurrentEvent(), EventControl(), AcceptedControl()});
      int code = 0;
      if (CurrentEvent() == event::kOpenWindow) {
        // These are posted during the first turn, yet GainFocus still reaches the program ahead of
        // them.
        Post(event::kAccepted, 2);
        Post(event::kNewSelection, 1);
        Post(event::kSelected, 2);
        Post(event::kCloseWindow);
      }
      // The first close request is refused: the window stays open.
      if (CurrentEvent() == event::kCloseWindow && closes++ == 0) {
        // A code of 1 turns the request down, so EndTurn does not end the loop. The second request
        // finds closes at 1, keeps code 0 and goes through, which is why kCloseWindow is expected
        // twice.
        code = 1;
        Post(event::kCloseWindow);
      }
      if (loop.EndTurn(code)) break;
    }
    return 0;
  });
  std::vector<std::pair<int, int>> expected = {
      {event::kOpenWindow, 0}, {event::kGainFocus, 0}, {event::kAccepted, 2},
      {event::kNewSelection, 1}, {event::kSelected, 2}, {event::kCloseWindow, 0}, {event::kCloseWindow, 0}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].event, expected[i].first) << i;
    EXPECT_EQ(seen[i].control, expected[i].second) << i;
    EXPECT_EQ(seen[i].accepted, seen[i].event == event::kAccepted ? 2 : 0) << i;
  }
}

TEST(EventLoop, EndTurnMinusOneLeavesTheLoopAndClosesTheWindow) {
  HeadlessBackend backend;
  bool over = false;
  // Starts at -1 so that a program that never gets as far as the check cannot pass for one with no
  // windows left.
  int windows_after = -1;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(FormWithButtons());
    {
      // The inner block destroys the loop before TargetWindow is asked whether a window remains.
      EventLoop loop(window);
      EXPECT_TRUE(loop.Next());
      over = loop.EndTurn(-1);
      EXPECT_FALSE(loop.Next());
    }
    windows_after = TargetWindow() == nullptr ? 0 : 1;
    return 0;
  });
  EXPECT_TRUE(over);
  EXPECT_EQ(windows_after, 0);
}

TEST(EventLoop, StandardCloseActionAsksTheWindowToClose) {
  HeadlessBackend backend;
  std::vector<int> events;
  RunProgram(backend, [&] {
    WindowDef def = FormWithButtons();
    def.kind = WindowKind::kFrame;
    def.Add(ControlType::kMenu, -1, "&File");
    ControlDef& exit = def.Add(ControlType::kItem, -2, "E&xit");
    exit.parent = -1;
    exit.action = StdAction::kClose;
    ControlDef& tile = def.Add(ControlType::kItem, -3, "T&ile");
    tile.parent = -1;
    tile.action = StdAction::kTile;
    Window& window = OpenWindow(def);
    Post(event::kAccepted, -3);
    Post(event::kAccepted, -2);
    EventLoop loop(window);
    while (loop.Next()) {
      events.push_back(CurrentEvent());
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(events, (std::vector<int>{event::kOpenWindow, event::kGainFocus, event::kAccepted, event::kAccepted,
                                      event::kCloseWindow}));
  // Only the tile action reaches the backend. The close action turns into a kCloseWindow event
  // instead, which the program sees last.
  EXPECT_EQ(backend.actions(), std::vector<StdAction>{StdAction::kTile});
}

TEST(EventLoop, HandlerConsumesItsEventAndKeycodeFollowsInput) {
  HeadlessBackend backend;
  std::vector<int> program_saw;
  int handled = 0;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(FormWithButtons());
    // A nonzero result consumes the event and 0 passes it on, so control 1 stops here and the
    // program sees only control 2.
    Register(event::kAccepted, [&](Window&, int, int control) { return control == 1 ? ++handled : 0; }, &handled);
    Post(event::kAccepted, 1);
    Post(event::kAccepted, 2);
    Post(event::kCloseWindow);
    EventLoop loop(window);
    while (loop.Next()) {
      if (CurrentEvent() == event::kAccepted) program_saw.push_back(AcceptedControl());
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(program_saw, std::vector<int>{2});
}

}  // namespace
}  // namespace norvane::ui

namespace norvane::ui {
namespace {

TEST(HaltDeathTest, EndsTheProcessWithItsCode) {
  // In this style the child is a fresh run of the test program, not a bare fork that carries on
  // from the parent's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HeadlessBackend backend;
        RunProgram(backend, [] {
          Halt(3, "Fatal error");
          // Not reached. If Halt returned, the statement would finish without ending the process
          // and EXPECT_EXIT would fail.
          return 0;
        });
      },
      ::testing::ExitedWithCode(3), "");
}

// A halt while a report's pages wait for the preview (a fatal error in
// another procedure) takes the report's page files with it.
TEST(HaltDeathTest, DeletesThePageFilesOfAReportStillOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs the test from its start again, so its temporary
  // directory is one inside this one.
  platform::testing::PrivateTemporaryDirectory temporary;
  EXPECT_EXIT(
      {
        HeadlessBackend backend;
        RunProgram(backend, [] {
          report::testing::PeopleList list;
          report::Report report(list.def(), ReportPrintHost());
          std::vector<std::string> pages;
          report.SetPreviewQueue(&pages);
          report.Open();
          list.PrintAll(report, report::testing::SomePeople(80));
          report.EndPage();
          // The count goes to stderr for the pattern below, which demands at least one page file.
          // Without that, an empty directory afterwards could simply mean that no file had been
          // written.
          std::fprintf(stderr, "%zu page files\n", pages.size());
          Halt(3, "Fatal error");
          return 0;
        });
      },
      ::testing::ExitedWithCode(3), "[1-9][0-9]* page files");
  // Searched recursively because the child's directory lies inside this one. Only regular files
  // count; directories left behind do not fail the test.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary.path()))
    if (entry.is_regular_file()) left.push_back(entry.path().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
}  // namespace norvane::ui
