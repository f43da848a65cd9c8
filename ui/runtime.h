#pragma once
// The window runtime's operations, as the application class library uses
// them. Unless a window is given, an operation acts on the current thread's
// target window: the window opened last on the thread (or the one set with
// SetTarget). A control number the target window lacks names the frame's
// toolbar control of that number, if it has one: the frame's toolbar serves
// every window. Every operation must be called from a program thread, which
// holds the run lock while it runs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/properties.h"
#include "ui/window.h"
#include "ui/window_def.h"

namespace norvane::ui {

class Backend;

// Runs the program: `main_routine` on program thread 1 while the backend
// drives the process's main OS thread; returns when the main routine and
// every thread it started have ended, with the main routine's result.
int RunProgram(Backend& backend, const std::function<int()>& main_routine);

// ---- Windows and the event loop ---------------------------------------------

// Opens a window on the current thread; it becomes the thread's target and
// the active window, its controls are displayed from their variables, and
// EVENT:OpenWindow is posted to it.
Window& OpenWindow(const WindowDef& def);
// Closes a window at once (its event loop, if any, ends at its next turn).
void CloseWindow(Window& window);
Window* TargetWindow();
void SetTarget(Window* window);  // nullptr: back to the thread's current window

struct Event;

// The event loop of one window:
//   EventLoop loop(window);
//   while (loop.Next()) { ...handle CurrentEvent()...; if (loop.EndTurn(code)) break; }
// EndTurn(0) performs the default action of the event (a close request
// closes the window, a standard menu action is carried out), 1 suppresses it,
// -1 leaves the loop (closing the window), kLeave leaves it with the window
// open (a loop nested in another on the same window). EndTurn answers true
// when the loop is over. Next waits for the next event, giving up the run
// lock meanwhile, and answers false once the window is closed or the loop left.
// A loop run inside another loop's turn (a preview shown while a close is
// handled) gives that turn its event back when it ends.
class EventLoop {
 public:
  static constexpr int kLeave = -2;

  explicit EventLoop(Window& window);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  bool Next();
  bool EndTurn(int code);
  Window& window() const { return window_; }

 private:
  Window& window_;
  bool in_turn_ = false;
  bool left_ = false;
  std::unique_ptr<Event> outer_;  // the event of the turn this loop runs in
};

// ---- Event queries ----------------------------------------------------------

int CurrentEvent();     // the current event's number, 0 outside a turn
int EventControl();     // the control of the current field event or EVENT:Selected, 0 for a window event
int AcceptedControl();  // the control during EVENT:Accepted, else 0
int FocusControl();     // the control with the focus
int Keycode();          // the key code of the last key or mouse event
int KeyChar();          // the character of the last key (0 for none)
void SetKeycode(int keycode);
// The selected row of a list, tab of a sheet, or radio of an option;
// control 0: the current event's control.
int Choice(int control = 0);

// ---- Posting and selecting --------------------------------------------------

// Posts an event for a control (0: the window) of the target window,
// delivered after the current event.
void Post(int event, int control = 0);
// Posts to whichever window is current on program thread `thread`.
void PostToThread(int thread, int event, int control = 0);
// Selects a control (giving it the focus), a list row or an entry's character
// position; Select(0) puts the window in accept-all mode: every input control
// is validated in turn (EVENT:Accepted each) and EVENT:Completed is posted.
void Select(int control = 0, int position = 0);

// ---- Drawing and state ------------------------------------------------------

// Redraws controls from their variables: one, a range (by number), or all (0).
void Display(int first = 0, int last = 0);
// Takes a control's variable (0: every control's) from its screen contents.
void Update(int control = 0);
void Enable(int first, int last = 0);
void Disable(int first, int last = 0);
void Hide(int first, int last = 0);
void Unhide(int first, int last = 0);

std::string GetProperty(int control, int property, int index = 0);
long GetNumber(int control, int property, int index = 0);
void SetProperty(int control, int property, std::string_view value, int index = 0);
void SetNumber(int control, int property, long value, int index = 0);
void SetListSource(int control, ListSource* source);  // the list's From
void SetUse(int control, Variable* variable);

// Presses a key as the user would, in the control with the focus (the
// toolbar's help button presses F1 this way).
void PressKey(int keycode);

void PushBusyCursor();
void PopBusyCursor();
void Beep();

// ---- Controls at run time, context menus, handlers ---------------------------

// Creates a control in the target window; number 0 takes the next free
// number. Answers the control's number.
int CreateControl(ControlType type, int number = 0, int parent = 0);
void DestroyControl(int first, int last = 0);
// Shows a context menu built from a menu text at (x, y) in dialog units of
// the target window (0, 0: at the mouse) and answers the chosen item's number, 0 for none.
int PopupMenu(std::string_view menu_text, int x = 0, int y = 0);
// Attaches a handler for `event` (0: every event) reaching `window` (nullptr:
// the target window); `owner` identifies it for Unregister.
void Register(int event, EventHandler handler, const void* owner, Window* window = nullptr);
void Unregister(int event, const void* owner, Window* window = nullptr);

// ---- Dialogs ----------------------------------------------------------------

int MessageBox(std::string_view text, std::string_view caption = {}, BoxIcon icon = BoxIcon::kNone,
               int buttons = button::kOk, int default_button = button::kOk, int style = 0);
// Shows the text in a box captioned "Halt" and ends the process with
// `code`, its temporary files deleted.
[[noreturn]] void Halt(int code, std::string_view text);
std::optional<std::string> SaveFileDialog(std::string_view title, std::string_view filter,
                                          std::string_view start_name);
// The print dialog (or with `setup_only` the printer set-up dialog), starting
// from and updating `settings`; answers false when cancelled.
bool PrintDialog(PrinterSettings& settings, bool setup_only);
// The program's printer settings, shared by all threads.
PrinterSettings& Printer();
// Carries out a standard action in the target window (tile, cascade, ...).
void StandardAction(StdAction action);

// ---- Threads and timers ------------------------------------------------------

inline constexpr int kMaxStartedThreads = 63;
// Starts `procedure` on a new program thread. The stack size is the one the
// procedure was designed for; our threads take the system's default, which
// is larger. Answers the new thread's number, 0 when 63 started threads are
// already running.
int StartThread(std::function<void()> procedure, std::size_t stack_size);
// Waits (without the run lock) until every started thread has ended, so
// that the shared objects they use can be released after them.
void WaitForStartedThreads();
int ThreadNumber();  // the current program thread (1 = the main routine's)
int ActiveThread();  // the thread of the active window, 0 when none
// A window's timer interval in hundredths of a second (0 stops it).
int GetTimer();
void SetTimer(int interval);

// Hooks run on every new program thread before its procedure and after it
// ends, so that other layers can set up and release their per-thread state
// (their thread_local data is already each thread's own).
void AddThreadHooks(std::function<void()> on_start, std::function<void()> on_end);

}  // namespace norvane::ui
