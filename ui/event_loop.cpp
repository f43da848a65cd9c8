// The event loop of a window: picking the next event for the window from its
// thread's queue (or making one: the next step of accept-all mode, a timer
// tick), waiting without the run lock when there is none, and the default
// actions at the end of a turn.

#include <algorithm>

#include "ui/backend.h"
#include "ui/program_state.h"
#include "ui/runtime_internal.h"
#include "ui/runtime.h"

namespace norvane::ui {

namespace {

// Takes the oldest event meant for this window or for no window in particular. Events for other
// open windows stay queued in their order, for the loops of those windows.
bool TakeQueued(ProgramThread& thread, const Window& window, Event& event) {
  ProgramState& state = ProgramState::Get();
  for (auto it = thread.queue.begin(); it != thread.queue.end();) {
    if (it->window_id != 0 && !state.FindWindow(it->window_id)) {
      it = thread.queue.erase(it);  // its window has closed
      continue;
    }
    if (it->window_id == 0 || it->window_id == window.id()) {
      event = *it;
      thread.queue.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

// The next control to validate in accept-all mode, then EVENT:Completed.
bool TakeAcceptAllStep(Window& window, Event& event) {
  if (!window.accept_all) return false;
  while (!window.accept_pending.empty()) {
    int number = window.accept_pending.front();
    // Removed before the check, so a control that is gone, disabled or hidden is passed over and
    // the loop comes to an end.
    window.accept_pending.erase(window.accept_pending.begin());
    Control* control = window.Find(number);
    if (control && !control->disabled && !control->hidden) {
      event = Event{event::kAccepted, number, -1, 0, window.id()};
      return true;
    }
  }
  // Cleared first, so that Completed is made once.
  window.accept_all = false;
  event = Event{event::kCompleted, 0, -1, 0, window.id()};
  return true;
}

bool TakeTimerTick(Window& window, Event& event) {
  if (!ProgramState::Get().TimerDue(window)) return false;
  event = Event{event::kTimer, 0, -1, 0, window.id()};
  return true;
}

// Makes the event current; answers false when a handler consumed it.
bool Deliver(ProgramThread& thread, Window& window, Event event) {
  if (event.keycode >= 0) {
    thread.keycode = event.keycode;
    thread.key_char = event.key_char;
  }
  Control* control = ConcernsControl(event.number) ? window.Find(event.control) : nullptr;
  // UpdateControl runs before the handlers. If it fails they see Rejected instead of Accepted, and
  // accept-all mode stops without a Completed.
  if (event.number == event::kAccepted && control && control->TakesInput() &&
      !internal::UpdateControl(window, *control)) {
    event.number = event::kRejected;
    window.accept_all = false;
    window.accept_pending.clear();
  }
  if (event.number == event::kSelected && control) window.focus = event.control;
  thread.current = event;
  auto handlers = window.handlers;  // a handler may detach itself
  for (const Window::Handler& handler : handlers) {
    if (handler.event != 0 && handler.event != event.number) continue;
    // A nonzero answer consumes the event: later handlers are skipped and Next looks for another
    // event, with no default action.
    if (handler.fn(window, event.number, event.control) != 0) {
      thread.current = Event{};
      return false;
    }
    if (window.closed) return false;
  }
  return true;
}

void CloseFrameChildren(const Window& frame) {
  ProgramState& state = ProgramState::Get();
  // Posts instead of closing, because a window may belong to another thread; its own loop then
  // closes it through the default action.
  for (const auto& window : state.windows)
    if (window.get() != &frame && !window->closed)
      state.PostTo(window->thread(), Event{event::kCloseDown, 0, -1, 0, window->id()});
}

void DefaultAction(Window& window, const Event& event) {
  switch (event.number) {
    case event::kCloseWindow:
    case event::kCloseDown:
      if (window.kind() == WindowKind::kFrame) CloseFrameChildren(window);
      CloseWindow(window);
      return;
    case event::kAccepted:
      if (Control* control = window.Find(event.control)) {
        SetTarget(&window);
        StandardAction(control->action);
        SetTarget(nullptr);
      }
      return;
    default:
      return;
  }
}

}  // namespace

EventLoop::EventLoop(Window& window) : window_(window), outer_(std::make_unique<Event>(CurrentThread().current)) {
  ++window_.loops;
}

EventLoop::~EventLoop() {
  CurrentThread().current = *outer_;
  --window_.loops;
  internal::DisposeIfDone(window_);
}

bool EventLoop::Next() {
  ProgramThread& thread = CurrentThread();
  auto& lock = CurrentLock();
  ProgramState& state = ProgramState::Get();
  if (in_turn_) EndTurn(0);
  while (!window_.closed && !left_) {
    Event event;
    bool have = thread.current_window() == &window_ &&
                (TakeQueued(thread, window_, event) || TakeAcceptAllStep(window_, event) ||
                 TakeTimerTick(window_, event));
    if (have) {
      if (Deliver(thread, window_, event)) {
        in_turn_ = true;
        return true;
      }
      if (event.number == event::kTimer) window_.RestartTimer();
      continue;
    }
    thread.waiting = true;
    state.idle_changed.notify_all();
    state.backend->ModelChanged();
    if (state.TimerRuns(window_))
      thread.wake.wait_until(lock, window_.timer_due);
    else
      thread.wake.wait(lock);
    thread.waiting = false;
  }
  return false;
}

bool EventLoop::EndTurn(int code) {
  ProgramThread& thread = CurrentThread();
  Event event = thread.current;
  in_turn_ = false;
  thread.current = Event{};
  // The next tick is due an interval after this one's work, however long
  // that took, so that the loop waits in between: other threads and the
  // screen get their turn between the ticks of a long timer-driven run.
  if (event.number == event::kTimer) window_.RestartTimer();
  if (code == kLeave) {
    left_ = true;
    return true;
  }
  if (code == -1) {
    CloseWindow(window_);
    return true;
  }
  if (code == 0) DefaultAction(window_, event);
  return window_.closed;
}

}  // namespace norvane::ui
