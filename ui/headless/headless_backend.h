#pragma once
// The headless window system: no screen, deterministic, for tests and
// scripted sessions. Dialogs are answered from a queue of answers, or by the
// running script when the queue is empty; without a script an unanswered
// dialog takes its default (the default button, no file, cancel, no item).

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace norvane::ui {

class ProgramThread;

enum class DialogKind { kMessageBox, kSaveFile, kPrint, kPopupMenu };

// A dialog that was shown, with the answer it got.
struct DialogRecord {
  DialogKind kind = DialogKind::kMessageBox;
  std::string caption;  // message box caption, dialog title
  std::string text;     // message text; the starting file name; the menu's items joined by "|"
  BoxIcon icon = BoxIcon::kNone;
  int buttons = 0, default_button = 0;
  std::vector<MenuEntry> entries;
  std::string answer;  // the answer as given ("Yes", a file name, an item's text), empty: default
};

class HeadlessBackend : public Backend {
 public:
  // Runs `script_text` (see ui/headless/script.h) once the program has
  // started; empty runs no script.
  explicit HeadlessBackend(std::string script_text = {}, std::string script_name = "script");

  // Queues an answer for the next dialog; safe before Run or from a program thread.
  void QueueAnswer(std::string answer);

  // Read after Run (or with the run lock held).
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  const std::vector<std::string>& failures() const { return failures_; }
  // Writes the script's failures to standard error; answers the program's
  // exit code `code`, or that of a failed script when there were failures.
  int ReportFailures(int code) const;
  const std::vector<StdAction>& actions() const { return actions_; }
  int beeps() const { return beeps_; }
  bool busy() const { return busy_; }

  // For the script runner, run lock held: answers the oldest dialog waiting
  // for one, or queues the answer when none waits.
  void Answer(std::string answer);
  bool DialogWaiting() const { return !waiting_.empty(); }  // shown and not yet taken back
  void AddFailure(std::string failure) { failures_.push_back(std::move(failure)); }

  void Drive() override;
  void ProgramEnded() override;
  void ModelChanged() override {}
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
  bool PrintDialog(PrinterSettings& settings, bool setup_only) override;
  int PopupMenu(Window& window, const std::vector<MenuEntry>& entries, int x, int y) override;
  void StandardAction(Window& window, StdAction action) override;
  void Beep() override { ++beeps_; }
  void SetBusyCursor(bool busy) override { busy_ = busy; }
  // A running script first runs to its end (it may still be checking the
  // halt's message); its failures are written to standard error then, and
  // make the exit code that of a failed script.
  int Halting(int code) override;

 private:
  struct Waiting {
    size_t record;
    std::optional<std::string> answer;
    ProgramThread* thread;
  };
  // Asks every open window to close down, when a script left the program running.
  void CloseEverything();
  // Records the dialog and obtains its answer (empty: take the default).
  std::string Ask(DialogRecord record);

  std::string script_text_, script_name_;
  bool script_running_ = false;
  ProgramThread* halting_thread_ = nullptr;  // waits in Halting for the script's end
  std::deque<std::string> answers_;
  std::deque<Waiting> waiting_;
  std::vector<DialogRecord> dialogs_;
  std::vector<std::string> failures_;
  std::vector<StdAction> actions_;
  int beeps_ = 0;
  bool busy_ = false;
};

}  // namespace norvane::ui
