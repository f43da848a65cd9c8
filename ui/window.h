#pragma once
// An open window: its controls, its state and the properties of the window
// itself (control 0). A window belongs to the program thread that opened it
// and is changed only while the run lock is held.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/window_def.h"

namespace norvane::ui {

class ProgramThread;
class Window;

// A handler attached to a window for one event (0: every event). It answers
// a level: 0 lets the event go on to the program, anything else consumes it.
using EventHandler = std::function<int(Window& window, int event, int control)>;

class Window {
 public:
  Window(int id, ProgramThread& thread, const WindowDef& def);

  int id() const { return id_; }
  ProgramThread& thread() const { return thread_; }
  const WindowDef& def() const { return def_; }
  WindowKind kind() const { return def_.kind; }

  // Controls in window order (menus, items and toolbar controls included).
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* Find(int number) const;
  Control& Add(const ControlDef& def);
  void Remove(int number);
  // The number of the control after `number` in window order (0: none).
  int NextField(int number) const;
  // A control is visible when neither it nor any container is hidden and
  // every tab that contains it is the selected tab of its sheet.
  bool IsVisible(const Control& control) const;
  // The tab number (1-based) of a tab control within its sheet.
  int TabIndex(const Control& tab) const;
  // The numbers of the tabs of a sheet, in order.
  std::vector<int> TabsOf(int sheet) const;
  // The radios of an option, in order, and a radio's number (1-based) among them.
  std::vector<Control*> RadiosOf(int option) const;
  int RadioIndex(const Control& radio) const;

  std::string GetProperty(int property, int index = 0) const;
  void SetProperty(int property, const std::string& value, int index = 0);

  std::string caption;
  FontSpec font;
  int x = 0, y = 0, width = 0, height = 0;   // dialog units
  int client_width = 0, client_height = 0;   // dialog units
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
  bool resize = false, maximized = false, iconized = false;
  std::string icon, wallpaper;
  bool tiled = false;
  int timer = 0;  // hundredths of a second
  std::chrono::steady_clock::time_point timer_due{};
  // The next EVENT:Timer is due one interval from now.
  void RestartTimer() { timer_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * timer); }
  int defer_move = 0;
  int focus = 0;  // control with the focus
  std::string status_text;

  // Accept-all mode: the controls still to validate, in order.
  bool accept_all = false;
  std::vector<int> accept_pending;

  bool closed = false;
  int loops = 0;  // event loops running on the window
  bool blocked = false;  // a window opened later on the same thread is running modally

  struct Handler {
    int event;
    EventHandler fn;
    const void* owner;
  };
  std::vector<Handler> handlers;

  std::uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

 private:
  int id_;
  ProgramThread& thread_;
  WindowDef def_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::uint64_t revision_ = 1;
};

}  // namespace norvane::ui
