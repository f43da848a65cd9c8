// Scripted sessions and the dialogs they answer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

// Global so that it outlives the form's thread and a test can read the typed name after the
// program has ended.
std::string name_typed;

// A small application: a frame whose menu starts a form on a new thread;
// the form's Save button asks a question and shows the answer in its caption.
int SmallApplication() {
  WindowDef frame_def;
  frame_def.caption = "Application";
  frame_def.kind = WindowKind::kFrame;
  frame_def.Add(ControlType::kMenu, -1, "&File");
  ControlDef& exit = frame_def.Add(ControlType::kItem, -2, "E&xit");
  exit.parent = -1;
  // The standard action closes the frame, so the loop below has no case for this item.
  exit.action = StdAction::kClose;
  frame_def.Add(ControlType::kMenu, -3, "&Browse");
  frame_def.Add(ControlType::kItem, -4, "Browse the people file").parent = -3;

  auto form = [] {
    // Static, because the form runs on its own thread after this function has moved on; it stays
    // bound to `name_typed` for the whole process.
    static TextVariable name_use(name_typed);
    WindowDef def;
    def.caption = "People";
    def.Add(ControlType::kPrompt, 1, "&Name:");
    def.Add(ControlType::kEntry, 2).use = &name_use;
    def.Add(ControlType::kButton, 3, "&Save");
    Window& window = OpenWindow(def);
    EventLoop loop(window);
    while (loop.Next()) {
      if (AcceptedControl() == 3) {
        int answer = MessageBox("Save|changes?", "Save Record", BoxIcon::kQuestion, button::kYes | button::kNo,
                                button::kYes);
        // Control 0 stands for the window itself, so this changes the caption. The script sees
        // "Answer 4" for No and "Answer 2" for Yes.
        SetProperty(0, prop::kText, "Answer " + std::to_string(answer));
      }
      if (loop.EndTurn(0)) break;
    }
  };

  Window& frame = OpenWindow(frame_def);
  EventLoop loop(frame);
  while (loop.Next()) {
    // Each choice of the item starts another form on a thread of its own, while the frame goes on
    // handling events.
    if (AcceptedControl() == -4) StartThread(form, 50000);
    if (loop.EndTurn(0)) break;
  }
  // An unusual value, so that the tests can tell the application's own result from one made up by
  // its caller.
  return 7;
}

TEST(Script, DrivesMenusEntriesButtonsAndAnswersMessageBoxes) {
  // An `answer` line stands before the press that opens its box, because the box takes an answer
  // already waiting. `press save` finds the "&Save" button without its ampersand and in lower
  // case.
  HeadlessBackend backend(R"(# a whole session
wait window "Application"
menu "&Browse" "Browse the people file"
wait window "People"
type 2 "Smith"
expect text 2 "Smith"
answer No
press "&Save"
expect message "Save|changes?"
expect caption "Answer 4"
press save
answer Yes
expect caption "Answer 2"
close
wait closed "People"
menu "&File" "E&xit"
)");
  // The variable is shared by the whole process, so an earlier session may have left text in it.
  name_typed.clear();
  int result = RunProgram(backend, SmallApplication);
  EXPECT_EQ(result, 7);
  // Comparing with an empty list, rather than testing for emptiness, prints the messages when it
  // fails.
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(name_typed, "Smith");
  ASSERT_EQ(backend.dialogs().size(), 2u);
  EXPECT_EQ(backend.dialogs()[0].caption, "Save Record");
  EXPECT_EQ(backend.dialogs()[0].icon, BoxIcon::kQuestion);
  EXPECT_EQ(backend.dialogs()[1].answer, "Yes");
}

TEST(Script, AFailingStepNamesItsLineAndTheProgramIsClosedDown) {
  HeadlessBackend backend(
      "wait window \"Application\"\n"
      "menu \"&Browse\" \"Browse the people file\"\n"
      "wait window \"People\"\n"
      "expect caption \"Someone else\"\n"
      "close\n",
      "session.txt");
  RunProgram(backend, SmallApplication);
  // Closing down may add further failures, so only the first one is compared. Its number 4 counts
  // script lines from 1.
  ASSERT_GE(backend.failures().size(), 1u);
  EXPECT_EQ(backend.failures()[0],
            "session.txt:4: expected caption \"Someone else\", found \"People\" (in: expect caption \"Someone else\")");
}

TEST(Script, UnknownControlsAndCommandsFailClearly) {
  struct Case {
    const char* line;
    const char* failure;
  };
  // Each line runs as the second one, after the wait for the frame, hence "script:2". "script" is
  // the name used when the backend is given none.
  const Case cases[] = {
      {"press 99", "script:2: no control 99 in \"Application\" (in: press 99)"},
      {"jump", "script:2: unknown command 'jump' (in: jump)"},
      {"menu \"&Nothing\"", "script:2: no menu item at that path (in: menu \"&Nothing\")"},
  };
  for (const Case& c : cases) {
    HeadlessBackend backend(std::string("wait window \"Application\"\n") + c.line + "\n");
    RunProgram(backend, SmallApplication);
    ASSERT_GE(backend.failures().size(), 1u) << c.line;
    EXPECT_EQ(backend.failures()[0], c.failure);
  }
}

TEST(Script, TheEnvironmentChoosesAScriptForTheApplication) {
  testing::TempDir dir;
  struct Case {
    const char* script;  // nullptr: no such file
    int result;
  };
  // 7 is the application's own result, 1 reports a script with a failed step, and 2 a script file
  // that cannot be found.
  const Case cases[] = {
      {"wait window \"Application\"\nmenu \"&File\" \"E&xit\"\n", 7},
      {"timeout 0\nwait window \"Nowhere\"\n", 1},
      {nullptr, 2},
  };
  for (const Case& c : cases) {
    std::filesystem::path file = dir.path() / "session.txt";
    // Clears away the file of the previous case, so that the last case really has none.
    std::filesystem::remove(file);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // application reads it.
    if (c.script) std::ofstream(file) << c.script;
    setenv("NORVANE_HEADLESS_SCRIPT", file.c_str(), 1);
    EXPECT_EQ(RunApplication(SmallApplication), c.result) << (c.script ? c.script : "missing file");
    // Later tests in this process must not pick up the script.
    unsetenv("NORVANE_HEADLESS_SCRIPT");
  }
}

TEST(Script, AnswersContextMenusAndFileAndPrintDialogs) {
  // The answers are used in the order the dialogs open: first menu, save dialog, print dialog,
  // second menu. The path passes through two levels of escaping, so four backslashes here become
  // one in the result.
  HeadlessBackend backend(
      "wait window \"Dialogs\"\n"
      "press 1\n"
      "answer Two\n"
      "answer \"C:\\\\OUT\\\\people.xls\"\n"
      "answer Cancel\n"
      "answer \"&Close\"\n"
      "wait closed \"Dialogs\"\n");
  int chosen = -1, closing = -1;
  std::optional<std::string> file;
  bool printed = true;
  RunProgram(backend, [&] {
    WindowDef def;
    def.caption = "Dialogs";
    def.Add(ControlType::kButton, 1, "Go");
    Window& window = OpenWindow(def);
    EventLoop loop(window);
    while (loop.Next()) {
      if (AcceptedControl() == 1) {
        // Open is 1, One is 2 and Two is 3: the heading Recent, which only opens a submenu, takes
        // no number.
        chosen = PopupMenu("Open|Recent{One|Two}Close");
        file = SaveFileDialog("Save Workbook", "Workbook (*.xls)|*.xls", "people.xls");
        printed = PrintDialog(Printer(), false);
        // The entry marked with `~` still counts, so Close is 2.
        closing = PopupMenu("~Open|&Close");
        Post(event::kCloseWindow);
      }
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(file, "C:\\OUT\\people.xls");
  EXPECT_FALSE(printed);
  EXPECT_EQ(closing, 2);
  // Menus are recorded as dialogs too, which puts the save dialog at index 1.
  ASSERT_EQ(backend.dialogs().size(), 4u);
  EXPECT_EQ(backend.dialogs()[1].caption, "Save Workbook");
  EXPECT_EQ(backend.dialogs()[1].text, "people.xls");
}

TEST(MessageBox, QueuedAnswersComeFirstThenTheDefaultButton) {
  HeadlessBackend backend;
  backend.QueueAnswer("Cancel");
  std::vector<int> answers;
  RunProgram(backend, [&] {
    // The queued Cancel wins over the default No and is used up, so the next box falls back to its
    // default.
    answers.push_back(MessageBox("Sure?", "Q", BoxIcon::kQuestion, button::kYes | button::kNo | button::kCancel,
                                 button::kNo));
    answers.push_back(MessageBox("Sure?", "Q", BoxIcon::kQuestion, button::kYes | button::kNo, button::kNo));
    // A default that is not among the buttons falls back to the first button.
    answers.push_back(MessageBox("Note", "N", BoxIcon::kExclamation, button::kOk, button::kYes));
    return 0;
  });
  EXPECT_EQ(answers, (std::vector<int>{button::kCancel, button::kNo, button::kOk}));
}

}  // namespace
}  // namespace norvane::ui
