/*
 * Runs the program without a screen: each dialog method records its request through Ask and turns
 * the text that comes back into the result the program expects. The text comes from the answer
 * queue or from the script, which runs on the thread that called Drive while the asking program
 * thread blocks. Ask and Answer meet in waiting_, and script_running_ decides whether a dialog may
 * block at all. Drive clears that flag under the run lock once the script is over, which releases
 * the threads still waiting in Ask or Halting.
 */
#include "ui/headless/headless_backend.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/events.h"
#include "ui/headless/script.h"
#include "ui/program_state.h"

namespace norvane::ui {
namespace {

bool IsCancel(const std::string& answer) { return SameItemText(answer, "cancel") || SameItemText(answer, "none"); }

}  // namespace

// Members are initialized in the order the class declares them, so script_running_ must stay
// declared after script_text_: it tests the member, already filled, and not the moved-from
// parameter.
HeadlessBackend::HeadlessBackend(std::string script_text, std::string script_name)
    : script_text_(std::move(script_text)),
      script_name_(std::move(script_name)),
      script_running_(!script_text_.empty()) {}  // from the program's first step on

void HeadlessBackend::QueueAnswer(std::string answer) { answers_.push_back(std::move(answer)); }

void HeadlessBackend::Answer(std::string answer) {
  // An answered entry stays in waiting_ until its thread wakes and erases it, so entries that hold
  // an answer are skipped. Two answers in a row thus reach two dialogs.
  auto unanswered = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.answer; });
  if (unanswered == waiting_.end()) {
    answers_.push_back(std::move(answer));
    return;
  }
  Waiting& oldest = *unanswered;
  oldest.answer = std::move(answer);
  // Answered, the thread is runnable: the script must wait for it again.
  oldest.thread->waiting = false;
  Wake(*oldest.thread);
}

std::string HeadlessBackend::Ask(DialogRecord record) {
  dialogs_.push_back(std::move(record));
  size_t index = dialogs_.size() - 1;
  std::string answer;
  // The queue is looked at only here, before blocking; a dialog already waiting is reached through
  // Answer.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (script_running_) {
    ProgramThread& thread = CurrentThread();
    waiting_.push_back(Waiting{index, std::nullopt, &thread});
    // The entry is looked up by record index at each check, because another thread erasing its own
    // entry from the deque can invalidate references. The script's end also stops the wait,
    // leaving the answer empty.
    WaitUntil(CurrentLock(), thread, [this, index] {
      for (const Waiting& waiting : waiting_)
        if (waiting.record == index) return waiting.answer.has_value() || !script_running_;
      return true;
    });
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->record != index) continue;
      answer = it->answer.value_or("");
      waiting_.erase(it);
      break;
    }
  }
  // Indexed afresh: dialogs recorded during the wait may have reallocated the vector.
  dialogs_[index].answer = answer;
  return answer;
}

void HeadlessBackend::Drive() {
  if (!script_text_.empty()) {
    RunScript(*this, script_text_, script_name_);
    // RunScript takes the run lock itself, so it is called without it. The lock is needed from
    // here to change what the waiting threads test.
    auto lock = RunLock();
    script_running_ = false;
    // A script may stop with the timers held by "wait progress"; the program could not run on
    // normally.
    ProgramState::Get().HoldTimers(false);
    for (const Waiting& waiting : waiting_) Wake(*waiting.thread);
    if (halting_thread_) Wake(*halting_thread_);
  }
  auto lock = RunLock();
  ProgramState& state = ProgramState::Get();
  if (!script_text_.empty()) {
    // A failed script leaves the program where it stopped: close it down.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(failures_.empty() ? 30 : 0);
    // A clean script gives the program 30 seconds to end by itself; after a failure the deadline
    // is now, so a program still running is closed at once.
    if (!state.idle_changed.wait_until(lock, deadline, [&] { return !state.ProgramRunning(); })) {
      if (failures_.empty()) failures_.push_back(script_name_ + ": the program did not end after the script");
      CloseEverything();
    }
  }
  state.idle_changed.wait(lock, [&] { return !state.ProgramRunning(); });
}

// Only posts the events; each window's own thread handles them later, which is why Drive goes on
// waiting afterwards.
void HeadlessBackend::CloseEverything() {
  ProgramState& state = ProgramState::Get();
  for (const auto& window : state.windows)
    if (!window->closed) state.PostTo(window->thread(), Event{event::kCloseDown, 0, -1, 0, window->id()});
}

int HeadlessBackend::Halting(int code) {
  ProgramState& state = ProgramState::Get();
  state.halting = true;
  state.idle_changed.notify_all();
  if (script_running_) {
    halting_thread_ = &CurrentThread();
    // Failures are complete only when the script has ended, so the exit code is worked out after
    // this wait.
    WaitUntil(CurrentLock(), *halting_thread_, [this] { return !script_running_; });
  }
  return ReportFailures(code);
}

int HeadlessBackend::ReportFailures(int code) const {
  for (const std::string& failure : failures_) std::fprintf(stderr, "%s\n", failure.c_str());
  return failures_.empty() ? code : kScriptFailed;
}

void HeadlessBackend::ProgramEnded() { ProgramState::Get().idle_changed.notify_all(); }

// Takes a button's name or its number. An empty answer, or a button the box does not offer, such
// as "Yes" on a box with only OK, gives the default button.
int HeadlessBackend::MessageBox(const MessageBoxRequest& request) {
  DialogRecord record;
  record.kind = DialogKind::kMessageBox;
  record.caption = request.caption;
  record.text = request.text;
  record.icon = request.icon;
  record.buttons = request.buttons;
  record.default_button = request.default_button;
  std::string answer = Ask(std::move(record));
  int pressed = ButtonOfName(answer);
  if (pressed == 0) pressed = std::atoi(answer.c_str());
  return (pressed & request.buttons) ? pressed : request.default_button;
}

std::optional<std::string> HeadlessBackend::SaveFileDialog(const FileDialogRequest& request) {
  DialogRecord record;
  record.kind = DialogKind::kSaveFile;
  record.caption = request.title;
  record.text = request.start_name;
  std::string answer = Ask(std::move(record));
  if (answer.empty() || IsCancel(answer)) return std::nullopt;
  return answer;
}

// Settings are changed only when the dialog is confirmed; "Print to file" leaves the orientation
// as it was.
bool HeadlessBackend::PrintDialog(PrinterSettings& settings, bool setup_only) {
  DialogRecord record;
  record.kind = DialogKind::kPrint;
  record.caption = setup_only ? "Print Setup" : "Print";
  std::string answer = Ask(std::move(record));
  if (answer.empty() || IsCancel(answer)) return false;
  // The answer names the choices made in the dialog ("OK", "Landscape",
  // "Print to file"); any other text just confirms it.
  if (SameItemText(answer, "Print to file")) settings.print_to_file = true;
  if (SameItemText(answer, "Landscape")) settings.landscape = true;
  if (SameItemText(answer, "Portrait")) settings.landscape = false;
  return true;
}

// Looks for an enabled entry by text first, then by number, so "12" picks entry 12 unless an
// entry's text matches it. Returns 0 when nothing is chosen; entries numbered 0 can't be picked.
int HeadlessBackend::PopupMenu(Window&, const std::vector<MenuEntry>& entries, int, int) {
  DialogRecord record;
  record.kind = DialogKind::kPopupMenu;
  for (const MenuEntry& entry : entries) {
    if (!record.text.empty()) record.text += "|";
    record.text += entry.text;
  }
  record.entries = entries;
  std::string answer = Ask(std::move(record));
  for (const MenuEntry& entry : entries)
    if (entry.number > 0 && !entry.disabled && SameItemText(entry.text, answer)) return entry.number;
  int number = std::atoi(answer.c_str());
  for (const MenuEntry& entry : entries)
    if (entry.number > 0 && entry.number == number && !entry.disabled) return number;
  return 0;
}

void HeadlessBackend::StandardAction(Window&, StdAction action) { actions_.push_back(action); }

}  // namespace norvane::ui
