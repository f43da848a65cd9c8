/*
 * Keeps the shared model of program threads and windows, and passes control between threads by one
 * run lock. RunProgramThread holds that lock while a thread's code runs, and WaitUntil gives it up
 * until another thread changes the model and calls Wake. Closed windows and ended threads can stay
 * in their containers for a while, so the lookups here skip them.
 */
#include "ui/program_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/backend.h"
#include "ui/events.h"
#include "ui/runtime_internal.h"

namespace norvane::ui {
namespace {

thread_local ProgramThread* tls_thread = nullptr;
// Points at the lock in RunProgramThread's own frame, so it is valid only while that function
// runs.
thread_local std::unique_lock<std::mutex>* tls_lock = nullptr;

// An event for another open window does not count until that window is current or closed. With
// window 5 opened over window 3, an event for 3 waits; once 3 has closed, FindWindow no longer
// finds it and the event counts.
bool Deliverable(const ProgramState& state, const ProgramThread& thread) {
  const Window* window = thread.current_window();
  if (!window) return false;
  if (window->accept_all) return true;
  if (state.TimerDue(*window)) return true;
  return std::any_of(thread.queue.begin(), thread.queue.end(), [&](const Event& event) {
    return event.window_id == 0 || event.window_id == window->id() || !state.FindWindow(event.window_id);
  });
}

}  // namespace

// Blocks until the running program thread waits or ends. The mutex is not recursive, so a thread
// that holds it must not call this.
std::unique_lock<std::mutex> RunLock() { return std::unique_lock<std::mutex>(ProgramState::Get().run_mutex); }

ProgramState& ProgramState::Get() {
  static ProgramState state;
  return state;
}

Window* ProgramState::FindWindow(int id) const {
  for (const auto& window : windows)
    if (window->id() == id && !window->closed) return window.get();
  return nullptr;
}

Window* ProgramState::WindowCaptioned(const std::string& caption) const {
  for (const auto& window : windows)
    if (!window->closed && window->caption == caption) return window.get();
  return nullptr;
}

bool ProgramState::TimerDue(const Window& window) const {
  return TimerRuns(window) && std::chrono::steady_clock::now() >= window.timer_due;
}

Window* ProgramState::Frame() const {
  for (const auto& window : windows)
    if (!window->closed && window->kind() == WindowKind::kFrame) return window.get();
  return nullptr;
}

Control* ProgramState::ToolbarControl(const Window& window, int number) const {
  Window* frame = Frame();
  // The window's own control of that number wins, and the frame never borrows from itself.
  if (!frame || frame == &window || window.Find(number)) return nullptr;
  Control* control = frame->Find(number);
  return control && control->in_toolbar ? control : nullptr;
}

ProgramThread* ProgramState::FindThread(int number) const {
  auto found = threads.find(number);
  return found == threads.end() || found->second->ended ? nullptr : found->second.get();
}

void ProgramState::PostTo(ProgramThread& thread, const Event& event) {
  if (thread.ended) return;
  thread.queue.push_back(event);
  Wake(thread);
}

void ProgramState::Activate(Window* window) {
  Window* old = ActiveWindow();
  if (old == window) return;
  // The events name their windows, so they do not drift to whichever window is current at
  // delivery. If the old window has closed, ActiveWindow finds none and no EVENT:LoseFocus is
  // posted.
  if (old) PostTo(old->thread(), Event{event::kLoseFocus, 0, -1, 0, old->id()});
  active_window = window ? window->id() : 0;
  if (window) PostTo(window->thread(), Event{event::kGainFocus, 0, -1, 0, window->id()});
}

bool ProgramState::Quiescent() const {
  for (const auto& [number, thread] : threads) {
    if (thread->ended) continue;
    if (!thread->waiting) return false;
    // A thread in a dialog counts as idle even with events queued, since it cannot take them
    // before the dialog ends.
    if (!thread->in_dialog && Deliverable(*this, *thread)) return false;
  }
  return true;
}

bool ProgramState::ProgramRunning() const {
  return !halting && std::any_of(threads.begin(), threads.end(), [](const auto& entry) { return !entry.second->ended; });
}

void ProgramState::HoldTimers(bool held) {
  timers_held = held;
  // Timers may have come due while held, so waiting threads must look again.
  if (!held)
    for (const auto& [number, thread] : threads) Wake(*thread);
}

// The operating system threads must be joined first, as destroying a joinable std::thread ends the
// process. The backend and the thread hooks stay in place.
void ProgramState::Reset() {
  threads.clear();
  windows.clear();
  next_thread = 1;
  next_window = 1;
  active_window = 0;
  started_running = 0;
  timers_held = false;
  halting = false;
  printer = PrinterSettings{};
}

void Wake(ProgramThread& thread) { thread.wake.notify_all(); }

void WaitUntil(std::unique_lock<std::mutex>& lock, ProgramThread& thread, const std::function<bool()>& ready) {
  ProgramState& state = ProgramState::Get();
  // Restored afterwards, so that a wait nested in a dialog does not clear the outer one's mark.
  bool was_in_dialog = thread.in_dialog;
  thread.waiting = true;
  thread.in_dialog = true;
  state.idle_changed.notify_all();
  if (state.backend) state.backend->ModelChanged();
  // Checks `ready` with the lock held before it sleeps and after each wake, so a condition that is
  // already true does not block.
  thread.wake.wait(lock, ready);
  thread.waiting = false;
  thread.in_dialog = was_in_dialog;
}

ProgramThread& CurrentThread() {
  if (!tls_thread) {
    std::fputs("window runtime: operation called outside a program thread\n", stderr);
    std::abort();
  }
  return *tls_thread;
}

std::unique_lock<std::mutex>& CurrentLock() {
  CurrentThread();
  return *tls_lock;
}

namespace internal {

// Runs `body` as a program thread from start to cleanup. The remaining windows close newest first,
// and `close_window` must take its window off thread.windows or that loop would not end.
void RunProgramThread(ProgramThread& thread, const std::function<void()>& body,
                      const std::function<void(Window&)>& close_window) {
  ProgramState& state = ProgramState::Get();
  std::unique_lock<std::mutex> lock(state.run_mutex);
  tls_thread = &thread;
  tls_lock = &lock;
  // A copy, so that hooks registered during the run do not get their end half called without the
  // start half.
  auto hooks = state.thread_hooks;
  for (auto& hook : hooks)
    if (hook.first) hook.first();
  body();
  // In reverse order, so a hook ends before those it was started after.
  for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
    if (hook->second) hook->second();
  while (!thread.windows.empty()) close_window(*thread.windows.back());
  // Only now are the Window objects freed, when thread.windows no longer points at them.
  std::erase_if(state.windows, [&](const auto& window) { return &window->thread() == &thread; });
  thread.ended = true;
  thread.queue.clear();
  // Thread 1 is the main routine and is not counted among the started ones.
  if (thread.number() != 1) --state.started_running;
  // The main routine may be waiting for the started threads to end.
  if (auto main = state.threads.find(1); main != state.threads.end() && main->second.get() != &thread)
    Wake(*main->second);
  state.idle_changed.notify_all();
  // Tested after `ended` is set, so the last thread to finish finds nothing running and tells the
  // backend.
  if (!state.ProgramRunning() && state.backend) state.backend->ProgramEnded();
  tls_thread = nullptr;
  tls_lock = nullptr;
}

}  // namespace internal
}  // namespace norvane::ui
