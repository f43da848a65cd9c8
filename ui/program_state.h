#pragma once
// The runtime's shared state: program threads with their event queues, the
// open windows, the active window and the process-wide run lock. Backends use
// this to bring the screen up to date and to turn input into events; they
// must hold the run lock (RunLock) while they touch any of it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/dialogs.h"
#include "ui/window.h"

namespace norvane::ui {

class Backend;

struct Event {
  int number = 0;
  int control = 0;
  int keycode = -1;    // -1 leaves the thread's key code as it is
  int key_char = 0;
  int window_id = 0;   // 0: the thread's current window at delivery
};

class ProgramThread {
 public:
  explicit ProgramThread(int number) : number_(number) {}
  int number() const { return number_; }

  std::vector<Window*> windows;  // open windows in opening order; back() is current
  Window* target = nullptr;      // set by SetTarget
  std::deque<Event> queue;
  std::condition_variable wake;
  Event current;
  bool in_turn = false;
  int keycode = 0;
  int key_char = 0;
  int busy = 0;
  bool waiting = false;    // waiting for events or for a dialog
  bool in_dialog = false;  // waiting for a dialog: queued events must wait too
  bool ended = false;
  std::thread os_thread;

  Window* current_window() const { return windows.empty() ? nullptr : windows.back(); }
  Window* target_window() const { return target ? target : current_window(); }

 private:
  int number_;
};

// The lock that lets one program thread run at a time. Backends take it to
// read or change the model from their own thread.
std::unique_lock<std::mutex> RunLock();

class ProgramState {
 public:
  static ProgramState& Get();

  std::mutex run_mutex;
  Backend* backend = nullptr;
  std::map<int, std::unique_ptr<ProgramThread>> threads;
  std::vector<std::unique_ptr<Window>> windows;  // open windows in opening order
  std::condition_variable idle_changed;  // a thread started waiting or ended
  int next_thread = 1;
  int next_window = 1;
  int active_window = 0;
  int started_running = 0;
  PrinterSettings printer;
  // No window receives EVENT:Timer while held (HoldTimers): a script or a
  // test looks at a timer-driven run between two of its ticks.
  bool timers_held = false;
  // Set when a program thread halts the program: it ends at once, so nothing
  // waits for it any more.
  bool halting = false;
  std::vector<std::pair<std::function<void()>, std::function<void()>>> thread_hooks;

  Window* FindWindow(int id) const;
  ProgramThread* FindThread(int number) const;
  Window* ActiveWindow() const { return FindWindow(active_window); }
  // Whether the window's timer runs (an interval set, timers not held), and
  // whether its next EVENT:Timer is due as well.
  bool TimerRuns(const Window& window) const { return window.timer > 0 && !timers_held; }
  bool TimerDue(const Window& window) const;
  Window* WindowCaptioned(const std::string& caption) const;  // an open window with the caption
  Window* Frame() const;  // the open frame window, if any
  // The frame's toolbar serves every window: a control number that `window`
  // lacks names the frame's toolbar control of that number, if it has one.
  Control* ToolbarControl(const Window& window, int number) const;
  // Queues an event for a window (or, with window_id 0, the thread's
  // current window) and wakes its thread.
  void PostTo(ProgramThread& thread, const Event& event);
  // Makes a window the active one, posting EVENT:LoseFocus and EVENT:GainFocus.
  void Activate(Window* window);
  // True when no program thread runs or has an event it could take: what a
  // script waits for before its next step.
  bool Quiescent() const;
  bool ProgramRunning() const;  // some program thread has not ended and the program is not halting
  // Holds or releases every window's timer; releasing wakes the threads.
  void HoldTimers(bool held);
  void Reset();
};

// Waits, without the run lock, until `ready` answers true; the caller counts
// as waiting for events meanwhile. `lock` holds the run lock. Whoever makes
// `ready` true must hold the run lock and call Wake for the thread.
void WaitUntil(std::unique_lock<std::mutex>& lock, ProgramThread& thread, const std::function<bool()>& ready);
void Wake(ProgramThread& thread);
// The current program thread and its lock, for backends that wait.
ProgramThread& CurrentThread();
std::unique_lock<std::mutex>& CurrentLock();

}  // namespace norvane::ui
