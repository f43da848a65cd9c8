// Entries, accept-all mode, properties and timers of one window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

// A text variable that refuses texts containing a digit.
class LettersOnly : public Variable {
 public:
  // Keeps a reference, so the string must outlive this object; an accepted text lands directly in
  // it.
  explicit LettersOnly(std::string& target) : target_(target) {}
  std::string Display(std::string_view) const override { return target_; }
  // One digit anywhere refuses the whole text and leaves the target as it was: "M0ss" fails on its
  // zero and "Moss" passes.
  bool Accept(std::string_view text, std::string_view) override {
    if (text.find_first_of("0123456789") != std::string_view::npos) return false;
    target_ = std::string(text);
    return true;
  }

 private:
  std::string& target_;
};

// The strings are declared before the variables that bind to them, so they are built first. A
// copied Form would still write through to the strings of the original.
struct Form {
  std::string first = "Ann", last = "Lee", gender = "F";
  TextVariable first_use{first};
  LettersOnly last_use{last};
  TextVariable gender_use{gender};

  // The definition holds pointers into this Form, so the Form has to outlive any window opened
  // from it.
  WindowDef Def() {
    WindowDef def;
    def.caption = "Update";
    def.Add(ControlType::kPrompt, 1, "&First Name:");
    def.Add(ControlType::kEntry, 2).use = &first_use;
    def.Add(ControlType::kEntry, 3).use = &last_use;
    // The returned reference is used up before the next Add, so it doesn't matter whether adding a
    // control moves the earlier ones.
    ControlDef& skipped = def.Add(ControlType::kEntry, 4);
    skipped.use = &gender_use;
    skipped.disabled = true;
    def.Add(ControlType::kButton, 5, "OK").is_default = true;
    return def;
  }
};

// The tests write to the screen texts only and then read the bound strings, so a changed string
// proves that the entry's validation stored it.
TEST(AcceptAll, ValidatesEveryEnabledEntryInTurnThenPostsCompleted) {
  HeadlessBackend backend;
  Form form;
  std::vector<std::pair<int, int>> seen;
  // Each flag starts at the opposite of its expected value, so a branch that never runs fails the
  // test.
  bool accept_all_during = false, accept_all_at_completed = true;
  std::string shown_first;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(form.Def());
    // Read before the event loop starts: the entry already shows its variable's text once the
    // window is open.
    shown_first = GetProperty(2, prop::kScreenText);
    EventLoop loop(window);
    while (loop.Next()) {
      int e = CurrentEvent();
      if (e == event::kAccepted || e == event::kCompleted || e == event::kRejected) seen.emplace_back(e, EventControl());
      if (e == event::kOpenWindow) {
        SetProperty(2, prop::kScreenText, "Bea");
        SetProperty(3, prop::kScreenText, "Moss");
        // With no control given, Select starts the accept-all pass. Both texts must be on the
        // screen by then, since the pass validates what the entries show.
        Select();
      }
      if (e == event::kAccepted) accept_all_during = GetNumber(0, prop::kAcceptAll) != 0;
      if (e == event::kCompleted) {
        accept_all_at_completed = GetNumber(0, prop::kAcceptAll) != 0;
        // The window stays open until the pass has completed; closing it is what lets EndTurn end
        // the loop.
        Post(event::kCloseWindow);
      }
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(shown_first, "Ann");
  // Entry 4 is disabled and gets no event, so its variable keeps "F". The closing event belongs to
  // no control and reports 0.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{event::kAccepted, 2}, {event::kAccepted, 3}, {event::kCompleted, 0}}));
  EXPECT_TRUE(accept_all_during);
  EXPECT_FALSE(accept_all_at_completed);
  EXPECT_EQ(form.first, "Bea");
  EXPECT_EQ(form.last, "Moss");
  EXPECT_EQ(form.gender, "F");
}

// Round one accepts entry 2 and stops at entry 3, whose text is refused. Round two accepts entry 2
// again, and selecting the button then stops the pass before entry 3.
TEST(AcceptAll, RejectedInputOrSelectingAControlEndsTheMode) {
  HeadlessBackend backend;
  Form form;
  std::vector<std::pair<int, int>> seen;
  int rounds = 0;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(form.Def());
    EventLoop loop(window);
    while (loop.Next()) {
      int e = CurrentEvent();
      if (e == event::kAccepted || e == event::kCompleted || e == event::kRejected) seen.emplace_back(e, EventControl());
      if (e == event::kOpenWindow) {
        SetProperty(3, prop::kScreenText, "M0ss");  // refused by its variable
        Select();
      }
      if (e == event::kRejected) {
        // Second round: the first entry's validation selects another control.
        ++rounds;
        SetProperty(3, prop::kScreenText, "Moss");
        Select();
      }
      // The rounds check lets the acceptance of entry 2 in the first pass go by; otherwise the
      // pass would end before reaching the refused text.
      if (e == event::kAccepted && EventControl() == 2 && rounds == 1) {
        Select(5);
        Post(event::kCloseWindow);
      }
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                      {event::kAccepted, 2}, {event::kRejected, 3}, {event::kAccepted, 2}}));
  // "Moss" was on the screen in round two, but entry 3 was never validated again, so the variable
  // keeps its first value.
  EXPECT_EQ(form.last, "Lee");
}

TEST(Properties, ReadBackWhatWasWrittenByNumberAndIndex) {
  HeadlessBackend backend;
  struct Case {
    int control, property, index;
    std::string value, expected;
  };
  // The expected value differs from the written one where the write is limited or ignored: a
  // scroll position of 150 reads back as 100.
  const std::vector<Case> cases = {
      {1, prop::kXpos, 0, "12", "12"},         {1, prop::kWidth, 0, "45", "45"},
      {1, prop::kTip, 0, "Insert a new Record", "Insert a new Record"},
      {1, prop::kIcon, 0, "INSERT.ICO", "INSERT.ICO"},
      {1, prop::kDisable, 0, "1", "1"},        {1, prop::kAlrt, 255, "734", "734"},
      {2, prop::kFormat, 0, "20L~A~@s5@", "20L~A~@s5@"},
      {2, prop::kColumnHeading, 1, "Name", "Name"},
      {2, prop::kColumnPicture, 1, "@s9", "@s9"},
      {2, prop::kColumnEditState, 2, "80000011", "80000011"},
      {2, prop::kMouseDownRow, 0, "3", "3"},   {2, prop::kVScrollPos, 0, "150", "100"},
      // Read-only properties and columns the format lacks ignore what is written.
      {2, prop::kType, 0, "9", "14"},          {2, prop::kFEQ, 0, "7", "2"},
      {2, prop::kColumnHeading, 3, "None", ""},
      {0, prop::kText, 0, "New caption", "New caption"},
      {0, prop::kMinWidth, 0, "100", "100"},   {0, prop::kMaximize, 0, "1", "1"},
  };
  std::vector<std::string> read;
  std::string type, feq, has_column_1, has_column_2;
  RunProgram(backend, [&] {
    WindowDef def;
    def.Add(ControlType::kButton, 1, "&Insert");
    def.Add(ControlType::kList, 2).format = "20L~A~@s5@";
    Window& window = OpenWindow(def);
    // All cases share one window, so earlier writes stay in force for later ones; each value is
    // read back right after its own write.
    for (const Case& c : cases) {
      SetProperty(c.control, c.property, c.value, c.index);
      read.push_back(GetProperty(c.control, c.property, c.index));
    }
    // Read again after the whole table, so the attempts to write 9 and 7 are known to have left no
    // trace.
    type = GetProperty(2, prop::kType);
    feq = GetProperty(2, prop::kFEQ);
    // A column that exists answers "1", while a missing one answers an empty text, not "0".
    has_column_1 = GetProperty(2, prop::kHasColumn, 1);
    has_column_2 = GetProperty(2, prop::kHasColumn, 2);
    CloseWindow(window);
    return 0;
  });
  // Stops here on a size mismatch, because the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(read.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read[i], cases[i].expected) << "case " << i;
  EXPECT_EQ(type, "14");
  EXPECT_EQ(feq, "2");
  EXPECT_EQ(has_column_1, "1");
  EXPECT_EQ(has_column_2, "");
}

TEST(Properties, VisibilityFollowsHiddenContainersAndTheSelectedTab) {
  HeadlessBackend backend;
  std::vector<bool> visible;
  std::vector<int> created;
  RunProgram(backend, [&] {
    WindowDef def;
    def.Add(ControlType::kSheet, 1);
    def.Add(ControlType::kTab, 2, "PEO:KeyId").parent = 1;
    def.Add(ControlType::kTab, 3, "PEO:KeyLastName").parent = 1;
    def.Add(ControlType::kButton, 4, "On first").parent = 2;
    def.Add(ControlType::kButton, 5, "On second").parent = 3;
    def.Add(ControlType::kButton, 6, "Outside");
    Window& window = OpenWindow(def);
    // Appends three answers a call, for the buttons on the first tab, on the second tab and
    // outside the sheet.
    auto look = [&] {
      for (int control : {4, 5, 6}) visible.push_back(GetNumber(control, prop::kVisible) != 0);
    };
    look();                 // first tab chosen
    Select(3);              // choose the second tab
    look();
    // Two numbers hide the whole range 4 to 6, so button 5 disappears although its tab is chosen.
    // Only 6 is shown again, giving false, false, true.
    Hide(4, 6);
    Unhide(6);
    look();
    // The new control gets number 7, after the six defined ones, and starts hidden. Once
    // destroyed, its type reads as an empty text, hence the size 0.
    created.push_back(CreateControl(ControlType::kButton));
    created.push_back(static_cast<int>(GetNumber(created[0], prop::kHide)));
    DestroyControl(created[0]);
    created.push_back(static_cast<int>(GetProperty(created[0], prop::kType).size()));
    CloseWindow(window);
    return 0;
  });
  EXPECT_EQ(visible, (std::vector<bool>{true, false, true, false, true, true, false, false, true}));
  EXPECT_EQ(created, (std::vector<int>{7, 1, 0}));
}

TEST(Timer, TicksUntilStoppedAndTheIntervalReadsBack) {
  HeadlessBackend backend;
  int ticks = 0, interval_read = -1;
  RunProgram(backend, [&] {
    WindowDef def;
    def.timer = 1;
    Window& window = OpenWindow(def);
    interval_read = GetTimer();
    EventLoop loop(window);
    while (loop.Next()) {
      // The count goes up only on timer events, because the comparison before it short-circuits.
      // The third tick stops the timer before asking for the close, so a further tick can't raise
      // the count.
      if (CurrentEvent() == event::kTimer && ++ticks == 3) {
        SetTimer(0);
        Post(event::kCloseWindow);
      }
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(interval_read, 1);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace norvane::ui

namespace norvane::ui {
namespace {

// The script toggles a radio button and a check box by their captions, and the test then looks for
// the choices in the bound strings.
TEST(OptionsAndChecks, ShowTheirVariableAndTakeTheChoiceBack) {
  HeadlessBackend backend(
      "wait window \"Person\"\n"
      "toggle \"&Unknown\"\n"
      "toggle \"&Exported\"\n"
      "close\n");
  std::string gender = "F", exported = "0";
  TextVariable gender_use(gender), exported_use(exported);
  int shown_choice = -1;
  std::vector<int> accepted;
  RunProgram(backend, [&] {
    WindowDef def;
    def.caption = "Person";
    def.Add(ControlType::kOption, 1, "Gender").use = &gender_use;
    // A radio button has no variable of its own: its parent is the option, and its value is what
    // the option's variable receives when it is chosen.
    def.Add(ControlType::kRadio, 2, "&Male").value = "M";
    def.controls.back().parent = 1;
    def.Add(ControlType::kRadio, 3, "&Female").value = "F";
    def.controls.back().parent = 1;
    def.Add(ControlType::kRadio, 4, "&Unknown").value = "U";
    def.controls.back().parent = 1;
    def.Add(ControlType::kCheck, 5, "&Exported").use = &exported_use;
    Window& window = OpenWindow(def);
    // Taken before the script's toggles are handled. The variable holds "F", the value of the
    // second radio button, so the choice is 2, a position counted from one.
    shown_choice = Choice(1);
    EventLoop loop(window);
    while (loop.Next()) {
      // Choosing radio button 4 is reported as acceptance of its option, control 1; the check box
      // reports itself as 5.
      if (CurrentEvent() == event::kAccepted) accepted.push_back(AcceptedControl());
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  // Script steps that fail are collected by the backend, so they have to be checked here to be
  // noticed.
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(shown_choice, 2);
  EXPECT_EQ(accepted, (std::vector<int>{1, 5}));
  EXPECT_EQ(gender, "U");
  EXPECT_EQ(exported, "1");
}

}  // namespace
}  // namespace norvane::ui
