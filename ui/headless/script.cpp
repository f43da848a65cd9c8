/*
 * Plays a session script against the running program, one command per line. RunScript splits each
 * line into words and hands them to a Runner, which first waits for the program to become idle and
 * then acts with the run lock held, so a command sees the settled effects of the one before.
 * Commands drive windows through the input functions, answer dialogs through the backend, or
 * compare what is shown with what is expected. Any problem is thrown as a ScriptError; the first
 * one is recorded as a failure with its line number and ends the script.
 */
#include "ui/headless/script.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ui/events.h"
#include "ui/headless/headless_backend.h"
#include "ui/input.h"
#include "ui/program_state.h"

namespace norvane::ui {
namespace {

using Clock = std::chrono::steady_clock;
// The patience a Runner starts with, and the fixed limit of the wait after the last command, which
// "timeout" does not change.
constexpr auto kDefaultPatience = std::chrono::seconds(30);

// Ends the script when thrown; RunScript adds the script's name, line number and text to the
// message.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits at white space, with quotes holding a word together: type Name "a \"b\"" gives type, Name
// and a "b". Inside quotes a backslash takes the next character as it is. An empty pair of quotes
// gives an empty word, which is how a script expects an empty text. Quotes and # count only where
// a word starts, so a#b is one word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i++];
      }
      if (i >= line.size()) throw ScriptError("unclosed quote");
      ++i;
    } else if (line[i] == '#') {
      break;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

// The number a text starts with ("45% Complete" -> 45), -1 for none.
int Percentage(const std::string& text) {
  // At most three digits are read, enough for 100 and never too many for atoi.
  size_t digits = 0;
  while (digits < text.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  return digits == 0 ? -1 : std::atoi(text.substr(0, digits).c_str());
}

// Accepts digits with an optional leading minus; a lone "-", "+5" and the empty word are not
// numbers.
bool IsNumber(const std::string& word) {
  if (word.empty()) return false;
  size_t start = word[0] == '-' ? 1 : 0;
  if (start == word.size()) return false;
  for (size_t i = start; i < word.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  return true;
}

// Holds what lasts from one command to the next: the patience set by "timeout". The words are
// replaced by each command.
class Runner {
 public:
  explicit Runner(HeadlessBackend& backend) : backend_(backend), state_(ProgramState::Get()) {}

  void Execute(const std::vector<std::string>& words) {
    words_ = words;
    const std::string& command = Word(0);
    // The lock lives until Execute returns, so no program thread holding to the run lock can
    // change the windows between finding a control and acting on it. Only WaitUntil gives it up on
    // the way.
    auto lock = WaitIdle();
    if (command == "wait") return WaitFor(lock);
    if (command == "answer") return backend_.Answer(Word(1));
    if (command == "signal") {
      // Opening the stream creates the file or empties an existing one. As the program was idle
      // first, the file appears after the earlier commands have taken effect.
      std::ofstream(Word(1)).flush();
      return;
    }
    if (command == "release") {
      if (Word(1) != "timers") throw ScriptError("release what? '" + Word(1) + "'");
      return state_.HoldTimers(false);
    }
    if (command == "timeout") {
      // Counts from the next wait on; the idle wait before this command still used the old value.
      patience_ = std::chrono::seconds(Number(1));
      return;
    }
    if (command == "expect") return Expect();
    if (command == "activate") return input::Activate(WindowWithCaption(Word(1)));
    // Commands from here on need an open window. Those above are handled first so that they also
    // work without one, for example to answer a dialog or check the last message.
    Window& window = Active();
    if (command == "menu") return PressMenuItem(window);
    if (command == "press") {
      // The press goes to the window that owns the control, which for a shared toolbar button is
      // the frame.
      Reached button = ControlOf(window, Word(1));
      return input::Press(button.window, button.control.number());
    }
    if (command == "type") {
      Control& control = ControlOf(window, Word(1)).control;
      input::Type(window, control.number(), Word(2));
      // This step is what sets "type" apart from "set", which stops after entering the text.
      return input::Complete(window, control.number());
    }
    if (command == "set") return input::Type(window, ControlOf(window, Word(1)).control.number(), Word(2));
    if (command == "typein") return input::Type(window, window.focus, Word(1));
    if (command == "drag") return input::DragThumb(window, ControlOf(window, Word(1)).control.number(), Number(2));
    if (command == "toggle") return input::Toggle(window, ControlOf(window, Word(1)).control.number());
    if (command == "key") return PressKey(window);
    if (command == "keys") return PressKeys(window);
    if (command == "row") return ClickRow(window);
    if (command == "tab") return input::ChooseTab(window, ControlOf(window, Word(1)).control.number(), Number(2));
    if (command == "focus") return input::Focus(window, ControlOf(window, Word(1)).control.number());
    if (command == "close") return input::RequestClose(window);
    throw ScriptError("unknown command '" + command + "'");
  }

 private:
  // words_[0] exists because RunScript skips lines without words, so the error can always name the
  // command.
  const std::string& Word(size_t index) const {
    if (index >= words_.size()) throw ScriptError("'" + words_[0] + "' needs more words");
    return words_[index];
  }

  int Number(size_t index) const {
    if (!IsNumber(Word(index))) throw ScriptError("a number expected, not '" + Word(index) + "'");
    return std::atoi(Word(index).c_str());
  }

  std::unique_lock<std::mutex> WaitIdle() {
    auto lock = RunLock();
    // A program that has ended also counts, so that checks on recorded dialogs still work after it
    // is gone. Otherwise running out of patience fails the command.
    bool idle = state_.idle_changed.wait_until(lock, Clock::now() + patience_, [&] {
      return state_.Quiescent() || !state_.ProgramRunning();
    });
    if (!idle) throw ScriptError("the program did not become idle");
    return lock;
  }

  // Waits, giving up the lock between looks, until `done` holds.
  template <typename Condition>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Condition done, const std::string& what) {
    // The condition is tested with the lock held and before the deadline, so one that already
    // holds succeeds even if the program has ended. A ScriptError thrown by the condition ends the
    // wait at once.
    auto deadline = Clock::now() + patience_;
    while (!done()) {
      if (!state_.ProgramRunning() || Clock::now() > deadline) throw ScriptError("gave up waiting for " + what);
      // The idle wait below returns without giving up the lock when the program is already
      // quiescent. Without this pause the loop would spin with the lock held and keep the
      // program's threads from making the awaited change.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lock.lock();
      state_.idle_changed.wait_until(lock, deadline, [&] { return state_.Quiescent() || !state_.ProgramRunning(); });
    }
  }

  Window* FindCaption(const std::string& caption) const { return state_.WindowCaptioned(caption); }

  Window& WindowWithCaption(const std::string& caption) const {
    Window* window = FindCaption(caption);
    if (!window) throw ScriptError("no window captioned \"" + caption + "\"");
    return *window;
  }

  void WaitFor(std::unique_lock<std::mutex>& lock) {
    const std::string& what = Word(1);
    // Execute has already waited for this.
    if (what == "idle") return;
    if (what == "window") {
      std::string caption = Word(2);
      WaitUntil(lock, [&] { return FindCaption(caption) != nullptr; }, "window \"" + caption + "\"");
      // Cannot be null: the lock has been held since the condition last found the window.
      Window& window = *FindCaption(caption);
      // A blocked window is still a successful wait; it is just not made active.
      if (!window.blocked) input::Activate(window);
      return;
    }
    if (what == "file") {
      std::string name = Word(2);
      return WaitUntil(lock, [&] { return std::filesystem::exists(name); }, "the file " + name);
    }
    if (what == "text") {
      // A control of the active window showing a text, such as a progress
      // window's button once its timer-driven run has ended.
      const std::string expected = Word(3);
      // The control is looked up anew at each look, in whichever window is active then. It must
      // already exist: a missing control fails the command instead of being waited for.
      return WaitUntil(
          lock, [&] { return Shown(ControlOf(Active(), Word(2)).control) == expected; },
          "control " + Word(2) + " to show \"" + expected + "\"");
    }
    if (what == "progress") {
      // Between two ticks of a timer-driven run; the ticks are then held so
      // that the run stays there for the commands that follow.
      WaitUntil(
          lock,
          [&] {
            // 0 and 100 are left out, as is a text without a leading number (-1), so the run is
            // seen under way: "45%" ends the wait, "100%" does not.
            const int shown = Percentage(Shown(ControlOf(Active(), Word(2)).control));
            return shown >= 1 && shown <= 99;
          },
          "control " + Word(2) + " to show a percentage from 1 to 99");
      // Stays in force until "release timers" or until Drive lifts it after the script.
      state_.HoldTimers(true);
      return;
    }
    if (what == "closed") {
      std::string caption = Word(2);
      // Also succeeds at once when no such window was ever opened.
      return WaitUntil(lock, [&] { return FindCaption(caption) == nullptr; }, "\"" + caption + "\" to close");
    }
    throw ScriptError("wait for what? '" + what + "'");
  }

  Window& Active() const {
    Window* window = state_.ActiveWindow();
    if (!window) throw ScriptError("no window is open");
    return *window;
  }

  // A control and the window it belongs to.
  struct Reached {
    Window& window;
    Control& control;
  };

  // A name that is a number is looked up only as a control number, never as a text. Among controls
  // with the same text the first in the window's order wins.
  static Control* Named(const Window& window, const std::string& name) {
    if (IsNumber(name)) return window.Find(std::atoi(name.c_str()));
    for (const auto& control : window.controls())
      if (SameItemText(control->text, name) || (control->in_toolbar && SameItemText(control->tip, name)))
        return control.get();
    return nullptr;
  }

  // A control of the window by number or text (a toolbar button also by its
  // tip). Like the runtime, a toolbar control the window lacks is the
  // frame's: pressing it leaves the active window active, as a click on
  // the frame's toolbar does.
  Reached ControlOf(Window& window, const std::string& name) const {
    // The window's own controls come first, so a control of the frame with the same name can't
    // hide them.
    if (Control* own = Named(window, name)) return {window, *own};
    Window* frame = state_.Frame();
    if (frame && frame != &window) {
      Control* shared = Named(*frame, name);
      if (shared && state_.ToolbarControl(window, shared->number())) return {*frame, *shared};
    }
    throw ScriptError("no control " + name + " in \"" + window.caption + "\"");
  }

  // The item at the end of a path of menu texts, in the window or in the
  // frame, pressed where it was found; the active window stays active.
  void PressMenuItem(Window& window) const {
    // The whole path must lie in one window; the active window is tried before the frame, and the
    // frame is not searched twice when it is the active one.
    std::vector<Window*> candidates = {&window};
    if (Window* frame = state_.Frame(); frame && frame != &window) candidates.push_back(frame);
    for (Window* candidate : candidates) {
      if (int item = MenuItem(*candidate)) return input::Press(*candidate, item);
    }
    throw ScriptError("no menu item at that path");
  }

  // The menu item at the script's path of menu texts in the window, 0 for none.
  int MenuItem(const Window& window) const {
    // Follows the path by parent number, starting from 0 for the top level: for menu File Save, if
    // File has number 5, Save is looked for among entries whose parent is 5. Without any path
    // words the result stays 0, which the caller reports as not found.
    int parent = 0;
    for (size_t i = 1; i < words_.size(); ++i) {
      auto entry = std::find_if(window.controls().begin(), window.controls().end(), [&](const auto& control) {
        return control->IsMenuEntry() && control->parent == parent && SameItemText(control->text, words_[i]);
      });
      if (entry == window.controls().end()) return 0;
      parent = (*entry)->number();
    }
    return parent;
  }

  void PressKey(Window& window) {
    int keycode = ParseKeyName(Word(1).c_str());
    if (keycode < 0) throw ScriptError("unknown key '" + Word(1) + "'");
    // An optional third word names the control to get the key; without it the key goes to the
    // control with the focus.
    int control = words_.size() > 2 ? ControlOf(window, Word(2)).control.number() : window.focus;
    // Only a printable ASCII code carries a character: 65 gives 'A', while 13 or 300 gives 0. The
    // check above rules out negative codes, which isprint must not be given.
    int key_char = keycode < 128 && std::isprint(keycode) ? keycode : 0;
    input::Key(window, control, keycode, key_char);
  }

  void PressKeys(Window& window) {
    // Chosen once, so all characters go to the same control even if the focus moves meanwhile.
    int control = words_.size() > 2 ? ControlOf(window, Word(2)).control.number() : window.focus;
    for (char c : Word(1)) {
      const int keycode = KeyTyping(static_cast<unsigned char>(c));
      // The characters before the one that fails have already been sent.
      if (keycode < 0) throw ScriptError(std::string("no key types '") + c + "'");
      input::Key(window, control, keycode, static_cast<unsigned char>(c));
    }
  }

  // Words are the list, the row, how to click and the column, so a column can be given only after
  // the way of clicking. The line row Items 3 double 2 sends a left press and then a double click
  // to row 3, column 2. Any word other than "right" or "double" is a plain left click in column 1
  // unless a column follows.
  void ClickRow(Window& window) {
    int list = ControlOf(window, Word(1)).control.number();
    int row = Number(2);
    std::string how = words_.size() > 3 ? words_[3] : "";
    int column = words_.size() > 4 ? Number(4) : 1;
    if (how == "right") {
      input::ClickRow(window, list, row, column, key::kRightPress);
      input::ClickRow(window, list, row, column, key::kRightRelease);
    } else {
      input::ClickRow(window, list, row, column, key::kLeftPress);
      if (how == "double") input::ClickRow(window, list, row, column, key::kLeftDouble);
    }
  }

  // For an entry control this is the text now on the screen; check boxes and options give their
  // own text, as other controls do.
  static std::string Shown(const Control& control) {
    if (control.TakesInput() && control.type() != ControlType::kCheck && control.type() != ControlType::kOption)
      return control.screen_text;
    return control.text;
  }

  // Rows and columns count from 1, hence the column - 1 below. Bounds are checked first so that a
  // wrong number in the script becomes a script failure. The text is asked for with the column's
  // picture, to match what the list displays.
  static std::string CellText(const Control& list, int row, int column) {
    if (!list.from) throw ScriptError("the list shows no queue");
    const auto& columns = list.format().columns;
    if (column < 1 || column > static_cast<int>(columns.size())) throw ScriptError("no such column");
    if (row < 1 || row > list.from->RowCount()) throw ScriptError("no such row");
    const ListColumn& shown = columns[column - 1];
    return list.from->CellText(row, shown.field, shown.picture);
  }

  void Check(bool ok, const std::string& expected, const std::string& actual) const {
    if (!ok) throw ScriptError("expected " + expected + ", found \"" + actual + "\"");
  }

  void Expect() {
    const std::string& what = Word(1);
    if (what == "message") {
      // Dialogs are recorded before they wait for an answer, so a script can check a message box
      // and then answer it. The last one stays available after it has closed.
      const DialogRecord* last = nullptr;
      for (const DialogRecord& record : backend_.dialogs())
        if (record.kind == DialogKind::kMessageBox) last = &record;
      std::string text = last ? last->text : "";
      return Check(last && text == Word(2), "message \"" + Word(2) + "\"", text);
    }
    if (what == "dialog") {
      std::string caption = backend_.dialogs().empty() ? "" : backend_.dialogs().back().caption;
      // The test for an empty record keeps an expected empty caption from passing when no dialog
      // has been shown.
      return Check(!backend_.dialogs().empty() && caption == Word(2), "dialog \"" + Word(2) + "\"", caption);
    }
    if (what == "no") {
      if (Word(2) != "window") throw ScriptError("expect no what?");
      if (FindCaption(Word(3))) throw ScriptError("a window captioned \"" + Word(3) + "\" is open");
      return;
    }
    Window& window = Active();
    // Covers every column of every list in the active window; a nonzero edit property means an
    // editor is open there.
    if (what == "noeditor") {
      for (const auto& control : window.controls()) {
        if (control->type() != ControlType::kList) continue;
        const int columns = static_cast<int>(control->format().columns.size());
        for (int column = 1; column <= columns; ++column)
          if (control->GetNumber(prop::kEdit, column) != 0) throw ScriptError("a cell editor is open");
      }
      return;
    }
    if (what == "caption") return Check(window.caption == Word(2), "caption \"" + Word(2) + "\"", window.caption);
    // The remaining checks name a control in the third word. Its owner may be the frame, and
    // visibility is asked of that owner.
    auto [owner, control] = ControlOf(window, Word(2));
    if (what == "text") {
      std::string shown = Shown(control);
      return Check(shown == Word(3), "text \"" + Word(3) + "\"", shown);
    }
    if (what == "tip") return Check(control.tip == Word(3), "tip \"" + Word(3) + "\"", control.tip);
    if (what == "row") {
      // The words are the list, row, column and text: expect row Items 2 1 "Bolt" looks at row 2,
      // column 1.
      std::string cell = CellText(control, Number(3), Number(4));
      return Check(cell == Word(5), "cell \"" + Word(5) + "\"", cell);
    }
    if (what == "rows") {
      // A list without a queue counts as having 0 rows.
      int rows = control.from ? control.from->RowCount() : 0;
      return Check(rows == Number(3), Word(3) + " rows", std::to_string(rows));
    }
    if (what == "selected") {
      return Check(control.selected == Number(3), "row " + Word(3) + " selected", std::to_string(control.selected));
    }
    if (what == "thumb") {
      return Check(control.vscroll_pos == Number(3), "thumb at " + Word(3), std::to_string(control.vscroll_pos));
    }
    if (what == "editor") {
      // The control editing the list's cell of the column, and that it has the focus.
      const int editor = static_cast<int>(control.GetNumber(prop::kEdit, Number(3)));
      const std::string shown = editor != 0 && window.Find(editor) ? window.Find(editor)->screen_text : "";
      // All three must hold: an editor exists, it has the focus, and it shows the expected text.
      const bool ok = editor != 0 && window.focus == editor && shown == Word(4);
      return Check(ok, "an editor over column " + Word(3) + " showing \"" + Word(4) + "\"",
                   editor == 0 ? "no editor" : shown);
    }
    if (what == "enabled") return Check(!control.disabled, "enabled", "disabled");
    if (what == "disabled") return Check(control.disabled, "disabled", "enabled");
    if (what == "hidden") return Check(!owner.IsVisible(control), "hidden", "visible");
    if (what == "visible") return Check(owner.IsVisible(control), "visible", "hidden");
    throw ScriptError("expect what? '" + what + "'");
  }

  HeadlessBackend& backend_;
  ProgramState& state_;
  std::vector<std::string> words_;
  Clock::duration patience_ = kDefaultPatience;
};

}  // namespace

// Runs with the lock free between commands. Lines are numbered from 1 with blank and comment lines
// counted, so a failure reads like script:3: no window is open (in: close).
void RunScript(HeadlessBackend& backend, const std::string& text, const std::string& name) {
  Runner runner(backend);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    try {
      std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      runner.Execute(words);
    } catch (const ScriptError& error) {
      // Unwinding has already released the lock Execute held, so it can be taken again here to add
      // the failure.
      auto lock = RunLock();
      backend.AddFailure(name + ":" + std::to_string(number) + ": " + error.what() + " (in: " + line + ")");
      return;
    }
  }
  // The last command's effects are part of the session too.
  auto lock = RunLock();
  ProgramState& state = ProgramState::Get();
  // Lets a dialog opened by the last command get as far as waiting, so that the check below finds
  // it. Running out of time here is not a failure in itself; Drive then waits for the program to
  // end.
  state.idle_changed.wait_until(lock, Clock::now() + kDefaultPatience,
                                [&] { return state.Quiescent() || !state.ProgramRunning(); });
  if (backend.DialogWaiting())
    backend.AddFailure(name + ": the script ended while a dialog waited for an answer");
}

}  // namespace norvane::ui
