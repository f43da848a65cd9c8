// The frame's toolbar is shared by every window: a document window's
// procedure changes it through the toolbar's control numbers, and the
// frame's menu and toolbar work while the document window stays active.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/program_state.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

// All three lie within 3000 to 3019, the range the form disables as a whole.
constexpr int kInsert = 3001, kChange = 3002, kHelp = 3013;
constexpr int kTile = -3;

// What the frame and the form saw.
struct Seen {
  std::vector<int> frame_accepted;
  std::vector<int> active_thread_then;  // the active window's thread at each of them
  int frame_thread = 0;
  // Starts at -1 so that a value never read differs from both 0 and 1.
  long change_disabled_read_by_form = -1;
};

// Shared at namespace scope because Form and FrameWithToolbar are plain functions without
// captures. Each test resets it first, as it would otherwise see the results of the one before.
Seen seen;

// Runs on the thread FrameWithToolbar starts. The form has no control in the 3000 range, so the
// calls below reach the frame's toolbar buttons instead.
void Form() {
  WindowDef def;
  def.caption = "Form";
  def.kind = WindowKind::kMdiChild;
  def.Add(ControlType::kButton, 1, "&OK");
  OpenWindow(def);
  // The form's toolbar settings, as a form target makes them.
  Disable(3000, 3019);
  // Has to follow the Disable() of the whole range. The result is Insert enabled with Change and
  // Help still disabled.
  Enable(kInsert);
  SetProperty(kInsert, prop::kTip, "Save record and add another");
  Display(3000, 3019);
  // Reading goes the same way as writing: the form gets the state of the frame's Change button,
  // which is 1 by now.
  seen.change_disabled_read_by_form = GetNumber(kChange, prop::kDisable);
  EventLoop loop(*TargetWindow());
  while (loop.Next())
    if (loop.EndTurn(0)) break;
}

int FrameWithToolbar() {
  WindowDef def;
  def.caption = "Application";
  def.kind = WindowKind::kFrame;
  def.Add(ControlType::kMenu, -1, "&Window");
  ControlDef& tile = def.Add(ControlType::kItem, kTile, "T&ile");
  tile.parent = -1;
  tile.action = StdAction::kTile;
  // The buttons have no caption, so the script names them by tip or number. Insert's tip is
  // replaced by the form, and the script presses it by the new one.
  for (int number : {kInsert, kChange, kHelp}) {
    ControlDef& button = def.Add(ControlType::kButton, number);
    button.in_toolbar = true;
    button.tip = number == kInsert ? "Insert a New Record" : number == kChange ? "Edit This Record" : "Get Help";
  }
  def.Add(ControlType::kMenu, -2, "&File");
  ControlDef& exit = def.Add(ControlType::kItem, -4, "E&xit");
  exit.parent = -2;
  exit.action = StdAction::kClose;
  Window& frame = OpenWindow(def);
  // Stored before the second thread is started, to be compared with the active thread later.
  seen.frame_thread = ThreadNumber();
  StartThread(Form, 50000);
  EventLoop loop(frame);
  while (loop.Next()) {
    // AcceptedControl() is 0 for other events, so only accepted ones are recorded. Both vectors
    // grow together, and the same index describes the same event.
    if (int control = AcceptedControl()) {
      seen.frame_accepted.push_back(control);
      seen.active_thread_then.push_back(ActiveThread());
    }
    if (loop.EndTurn(0)) break;
  }
  return 0;
}

TEST(FrameToolbar, DocumentWindowsChangeTheFramesToolbarAndItWorksWithoutActivatingTheFrame) {
  seen = Seen{};
  // The press and the tile item are used while the form is active, and its caption is checked
  // afterwards. Activating the frame then shows that the form's toolbar changes persist. Choosing
  // exit adds the third accepted control and closes the frame.
  HeadlessBackend backend(R"(
wait window "Form"
expect disabled "Edit This Record"
expect disabled 3013
expect enabled 3001
expect tip 3001 "Save record and add another"
press "Save record and add another"
menu "&Window" "T&ile"
expect caption "Form"
activate "Application"
expect tip 3001 "Save record and add another"
expect disabled 3002
menu "&File" "E&xit"
wait closed "Application"
)");
  RunProgram(backend, FrameWithToolbar);
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(seen.change_disabled_read_by_form, 1);
  ASSERT_EQ(seen.frame_accepted.size(), 3u);
  EXPECT_EQ(seen.frame_accepted[0], kInsert);
  EXPECT_EQ(seen.frame_accepted[1], kTile);
  // The toolbar button and the menu item reached the frame while the form was active.
  EXPECT_NE(seen.active_thread_then[0], seen.frame_thread);
  EXPECT_NE(seen.active_thread_then[1], seen.frame_thread);
  EXPECT_EQ(backend.actions(), std::vector<StdAction>{StdAction::kTile});
}

TEST(FrameToolbar, AWindowsOwnControlOfTheSameNumberIsItsOwn) {
  seen = Seen{};
  HeadlessBackend backend(R"(
wait window "Application"
menu "&File" "E&xit"
)");
  RunProgram(backend, [] {
    WindowDef frame_def;
    frame_def.caption = "Application";
    frame_def.kind = WindowKind::kFrame;
    frame_def.Add(ControlType::kButton, kInsert).in_toolbar = true;
    frame_def.Add(ControlType::kMenu, -2, "&File");
    ControlDef& exit = frame_def.Add(ControlType::kItem, -4, "E&xit");
    exit.parent = -2;
    exit.action = StdAction::kClose;
    Window& frame = OpenWindow(frame_def);
    WindowDef own_def;
    own_def.caption = "Own";
    own_def.Add(ControlType::kButton, kInsert, "Insert");
    Window& own = OpenWindow(own_def);
    // The own window was opened last and has a control with this number, so it takes precedence
    // over the frame's toolbar button.
    Disable(kInsert);
    // Asks the frame directly, since a lookup by number would find the own window's button. In
    // this test the field holds the state of the frame's Insert button, expected to be 0.
    seen.change_disabled_read_by_form = frame.Find(kInsert)->disabled ? 1 : 0;
    // Closed before the frame's loop starts, leaving the frame as the window the script works on.
    CloseWindow(own);
    EventLoop loop(frame);
    while (loop.Next())
      if (loop.EndTurn(0)) break;
    return 0;
  });
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(seen.change_disabled_read_by_form, 0);
}

}  // namespace
}  // namespace norvane::ui
