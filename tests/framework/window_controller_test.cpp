/*
 * Runs small forms through a window controller's whole life and checks the order in which it
 * resets, dispatches, completes and kills. A test puts its set-up into the form's hook, which init
 * calls once the window is open; posted events or a script then drive the loop until the form
 * closes. Probe components and the form's own overrides log what reaches them. The logs belong to
 * the test, so they are compared after the run has ended.
 */
#include "framework/window_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/toolbar.h"
#include "test_support.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

constexpr int kFirstEntry = 1, kLastEntry = 2, kOk = 10, kCancel = 11;
constexpr int kDittoKey = ui::key::kCtrl + ui::key::kQuote;

// A record of text fields, bound to the form's entries.
struct TextRecord final : HistoryRecord {
  std::vector<std::string> fields = {"", ""};
  void assign(const HistoryRecord& source) override { fields = static_cast<const TextRecord&>(source).fields; }
  // Field numbers start at 1, so field 2 is fields[1]. The cast relies on both records being
  // TextRecord, as they are wherever a form here sets its history.
  void assign_field(const HistoryRecord& source, int field) override {
    fields[field - 1] = static_cast<const TextRecord&>(source).fields[field - 1];
  }
};

// Counts what the controller asks of it and logs the events it is given.
struct ProbeComponent final : WindowComponent {
  int resets = 0, windows_updated = 0, killed = 0;
  bool wants_reset = false;
  int answer_accepted = 0;  // the level answered for EVENT:Accepted
  std::vector<std::string> log;

  void kill() override { ++killed; }
  void reset(bool) override { ++resets; }
  // The request is cleared as it is answered, so one request leads to one reset and not to one
  // after every event.
  bool reset_required() override { return std::exchange(wants_reset, false); }
  void set_alerts() override {}
  int take_event() override {
    // The reset count is logged with the event, which shows whether a reset came before the event
    // was passed on: "event:2" means two resets had already run.
    log.push_back(std::to_string(ui::CurrentEvent()) + ":" + std::to_string(resets));
    return ui::CurrentEvent() == ui::event::kAccepted ? answer_accepted : 0;
  }
  void update() override {}
  void update_window() override { ++windows_updated; }
};

// The two entries must stay first, because the form's init binds its variables to controls[0] and
// controls[1]. The last button carries the toolbar's history number, so pressing it on the form
// asks for the history value.
ui::WindowDef FormDef() {
  ui::WindowDef def;
  def.name = "FORM";
  def.caption = "Form";
  def.Add(ui::ControlType::kEntry, kFirstEntry);
  def.Add(ui::ControlType::kEntry, kLastEntry);
  def.Add(ui::ControlType::kButton, kOk, "OK");
  def.Add(ui::ControlType::kButton, kCancel, "Cancel");
  def.Add(ui::ControlType::kButton, toolbar::kHistory, "Ditto");
  return def;
}

// A form whose init opens its window and runs the test's set-up.
class TestForm : public WindowController {
 public:
  std::function<void(TestForm&)> setup;
  std::function<void(TestForm&)> on_kill;
  bool fail_init = false;
  std::vector<int> completed_events;  // events seen by take_completed
  std::vector<int> accepted;
  TextRecord record, saved;
  // These must be declared after record: members are initialised in the order of declaration, and
  // both take an element of its fields.
  ui::TextVariable first{record.fields[0]}, last{record.fields[1]};

  int init() override {
    if (int result = WindowController::init()) return result;
    // Returns before the window is opened and OPENED is set, so the controller has to cope with a
    // form that has no window.
    if (fail_init) return 1;
    ui::WindowDef def = FormDef();
    def.controls[0].use = &first;
    def.controls[1].use = &last;
    open_window(def);
    OPENED = 1;
    // Runs last, so a test can find controls in the open window and post events that wait for the
    // loop.
    if (setup) setup(*this);
    return 0;
  }
  int kill() override {
    // DEAD is still 0 on the first kill only, so the hook runs once, and before the base method
    // takes the form down.
    if (on_kill && !DEAD) on_kill(*this);
    return WindowController::kill();
  }
  int take_accepted() override {
    // Logged before the base method acts, so a press that closes the form is recorded too.
    accepted.push_back(ui::AcceptedControl());
    return WindowController::take_accepted();
  }
  int take_completed() override {
    completed_events.push_back(ui::CurrentEvent());
    return WindowController::take_completed();
  }
};

// Returns what run answered. With an empty script the form has to end by itself, through events
// posted in its set-up or a failing init.
int RunForm(TestForm& form, const std::string& script = {}) {
  ui::HeadlessBackend backend(script);
  int response = 0;
  testing::RunAsProgram(backend, [&] { response = form.run(); });
  return response;
}

TEST(WindowController, InitFailureSkipsTheLoopButStillKills) {
  TestForm form;
  form.fail_init = true;
  EXPECT_EQ(RunForm(form), 2);
  EXPECT_EQ(form.DEAD, 1);
  EXPECT_EQ(form.kill(), 5);  // a second kill changes nothing

  TestForm answered;
  answered.fail_init = true;
  // A response set beforehand is kept, so run answers 1 here instead of the 2 above.
  answered.RESPONSE = 1;
  EXPECT_EQ(RunForm(answered), 1);
}

TEST(WindowController, ButtonWithAnActionClosesWithItsResponseAndClearsNavigation) {
  ToolbarDispatcher dispatcher;
  // Starts at a value other than 0, so the check below proves that the controller wrote through
  // VCRREQUEST.
  std::int32_t navigation = toolbar::kBottom;
  ProbeComponent probe;
  TestForm form;
  form.setup = [&](TestForm& f) {
    f.add_button(kCancel, 2);
    f.set_toolbar(dispatcher);
    f.VCRREQUEST = &navigation;
    f.add_component(probe);
    ui::Post(ui::event::kAccepted, kCancel);
  };
  EXPECT_EQ(RunForm(form), 2);
  EXPECT_EQ(navigation, 0);
  EXPECT_EQ(probe.killed, 1);
  EXPECT_TRUE(form.CL.empty());
  // The button's event ended the dispatch before the component saw it.
  for (const std::string& entry : probe.log) EXPECT_NE(entry.substr(0, 2), "1:") << entry;
}

TEST(WindowController, DispatchesToComponentsAndResetsOnSizingFromTheSecondOn) {
  ProbeComponent probe, second;
  TestForm form;
  form.setup = [&](TestForm& f) {
    f.add_component(probe);
    f.add_component(second);
    probe.answer_accepted = 5;  // consumes accepted events: the second component never sees them
    ui::Post(ui::event::kSized);
    ui::Post(ui::event::kSized);
    ui::Post(ui::event::kAccepted, kOk);
    ui::Post(ui::event::kCloseWindow);
  };
  RunForm(form);
  auto tag = [](int event, int resets) { return std::to_string(event) + ":" + std::to_string(resets); };
  // Opening resets once, regaining the focus once more; the first EVENT:Sized
  // does not reset, the second does.
  EXPECT_EQ(probe.log, (std::vector<std::string>{tag(ui::event::kOpenWindow, 1), tag(ui::event::kGainFocus, 2),
                                                 tag(ui::event::kSized, 2), tag(ui::event::kSized, 3),
                                                 tag(ui::event::kAccepted, 3), tag(ui::event::kCloseWindow, 3)}));
  // The second component misses one event, the accepted one that the first consumed, and so logs
  // five of the six.
  EXPECT_EQ(second.log.size(), probe.log.size() - 1);
  // Equal to the number of resets: the window is updated once with each.
  EXPECT_EQ(probe.windows_updated, 3);
}

TEST(WindowController, AutoRefreshResetsWhenAComponentAsks) {
  ProbeComponent probe;
  TestForm form;
  form.setup = [&](TestForm& f) {
    f.add_component(probe);
    ui::Post(ui::event::kCloseWindow);
  };
  probe.wants_reset = true;
  RunForm(form);
  // Open and gain focus reset; the component's request after the first event resets once more.
  EXPECT_EQ(probe.resets, 3);

  ProbeComponent quiet;
  TestForm manual;
  manual.setup = [&](TestForm& f) {
    f.add_component(quiet);
    // With automatic refresh off the component's request has no effect, which leaves the resets of
    // opening and of gaining the focus.
    f.AUTOREFRESH = 0;
    ui::Post(ui::event::kCloseWindow);
  };
  quiet.wants_reset = true;
  RunForm(manual);
  EXPECT_EQ(quiet.resets, 2);
}

TEST(WindowController, OkOnAChangeFormValidatesEveryFieldThenCompletesAndKeepsHistory) {
  TestForm form;
  form.REQUEST = 2;
  bool alert_set = false;
  std::vector<int> history_controls;
  ToolbarDispatcher dispatcher;
  form.on_kill = [&](TestForm& f) {
    for (const auto& entry : f.HISTORY) history_controls.push_back(entry.CONTROL);
  };
  form.setup = [&](TestForm& f) {
    f.OKCONTROL = kOk;
    f.set_toolbar(dispatcher);
    // The key has to be known before set_alerts, which puts the alert for it on the history
    // entries.
    f.HISTORYKEY = kDittoKey;
    f.set_history_record(f.record, f.saved);
    // Added in reverse on purpose, to show that the controller sorts the entries by control.
    f.add_history_field(kLastEntry, 2);
    f.add_history_field(kFirstEntry, 1);
    f.set_alerts();
    alert_set = f.WINDOW->Find(kLastEntry)->HasAlert(kDittoKey);
  };
  // Completing stores Bob and Jones as history. "Changed" is typed later and never completed, so
  // the ditto key brings back Jones in entry 2, and the button brings back Bob in entry 1, each
  // time for the entry with the focus.
  RunForm(form, R"(
wait window "Form"
type 1 "Bob"
type 2 "Jones"
press OK
wait idle
type 2 "Changed"
focus 2
key )" + std::to_string(kDittoKey) + R"( 2
expect text 2 "Jones"
set 1 "Other"
focus 1
press Ditto
expect text 1 "Bob"
close
)");
  EXPECT_TRUE(alert_set);
  EXPECT_EQ(history_controls, (std::vector<int>{kFirstEntry, kLastEntry}));  // kept in control order
  // Accept-all sent every entry through EVENT:Accepted before EVENT:Completed.
  EXPECT_EQ(form.accepted, (std::vector<int>{kFirstEntry, kLastEntry, kOk, kFirstEntry, kLastEntry, kLastEntry,
                                             toolbar::kHistory}));
  EXPECT_EQ(form.completed_events, std::vector<int>{ui::event::kCompleted});
  EXPECT_EQ(form.saved.fields, (std::vector<std::string>{"Bob", "Jones"}));
}

// REQUEST is left at its default, so OK skips the pass over the entries: the only control accepted
// is the button itself, and EVENT:Completed follows directly.
TEST(WindowController, OkOnAFormWithoutARecordRequestCompletesAtOnce) {
  TestForm form;
  form.setup = [&](TestForm& f) {
    f.OKCONTROL = kOk;
  };
  EXPECT_EQ(RunForm(form, "wait window \"Form\"\npress OK\nclose\n"), 2);
  EXPECT_EQ(form.accepted, std::vector<int>{kOk});
  EXPECT_EQ(form.completed_events, std::vector<int>{ui::event::kCompleted});
}

}  // namespace
}  // namespace norvane::framework
