// A form's toolbar target works the frame's shared toolbar from the form's
// own thread: it sets the frame's buttons and tips, and the frame's buttons
// pressed while the form is active reach the form.

#include "framework/toolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/error_manager.h"
#include "framework/window_controller.h"
#include "test_support.h"

namespace norvane::framework {
namespace {

constexpr int kName = 1, kHelpButton = 20;

// What the form saw, shared with the test.
struct Seen {
  int help_keys = 0;  // F1 presses that reached the form's entry
  std::vector<int> accepted;
};

// An insert form with a help button, its target on the frame's toolbar.
class InsertForm : public WindowController {
 public:
  explicit InsertForm(Seen& seen) : seen_(seen) {}

  int init() override {
    REQUEST = 1;
    if (int result = WindowController::init()) return result;
    ui::WindowDef def;
    def.caption = "Person";
    def.kind = ui::WindowKind::kMdiChild;
    def.Add(ui::ControlType::kEntry, kName);
    def.Add(ui::ControlType::kButton, kHelpButton, "Help");
    open_window(def);
    OPENED = 1;
    FIRSTFIELD = kName;
    ui::SetNumber(kName, ui::prop::kAlrt, ui::key::kF1, 1);
    set_toolbar(toolbar_);
    target_.HELPBUTTON = kHelpButton;
    add_toolbar_target(target_);
    return 0;
  }

  int take_event() override {
    if (ui::CurrentEvent() == ui::event::kAlertKey && ui::Keycode() == ui::key::kF1) ++seen_.help_keys;
    return WindowController::take_event();
  }

  int take_accepted() override {
    seen_.accepted.push_back(ui::AcceptedControl());
    return WindowController::take_accepted();
  }

 private:
  Seen& seen_;
  ToolbarDispatcher toolbar_;
  FormToolbarTarget target_;
};

// The frame: the toolbar buttons 3001 to 3013, passed on to the active window's thread.
class Frame : public WindowController {
 public:
  explicit Frame(Seen& seen) : seen_(seen) {}

  int init() override {
    if (int result = WindowController::init()) return result;
    ui::WindowDef def;
    def.caption = "Application";
    def.kind = ui::WindowKind::kFrame;
    for (int number = toolbar::kInsert; number <= toolbar::kHelp; ++number) {
      ui::ControlDef& button = def.Add(ui::ControlType::kButton, number);
      button.in_toolbar = true;
      button.tip = "Button " + std::to_string(number);
    }
    open_window(def);
    OPENED = 1;
    ui::StartThread([this] { InsertForm(seen_).run(); }, 50000);
    return 0;
  }

  int take_accepted() override {
    int control = ui::AcceptedControl();
    int active = ui::ActiveThread();
    if (control >= toolbar::kFirst && control <= toolbar::kLast && active != ui::ThreadNumber()) {
      ui::PostToThread(active, ui::event::kAccepted, control);
      return level::kNotify;
    }
    return WindowController::take_accepted();
  }

 private:
  Seen& seen_;
};

TEST(FormToolbar, AnInsertFormEnablesOnlyItsButtonsOnTheFramesToolbarAndGetsTheirPresses) {
  std::string script = "wait window \"Person\"\n";
  // Insert and next record save and add another; help with the form's help button.
  for (int number = toolbar::kInsert; number <= toolbar::kHelp; ++number) {
    bool enabled = number == toolbar::kInsert || number == toolbar::kDown || number == toolbar::kHelp;
    script += std::string("expect ") + (enabled ? "enabled " : "disabled ") + std::to_string(number) + "\n";
  }
  script +=
      "expect tip 3001 \"Save record and add another\"\n"
      "expect tip 3009 \"Save record and add another\"\n"
      "expect tip 3006 \"Button 3006\"\n"
      "press 3013\n"
      "press 3002\n"  // disabled: nothing happens
      "expect caption \"Person\"\n"
      "close\n"
      "wait closed \"Person\"\n"
      "activate \"Application\"\n"
      "close\n";
  Seen seen;
  ui::HeadlessBackend backend(script);
  testing::RunAsProgram(backend, [&] { Frame(seen).run(); });
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(seen.accepted, std::vector<int>{toolbar::kHelp});
  EXPECT_EQ(seen.help_keys, 1);
}

}  // namespace
}  // namespace norvane::framework
