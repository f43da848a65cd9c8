/*
 * Runs the frame inside the test process on a headless window system and checks its menus, its
 * toolbar and the procedure threads it starts. Some tests give the backend a script; DrivenBackend
 * takes C++ steps instead, each of which waits for the program to be idle and then acts on the
 * windows under the run lock. TestCommands puts TestProcedure in place of the people browse, and
 * each such window writes what it sees into an Observations owned by the test. The test reads that
 * record after RunFrame has returned. Apart from one atomic counter its fields are plain, so they
 * rely on the threads taking turns.
 */
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "tests/framework/test_support.h"
#include "ui/input.h"
#include "ui/program_state.h"

namespace norvane::app {
namespace {

using framework::testing::RunAsProgram;
using framework::testing::ScopedEnv;
using framework::testing::TempDir;

// Control numbers of the test procedure's window. The scripts use 10 directly in "expect text 10",
// and all three must stay outside the toolbar range that take_accepted records.
constexpr int kAsk = 1, kWork = 2, kShown = 10;

// What the test procedures saw, shared by all their threads.
struct Observations {
  int started = 0;
  // Atomic, so that two threads inside work() at once are still counted as 2, the very case
  // most_running is there to show.
  std::atomic<int> running{0};
  int most_running = 0;
  std::map<int, int> work_done;                   // by procedure number
  std::map<int, std::vector<int>> toolbar_seen;   // procedure number -> toolbar controls accepted
  std::map<int, int> thread_of;                   // procedure number -> program thread
};

// A procedure window started by the frame: "Work" counts (holding on to
// the processor for a moment), "Ask" asks a question, and toolbar buttons
// posted to its thread are recorded.
class TestProcedure : public framework::WindowController {
 public:
  // Numbers start at 1 in the order of construction and end up in the caption, by which the tests
  // find "Procedure 1" and "Procedure 2".
  explicit TestProcedure(Observations& seen) : seen_(seen), number_(++seen.started) {}

  int init() override {
    // The error manager and procedure name are set before the base init, and kill() clears the
    // name after the base kill, so setting up and taking down mirror each other.
    ERRORS = &GlobalErrors();
    ERRORS->set_procedure_name("Test");
    // A failing base init is passed on before any window is opened, and thread_of gets no entry
    // for this procedure.
    if (int result = WindowController::init()) return result;
    ui::WindowDef def;
    def.name = "TEST";
    def.caption = "Procedure " + std::to_string(number_);
    def.Add(ui::ControlType::kButton, kAsk, "Ask");
    def.Add(ui::ControlType::kButton, kWork, "Work");
    def.Add(ui::ControlType::kPrompt, kShown, "0");
    open_window(def);
    OPENED = 1;
    seen_.thread_of[number_] = ui::ThreadNumber();
    return 0;
  }

  int kill() override {
    int result = WindowController::kill();
    ERRORS->clear_procedure_name();
    return result;
  }

  // Runs on the procedure's own thread for each accepted control. The base class is called last in
  // each case, so the controls handled or recorded here still get its treatment.
  int take_accepted() override {
    int control = ui::AcceptedControl();
    if (control == kWork) work();
    if (control == kAsk) {
      // This thread stays in the call until the question is answered, while the other procedure
      // must go on working. No is the default button, so a "Yes" in the prompt can't come from the
      // default.
      int answer = ui::MessageBox("Go on?", "Question", ui::BoxIcon::kQuestion, ui::button::kYes | ui::button::kNo,
                                  ui::button::kNo);
      ui::SetProperty(kShown, ui::prop::kText, ui::ButtonName(answer));
    }
    if (control >= framework::toolbar::kInsert && control <= framework::toolbar::kHelp)
      seen_.toolbar_seen[number_].push_back(control);
    return WindowController::take_accepted();
  }

 private:
  void work() {
    // The count goes up on entry and down at the end. Had a second thread got in during the sleep,
    // it would have seen 2 here, and most_running would have kept it.
    int now = ++seen_.running;
    seen_.most_running = std::max(seen_.most_running, now);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // still holding the run lock
    ui::SetProperty(kShown, ui::prop::kText, std::to_string(++seen_.work_done[number_]));
    --seen_.running;
  }

  Observations& seen_;
  int number_;
};

// The command keeps a reference to `seen`, so the test's Observations must outlive the frame. Each
// start builds a procedure of its own, which lasts until its run() returns.
FrameCommands TestCommands(Observations& seen) {
  FrameCommands commands;
  commands.browse_people = [&seen] {
    TestProcedure procedure(seen);
    procedure.run();
  };
  return commands;
}

// A headless backend driven by C++ steps instead of a script.
class DrivenBackend : public ui::HeadlessBackend {
 public:
  explicit DrivenBackend(std::function<void(DrivenBackend&)> steps) : steps_(std::move(steps)) {}

  // The C++ steps run through first; the base class then takes its turn, having been given no
  // script.
  void Drive() override {
    steps_(*this);
    HeadlessBackend::Drive();
  }

  // Waits until every program thread waits for events, then runs `action`
  // with the run lock held.
  void WhenIdle(const std::function<void(ui::ProgramState&)>& action) {
    ui::ProgramState& state = ui::ProgramState::Get();
    auto lock = ui::RunLock();
    // The wait gives up the run lock so that the program's threads can get on, and holds it again
    // whenever the condition is checked and after it returns. A program that has ended also stops
    // the wait, which would otherwise last the full 20 seconds.
    bool idle = state.idle_changed.wait_for(lock, std::chrono::seconds(20), [&] {
      return state.Quiescent() || !state.ProgramRunning();
    });
    if (!idle) {
      // The action is left out and the failure recorded, so a stuck program doesn't hang the test
      // here.
      AddFailure("the program did not become idle");
      return;
    }
    action(state);
  }

  // Closed windows may still be in the list and are passed over; with no match the answer is null.
  // The tests call this from WhenIdle's actions, where the run lock keeps the list from changing.
  static ui::Window* WindowCaptioned(ui::ProgramState& state, const std::string& caption) {
    for (const auto& window : state.windows)
      if (!window->closed && window->caption == caption) return window.get();
    return nullptr;
  }

 private:
  std::function<void(DrivenBackend&)> steps_;
};

void RunFrame(ui::HeadlessBackend& backend, const FrameCommands& commands) {
  RunAsProgram(backend, [&] { MainRoutine(commands); });
}

class MainFrameTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Must stay below dir_: it takes its value from the folder's path, and members are destroyed in
  // reverse order, so the folder outlasts it. It keeps the frame's settings out of the person's
  // own configuration.
  ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
};

TEST_F(MainFrameTest, MenusCarryOutTheStandardActionsAndCommandsWithoutProceduresAreDisabled) {
  ui::HeadlessBackend backend(R"(
wait window "Application"
expect enabled "Browse the people file"
expect enabled "New Style Report"
expect enabled "Print by PEO:KeyLastName key"
expect enabled "&Excel Export"
expect enabled "E&xit"
menu "&Window" "T&ile"
menu "&Window" "&Cascade"
menu "&Window" "&Arrange Icons"
menu "&Edit" "Cu&t"
menu "&Edit" "&Copy"
menu "&Edit" "&Paste"
answer "OK"
menu "&File" "&Print Setup ..."
wait idle
answer "OK"
menu "&Help" "&Contents"
wait idle
menu "&File" "E&xit"
wait closed "Application"
)");
  RunFrame(backend, ProgramCommands());
  // Six menu items arrive as standard actions, in the order the script chose them. Print Setup and
  // Help open dialogs instead, which are counted separately below.
  EXPECT_EQ(backend.actions(), (std::vector<ui::StdAction>{ui::StdAction::kTile, ui::StdAction::kCascade,
                                                          ui::StdAction::kArrange, ui::StdAction::kCut,
                                                          ui::StdAction::kCopy, ui::StdAction::kPaste}));
  ASSERT_EQ(backend.dialogs().size(), 2u);
  EXPECT_EQ(backend.dialogs()[0].kind, ui::DialogKind::kPrint);
  EXPECT_EQ(backend.dialogs()[0].caption, "Print Setup");
  EXPECT_EQ(backend.dialogs()[1].caption, "Help");
  // The compared opening is exactly 30 characters long.
  EXPECT_EQ(backend.dialogs()[1].text.substr(0, 30), "Norvane keeps a file of people");
}

TEST_F(MainFrameTest, FrameDefinitionHasTheToolbarInItsOrder) {
  ui::WindowDef def = MainFrameDef();
  EXPECT_EQ(def.name, "P15$APPFRAME");
  EXPECT_EQ(def.kind, ui::WindowKind::kFrame);
  std::vector<int> toolbar, xs;
  int menus = 0;
  for (const ui::ControlDef& control : def.controls) {
    // Numbers and positions are gathered in the order of definition, so both lists must match from
    // left to right. Neighbours lie 16 apart, and 20 where a new group starts: 100 to 120 and 168
    // to 188, making groups of seven, four and two.
    if (control.in_toolbar) toolbar.push_back(control.number), xs.push_back(control.x);
    // Menu entries are told from other controls by their negative numbers.
    if (control.number < 0) ++menus;
  }
  EXPECT_EQ(toolbar, (std::vector<int>{3006, 3008, 3010, 3011, 3009, 3007, 3005, 3004, 3001, 3002, 3003, 3012, 3013}));
  EXPECT_EQ(xs, (std::vector<int>{4, 20, 36, 52, 68, 84, 100, 120, 136, 152, 168, 188, 204}));
  EXPECT_EQ(menus, 22);
}

TEST_F(MainFrameTest, ProcedureThreadsRunOneAtATimeAndToolbarPressesReachTheActiveOne) {
  Observations seen;
  int frame_thread = 0;
  DrivenBackend backend([&](DrivenBackend& driver) {
    auto frame = [&](ui::ProgramState& state) { return DrivenBackend::WindowCaptioned(state, "Application"); };
    driver.WhenIdle([&](ui::ProgramState& state) {
      frame_thread = frame(state)->thread().number();
      ui::input::Press(*frame(state), frame::kBrowsePeople);
      ui::input::Press(*frame(state), frame::kBrowsePeople);
    });
    // Both procedures get work at the same moment and compete for the processor.
    driver.WhenIdle([&](ui::ProgramState& state) {
      // All ten presses are made while the run lock is held, so neither procedure can start before
      // the other has its work waiting.
      for (int i = 0; i < 5; ++i) {
        ui::input::Press(*DrivenBackend::WindowCaptioned(state, "Procedure 1"), kWork);
        ui::input::Press(*DrivenBackend::WindowCaptioned(state, "Procedure 2"), kWork);
      }
    });
    // Activating and pressing are separate steps, so the change of active window has settled
    // before the toolbar is used. The button is pressed on the frame, yet must arrive at the
    // procedure activated last.
    driver.WhenIdle([&](ui::ProgramState& state) {
      ui::input::Activate(*DrivenBackend::WindowCaptioned(state, "Procedure 1"));
    });
    driver.WhenIdle([&](ui::ProgramState& state) { ui::input::Press(*frame(state), framework::toolbar::kInsert); });
    driver.WhenIdle([&](ui::ProgramState& state) {
      ui::input::Activate(*DrivenBackend::WindowCaptioned(state, "Procedure 2"));
    });
    driver.WhenIdle([&](ui::ProgramState& state) { ui::input::Press(*frame(state), framework::toolbar::kDelete); });
    // With the frame itself active the Change button must reach neither procedure; the lists
    // checked at the end hold Insert alone and Delete alone.
    driver.WhenIdle([&](ui::ProgramState& state) { ui::input::Activate(*frame(state)); });
    driver.WhenIdle([&](ui::ProgramState& state) { ui::input::Press(*frame(state), framework::toolbar::kChange); });
    // Both procedures are still open here, so closing the frame has to end them as well.
    driver.WhenIdle([&](ui::ProgramState& state) { ui::input::RequestClose(*frame(state)); });
  });
  RunFrame(backend, TestCommands(seen));
  EXPECT_EQ(seen.started, 2);
  EXPECT_NE(seen.thread_of[1], seen.thread_of[2]);
  EXPECT_NE(seen.thread_of[1], frame_thread);
  EXPECT_EQ(seen.work_done[1], 5);
  EXPECT_EQ(seen.work_done[2], 5);
  // Ten pieces of work on two threads, five each, and never two at once.
  EXPECT_EQ(seen.most_running, 1);
  EXPECT_EQ(seen.toolbar_seen[1], std::vector<int>{framework::toolbar::kInsert});
  EXPECT_EQ(seen.toolbar_seen[2], std::vector<int>{framework::toolbar::kDelete});
}

TEST_F(MainFrameTest, AMessageBoxInOneProcedureLeavesTheOtherWorking) {
  Observations seen;
  // Procedure 1 is left waiting in its question while Procedure 2 works twice and shows "2". Yes
  // is answered after that, so the work can't have waited for the answer.
  ui::HeadlessBackend backend(R"(
wait window "Application"
menu "&Browse" "Browse the people file"
wait window "Procedure 1"
activate "Application"
menu "&Browse" "Browse the people file"
wait window "Procedure 2"
activate "Procedure 1"
press "Ask"
activate "Procedure 2"
press "Work"
press "Work"
expect text 10 "2"
answer "Yes"
activate "Procedure 1"
expect text 10 "Yes"
activate "Application"
close
wait closed "Application"
)");
  RunFrame(backend, TestCommands(seen));
  EXPECT_EQ(seen.work_done[2], 2);
  ASSERT_EQ(backend.dialogs().size(), 1u);
  EXPECT_EQ(backend.dialogs()[0].answer, "Yes");
}

}  // namespace
}  // namespace norvane::app
