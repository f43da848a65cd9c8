/*
 * Carries out a program's calls on its windows, controls, events, dialogs and threads. Calls on
 * controls start from the calling thread's target window and end quietly when it has none; they
 * change the model held in ProgramState and mark what changed with Touch, while opening and
 * closing a window also tell the backend through ModelChanged. Program code runs on threads of its
 * own while the caller of RunProgram drives the backend. RunProgram must come first, since it sets
 * the backend the other calls reach through TheBackend, and it clears that pointer at its end.
 */
#include "ui/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/temporary_files.h"
#include "ui/backend.h"
#include "ui/input.h"
#include "ui/program_state.h"
#include "ui/runtime_internal.h"

namespace norvane::ui {

namespace {

ProgramState& State() { return ProgramState::Get(); }
Backend& TheBackend() { return *State().backend; }
Window* Target() { return CurrentThread().target_window(); }

Control* FindControl(int number) {
  Window* window = Target();
  return window ? window->Find(number) : nullptr;
}

// The controls whose numbers lie between first and last (0: every control;
// last 0: first alone).
std::vector<Control*> Range(Window& window, int first, int last) {
  std::vector<Control*> found;
  // The ends may come in either order: 5 and 3 give low 3 and high 5, while 5 and 0 give 5 to 5.
  int low = std::min(first, last == 0 ? first : last);
  int high = std::max(first, last == 0 ? first : last);
  for (const auto& control : window.controls()) {
    int number = control->number();
    if (first == 0 || (number >= low && number <= high)) found.push_back(control.get());
  }
  return found;
}

// A control as an operation of `window` reaches it: the window's own, or
// the frame's toolbar control of a number the window lacks.
struct Reached {
  Window* owner;
  Control* control;
};

// The window's own control wins over a toolbar control of the same number. The owner is returned
// too because a toolbar control must be displayed, tested for visibility and touched through the
// frame. A null control means that neither has the number.
Reached Reach(Window& window, int number) {
  if (Control* own = window.Find(number)) return {&window, own};
  if (Control* shared = State().ToolbarControl(window, number)) return {State().Frame(), shared};
  return {&window, nullptr};
}

// The controls a range reaches: the window's own, and for an explicit range
// also the frame's toolbar controls in it that the window lacks.
std::vector<Reached> ReachRange(Window& window, int first, int last) {
  std::vector<Reached> reached;
  for (Control* control : Range(window, first, last)) reached.push_back({&window, control});
  Window* frame = State().Frame();
  // A first of 0 stops at the window's own controls, so hiding or disabling all of them leaves the
  // shared toolbar alone. When the target is the frame itself, its controls are already listed and
  // would otherwise come twice.
  if (first == 0 || !frame || frame == &window) return reached;
  for (Control* control : Range(*frame, first, last))
    if (State().ToolbarControl(window, control->number())) reached.push_back({frame, control});
  return reached;
}

// Applies the change to each control reached and touches both it and its owner. The target is
// touched at the end even if the range reached nothing or just the frame's controls.
template <typename Change>
void ChangeRange(int first, int last, Change change) {
  Window* window = Target();
  if (!window) return;
  for (const Reached& reached : ReachRange(*window, first, last)) {
    change(*reached.control);
    reached.control->Touch();
    reached.owner->Touch();
  }
  window->Touch();
}

// Takes the first match in the order of the window's controls and gives 0 when none can hold the
// focus. Visibility is asked of the window, not read from the control's own hidden flag.
int FirstFocusable(const Window& window) {
  for (const auto& control : window.controls()) {
    if (control->IsMenuEntry() || control->in_toolbar || control->disabled || !window.IsVisible(*control)) continue;
    if (control->TakesInput() || control->type() == ControlType::kButton || control->type() == ControlType::kList)
      return control->number();
  }
  return 0;
}

// The rows a list of its height shows before a backend has measured it: a
// heading and rows of 10 dialog units each.
int DefaultListRows(const Control& list) { return list.height > 20 ? (list.height - 10) / 10 : 10; }

// Closes a window: it leaves its thread's windows, its queued events are
// dropped and another window becomes active.
void CloseNow(Window& window) {
  // A second close has no effect, so the events and the active window are dealt with once per
  // window.
  if (window.closed) return;
  ProgramState& state = State();
  window.closed = true;
  ProgramThread& thread = window.thread();
  std::erase(thread.windows, &window);
  if (thread.target == &window) thread.target = nullptr;
  // Events are matched by window id, so those posted by PostToThread, which carry id 0, stay in
  // the queue.
  std::erase_if(thread.queue, [&](const Event& event) { return event.window_id == window.id(); });
  // Undoes the blocking done in OpenWindow. The closed window must already be out of the thread's
  // list, or it could be taken for the one below.
  if (Window* below = thread.current_window()) below->blocked = false;
  if (state.active_window == window.id()) {
    state.active_window = 0;
    // The thread's own current window comes first; failing that, the list of all windows is
    // searched from the back for one neither closed nor blocked. If there is none, Activate gets
    // null.
    Window* next = thread.current_window();
    for (auto it = state.windows.rbegin(); !next && it != state.windows.rend(); ++it)
      if (!(*it)->closed && !(*it)->blocked) next = it->get();
    state.Activate(next);
  }
  if (state.backend) state.backend->ModelChanged();
}

// A radio's value: its own value, else its text.
std::string RadioValue(const Control& radio) { return radio.value.empty() ? radio.text : radio.value; }

}  // namespace

namespace internal {

// Erasing the owning pointer destroys the window, so the caller's reference is dead afterwards.
// While loops is above 0 a closed window stays in the list, and a later call has to remove it.
void DisposeIfDone(Window& window) {
  if (!window.closed || window.loops > 0) return;
  std::erase_if(State().windows, [&](const auto& open) { return open.get() == &window; });
}

// An option with a variable gets its selection by comparing the variable's displayed text with its
// radios' values. With radios A, B and C and the text B, selected becomes 2; with no match it is
// 0, and among equal values the last one wins.
void DisplayControl(Window& window, Control& control) {
  if (control.type() == ControlType::kOption && control.use) {
    std::string shown = control.use->Display(control.picture);
    std::vector<Control*> radios = window.RadiosOf(control.number());
    control.selected = 0;
    for (size_t i = 0; i < radios.size(); ++i)
      if (RadioValue(*radios[i]) == shown) control.selected = static_cast<int>(i) + 1;
    control.Touch();
    return;
  }
  control.Display();
}

// The way back from DisplayControl: selected counts from 1, so 2 hands the value of radios[1] to
// the variable. With no valid selection the variable keeps its value and the result is true.
bool UpdateControl(Window& window, Control& control) {
  if (control.type() == ControlType::kOption && control.use) {
    std::vector<Control*> radios = window.RadiosOf(control.number());
    if (control.selected < 1 || control.selected > static_cast<int>(radios.size())) return true;
    return control.use->Accept(RadioValue(*radios[control.selected - 1]), control.picture);
  }
  return control.Update();
}

}  // namespace internal

// ---- Running the program ------------------------------------------------------

int RunProgram(Backend& backend, const std::function<int()>& main_routine) {
  ProgramState& state = State();
  int result = 0;
  {
    auto lock = RunLock();
    state.Reset();
    state.backend = &backend;
    auto thread = std::make_unique<ProgramThread>(state.next_thread++);
    ProgramThread& main_thread = *thread;
    state.threads.emplace(main_thread.number(), std::move(thread));
    // The thread holds references to this call's result and main_routine, so RunProgram must not
    // return before that thread has been joined.
    main_thread.os_thread = std::thread([&main_thread, &result, &main_routine] {
      internal::RunProgramThread(main_thread, [&] { result = main_routine(); }, CloseNow);
    });
  }
  // The lock's scope has ended here, so program threads can take the lock while the backend runs.
  backend.Drive();
  // The thread handles are moved out under the lock and joined after its release. Joining with the
  // lock held would hang if a thread still needed it to finish.
  std::vector<std::thread> finished;
  {
    auto lock = RunLock();
    // The wait gives up the lock while it sleeps, and the backend's return from Drive alone does
    // not end the run: program threads may still be going.
    state.idle_changed.wait(lock, [&] { return !state.ProgramRunning(); });
    for (auto& [number, thread] : state.threads)
      if (thread->os_thread.joinable()) finished.push_back(std::move(thread->os_thread));
  }
  for (std::thread& thread : finished) thread.join();
  auto lock = RunLock();
  state.Reset();
  state.backend = nullptr;
  return result;
}

// ---- Windows -------------------------------------------------------------------

Window& OpenWindow(const WindowDef& def) {
  ProgramState& state = State();
  ProgramThread& thread = CurrentThread();
  auto owned = std::make_unique<Window>(state.next_window++, thread, def);
  Window& window = *owned;
  // Asked before the new window joins the thread's list, so that the window below is blocked and
  // not the new one.
  if (Window* below = thread.current_window()) below->blocked = true;
  thread.windows.push_back(&window);
  // A target set earlier through SetTarget is dropped, so it does not outlast the opening of a new
  // window.
  thread.target = nullptr;
  // Ownership moves to the state, but the window itself stays where it is on the heap, so the
  // reference taken above remains valid.
  state.windows.push_back(std::move(owned));
  for (const auto& control : window.controls()) {
    internal::DisplayControl(window, *control);
    // A list 80 units high starts with (80 - 10) / 10 = 7 rows; one of 20 or less starts with 10.
    if (control->type() == ControlType::kList) control->items = DefaultListRows(*control);
  }
  window.focus = FirstFocusable(window);
  window.RestartTimer();
  state.PostTo(thread, Event{event::kOpenWindow, 0, -1, 0, window.id()});
  state.Activate(&window);
  TheBackend().ModelChanged();
  return window;
}

// The window may be destroyed on return, so the caller must not use the reference again.
void CloseWindow(Window& window) {
  CloseNow(window);
  internal::DisposeIfDone(window);
}

Window* TargetWindow() { return Target(); }

void SetTarget(Window* window) { CurrentThread().target = window; }

// ---- Event queries -------------------------------------------------------------

int CurrentEvent() { return CurrentThread().current.number; }

// Gives 0 for an event that does not concern a control, even if the event carries a control
// number.
int EventControl() {
  const Event& current = CurrentThread().current;
  return ConcernsControl(current.number) ? current.control : 0;
}

int AcceptedControl() {
  const Event& current = CurrentThread().current;
  return current.number == event::kAccepted ? current.control : 0;
}

int FocusControl() {
  Window* window = Target();
  return window ? window->focus : 0;
}

int Keycode() { return CurrentThread().keycode; }
int KeyChar() { return CurrentThread().key_char; }
// Clearing the keycode clears the character with it; setting another keycode leaves the character
// as it was.
void SetKeycode(int keycode) {
  CurrentThread().keycode = keycode;
  if (keycode == 0) CurrentThread().key_char = 0;
}

// With 0 it takes the control number of the current event as it stands, without EventControl's
// test. It looks in the target window alone, so a number found just on the frame's toolbar gives
// 0.
int Choice(int control) {
  Control* found = FindControl(control == 0 ? CurrentThread().current.control : control);
  return found ? found->selected : 0;
}

// ---- Posting and selecting -----------------------------------------------------

void Post(int event, int control) {
  // The event goes to the thread that owns the target window, which need not be the calling
  // thread.
  Window* window = Target();
  if (!window) return;
  State().PostTo(window->thread(), Event{event, control, -1, 0, window->id()});
}

// The event carries window id 0 and so belongs to no window; an unknown thread number is ignored.
void PostToThread(int thread, int event, int control) {
  if (ProgramThread* found = State().FindThread(thread)) State().PostTo(*found, Event{event, control, -1, 0, 0});
}

void Select(int control, int position) {
  Window* window = Target();
  if (!window) return;
  if (control == 0) {
    // Control 0 asks for all input controls to be accepted: their numbers are queued in window
    // order and the window's thread is woken to work through them. The hidden test reads the
    // control's own flag, not IsVisible.
    window->accept_all = true;
    window->accept_pending.clear();
    for (const auto& candidate : window->controls())
      if (candidate->TakesInput() && !candidate->disabled && !candidate->hidden)
        window->accept_pending.push_back(candidate->number());
    Wake(window->thread());
    return;
  }
  Control* found = window->Find(control);
  if (!found) return;
  // Selecting a single control calls off an accept-all still under way.
  window->accept_all = false;
  window->accept_pending.clear();
  // Selecting a tab brings it to the front by storing its index in the parent sheet; position
  // plays no part. For a list position is a row, for other controls a cursor place, and 0 or less
  // leaves either unchanged.
  if (found->type() == ControlType::kTab) {
    if (Control* sheet = window->Find(found->parent)) {
      sheet->selected = window->TabIndex(*found);
      sheet->Touch();
    }
  } else if (position > 0 && found->type() == ControlType::kList) {
    found->selected = position;
  } else if (position > 0) {
    found->cursor = position;
  }
  // The event is posted when the focus really moves, so selecting the focused control again raises
  // none.
  if (window->focus != control) {
    window->focus = control;
    State().PostTo(window->thread(), Event{event::kSelected, control, -1, 0, window->id()});
  }
  found->Touch();
  window->Touch();
}

// ---- Drawing and state ---------------------------------------------------------

void Display(int first, int last) {
  Window* window = Target();
  if (!window) return;
  for (const Reached& reached : ReachRange(*window, first, last)) {
    // The owner is passed and not the target, because a toolbar option's radios are looked up in
    // the frame.
    internal::DisplayControl(*reached.owner, *reached.control);
    reached.owner->Touch();
  }
  window->Touch();
}

// Covers one control, or all of them for 0, and the target window's own alone. The results of
// UpdateControl are dropped, so a refused value is not reported here.
void Update(int control) {
  Window* window = Target();
  if (!window) return;
  for (Control* found : Range(*window, control, 0)) internal::UpdateControl(*window, *found);
}

void Enable(int first, int last) { ChangeRange(first, last, [](Control& c) { c.disabled = false; }); }
void Disable(int first, int last) { ChangeRange(first, last, [](Control& c) { c.disabled = true; }); }
void Hide(int first, int last) { ChangeRange(first, last, [](Control& c) { c.hidden = true; }); }
void Unhide(int first, int last) { ChangeRange(first, last, [](Control& c) { c.hidden = false; }); }

// The target's id is answered first, whatever the control. Control 0 means the window itself, and
// a missing window or control gives empty text, the same as a false flag.
std::string GetProperty(int control, int property, int index) {
  Window* window = Target();
  if (!window) return {};
  if (property == prop::kTarget) return std::to_string(window->id());
  if (control == 0) return window->GetProperty(property, index);
  auto [owner, found] = Reach(*window, control);
  if (!found) return {};
  if (property == prop::kVisible) return owner->IsVisible(*found) ? "1" : "";
  if (property == prop::kNextField) return std::to_string(owner->NextField(control));
  return found->GetProperty(property, index);
}

// Reads the leading digits of the text, so an empty answer, such as that of a missing control or
// an invisible one, becomes 0.
long GetNumber(int control, int property, int index) {
  return std::strtol(GetProperty(control, property, index).c_str(), nullptr, 10);
}

void SetProperty(int control, int property, std::string_view value, int index) {
  std::string text(value);
  // Comes before the test for a target, so that a thread without one can still set it.
  if (property == prop::kTarget) {
    SetTarget(State().FindWindow(static_cast<int>(std::strtol(text.c_str(), nullptr, 10))));
    return;
  }
  Window* window = Target();
  if (!window) return;
  if (control == 0) {
    window->SetProperty(property, text, index);
    if (property == prop::kTimer) window->RestartTimer();
    // The window's thread may be asleep waiting for events, so it is woken to take note of the new
    // timer or accept-all setting.
    if (property == prop::kTimer || property == prop::kAcceptAll) Wake(window->thread());
    return;
  }
  auto [owner, found] = Reach(*window, control);
  if (!found) return;
  // Visibility is stored as its opposite: 1 becomes an empty hide value and 0 becomes a hide value
  // of 1.
  if (property == prop::kVisible) property = prop::kHide, text = std::strtol(text.c_str(), nullptr, 10) ? "" : "1";
  found->SetProperty(property, text, index);
  owner->Touch();
  window->Touch();
}

void SetNumber(int control, int property, long value, int index) {
  SetProperty(control, property, std::to_string(value), index);
}

// Stores the bare pointer, so the source must live as long as the control may read from it.
void SetListSource(int control, ListSource* source) {
  if (Control* found = FindControl(control)) {
    found->from = source;
    found->Touch();
  }
}

// Ties the variable to the control without showing it; its value appears at the next Display.
void SetUse(int control, Variable* variable) {
  if (Control* found = FindControl(control)) found->use = variable;
}

void PressKey(int keycode) {
  if (Window* window = Target()) input::Key(*window, window->focus, keycode);
}

// The calls nest by a count per thread: two pushes and two pops switch the cursor on at the first
// push and off at the last pop.
void PushBusyCursor() {
  if (CurrentThread().busy++ == 0) TheBackend().SetBusyCursor(true);
}

void PopBusyCursor() {
  ProgramThread& thread = CurrentThread();
  // A pop without a matching push is ignored, so the count cannot fall below 0.
  if (thread.busy > 0 && --thread.busy == 0) TheBackend().SetBusyCursor(false);
}

void Beep() { TheBackend().Beep(); }

// ---- Controls at run time, menus, handlers ---------------------------------------

int CreateControl(ControlType type, int number, int parent) {
  Window* window = Target();
  if (!window) return 0;
  // Number 0 asks for a free one, the highest in use plus 1: with 1, 4 and 7 it is 8, and in an
  // empty window 1.
  if (number == 0) {
    for (const auto& control : window->controls()) number = std::max(number, control->number());
    ++number;
  }
  // A control that already has this number is replaced.
  window->Remove(number);
  ControlDef def;
  def.number = number;
  def.type = type;
  def.parent = parent;
  // The new control starts hidden, so the program can set its properties before showing it with
  // Unhide.
  def.hidden = true;
  window->Add(def);
  return number;
}

void DestroyControl(int first, int last) {
  Window* window = Target();
  if (!window) return;
  // Numbers are gathered first because removing a control while walking the window's list, or
  // keeping pointers to removed ones, would break the loop.
  std::vector<int> numbers;
  for (Control* control : Range(*window, first, last)) numbers.push_back(control->number());
  for (int number : numbers) window->Remove(number);
}

int PopupMenu(std::string_view menu_text, int x, int y) {
  Window* window = Target();
  if (!window) return 0;
  std::vector<MenuEntry> entries = ParseMenuText(std::string(menu_text));
  // A menu with no entry that can be chosen is not opened and gives 0.
  if (std::none_of(entries.begin(), entries.end(), [](const MenuEntry& e) { return e.number > 0; })) return 0;
  return TheBackend().PopupMenu(*window, entries, x, y);
}

// Registering the same event and owner twice keeps both handlers. Without a given window or a
// target the handler is dropped.
void Register(int event, EventHandler handler, const void* owner, Window* window) {
  if (!window) window = Target();
  if (window) window->handlers.push_back(Window::Handler{event, std::move(handler), owner});
}

// Removes every handler with this event and owner at once, so it undoes repeated registrations
// too.
void Unregister(int event, const void* owner, Window* window) {
  if (!window) window = Target();
  if (!window) return;
  std::erase_if(window->handlers, [&](const Window::Handler& h) { return h.event == event && h.owner == owner; });
}

// ---- Dialogs ----------------------------------------------------------------------

int MessageBox(std::string_view text, std::string_view caption, BoxIcon icon, int buttons, int default_button,
               int style) {
  if (buttons == 0) buttons = button::kOk;
  // A default that is not among the buttons shown is replaced by the lowest button bit: for
  // buttons 6, binary 110, that is 2.
  if ((default_button & buttons) == 0) default_button = buttons & -buttons;
  return TheBackend().MessageBox(
      MessageBoxRequest{std::string(text), std::string(caption), icon, buttons, default_button, style});
}

void Halt(int code, std::string_view text) {
  MessageBox(text, "Halt", BoxIcon::kExclamation, button::kOk, button::kOk);
  // The backend has the last word on the exit code.
  code = TheBackend().Halting(code);
  // No procedure closes what it opened: the temporary files (report pages,
  // sort spills) go here.
  platform::DeleteTemporaryFiles();
  // _Exit does not flush open streams, so pending output would be lost without this.
  std::fflush(nullptr);
  // Ends the process without running destructors or exit handlers and without joining threads, so
  // whatever must be cleaned up has to come before it.
  std::_Exit(code);
}

std::optional<std::string> SaveFileDialog(std::string_view title, std::string_view filter,
                                          std::string_view start_name) {
  return TheBackend().SaveFileDialog(
      FileDialogRequest{std::string(title), std::string(filter), std::string(start_name)});
}

bool PrintDialog(PrinterSettings& settings, bool setup_only) {
  if (!TheBackend().PrintDialog(settings, setup_only)) return false;
  if (settings.print_to_file) {
    // The file to print to; without one the choice of printing to a file goes.
    std::optional<std::string> file = SaveFileDialog(kPrintToFileTitle, kPrintToFileFilter, settings.output_file);
    settings.print_to_file = file.has_value();
    settings.output_file = file.value_or("");
  }
  // Declining the file name still counts as accepting the print dialog: the result is true, with
  // print_to_file off and output_file empty.
  return true;
}

PrinterSettings& Printer() { return State().printer; }

void StandardAction(StdAction action) {
  Window* window = Target();
  if (!window) return;
  switch (action) {
    case StdAction::kNone:
      return;
    case StdAction::kClose:
      // Closing is posted as an event and not done here, so the window's thread handles it in turn
      // with its other events.
      Post(event::kCloseWindow);
      return;
    case StdAction::kPrintSetup:
      PrintDialog(Printer(), true);
      return;
    default:
      TheBackend().StandardAction(*window, action);
      return;
  }
}

// ---- Threads and timers -------------------------------------------------------------

int StartThread(std::function<void()> procedure, std::size_t) {
  ProgramState& state = State();
  // At the limit no thread is started and the result is 0.
  if (state.started_running >= kMaxStartedThreads) return 0;
  for (auto it = state.threads.begin(); it != state.threads.end();) {
    // Ended threads are joined and dropped here, so handles do not pile up over a long run. Number
    // 1 is left for RunProgram, which joins the threads that remain.
    if (it->second->ended && it->first != 1) {
      if (it->second->os_thread.joinable()) it->second->os_thread.join();
      it = state.threads.erase(it);
    } else {
      ++it;
    }
  }
  auto owned = std::make_unique<ProgramThread>(state.next_thread++);
  ProgramThread& thread = *owned;
  state.threads.emplace(thread.number(), std::move(owned));
  // Counted before the thread starts, so a WaitForStartedThreads right after this call cannot miss
  // it.
  ++state.started_running;
  // The procedure is moved into the thread's own function object, since the parameter is gone once
  // StartThread returns.
  thread.os_thread = std::thread([&thread, procedure = std::move(procedure)] {
    internal::RunProgramThread(thread, procedure, CloseNow);
  });
  return thread.number();
}

// The count is shared by the whole program, so this also waits for threads that other threads have
// started.
void WaitForStartedThreads() {
  ProgramState& state = State();
  WaitUntil(CurrentLock(), CurrentThread(), [&] { return state.started_running == 0; });
}

int ThreadNumber() { return CurrentThread().number(); }

int ActiveThread() {
  Window* active = State().ActiveWindow();
  return active ? active->thread().number() : 0;
}

int GetTimer() {
  Window* window = Target();
  return window ? window->timer : 0;
}

// Goes through SetProperty with control 0, which stores the interval, restarts the timer and wakes
// the window's thread.
void SetTimer(int interval) { SetNumber(0, prop::kTimer, interval); }

void AddThreadHooks(std::function<void()> on_start, std::function<void()> on_end) {
  State().thread_hooks.emplace_back(std::move(on_start), std::move(on_end));
}

}  // namespace norvane::ui
