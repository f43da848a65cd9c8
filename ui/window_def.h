#pragma once
// Window definitions: a procedure's window and its controls, menus and
// toolbar as data. A procedure builds its definition once and opens windows
// from it; the runtime copies what it needs.

#include <string>
#include <vector>

#include "ui/properties.h"
#include "ui/variable.h"

namespace norvane::ui {

struct FontSpec {
  std::string name = "MS Sans Serif";
  int size = 8;  // points
  bool operator==(const FontSpec&) const = default;
};

// One control, menu or menu item. Positions and sizes are in dialog units;
// a width or height of 0 lets the control take its natural size.
struct ControlDef {
  int number = 0;  // the field equate; menus and their items are negative
  ControlType type = ControlType::kNone;
  std::string text;  // caption, prompt, tab or item text; a button's or entry's initial text
  int x = 0, y = 0, width = 0, height = 0;
  int parent = 0;  // containing control (sheet of a tab, tab or group of a control, menu of an item)
  std::string icon;
  std::string tip;
  std::string msg;      // status-bar message
  std::string picture;  // entry picture ("@S30")
  std::string format;   // list format string
  std::string value;    // the value an option's radio stands for; a check's true value
  Variable* use = nullptr;
  StdAction action = StdAction::kNone;
  int drop = 0;
  bool is_default = false, disabled = false, hidden = false, skip = false;
  bool vscroll = false, hscroll = false, imm = false, read_only = false;
  bool in_toolbar = false, transparent = false;
  std::vector<int> alert_keys;
};

enum class WindowKind {
  kMdiChild,  // a document window inside the frame (a window of its own when no frame is open)
  kWindow,    // a window of its own, outside the frame
  kFrame,     // the application frame: a multiple-document window
};

struct WindowDef {
  std::string module;  // "norvane$peopl001"
  std::string name;    // "P15$APPFRAME"
  std::string caption;
  WindowKind kind = WindowKind::kMdiChild;
  FontSpec font;
  int x = -1, y = -1;  // dialog units; -1 lets the window system place the window
  int width = 200, height = 100;
  bool resize = false;
  bool maximize = false;   // opens maximised
  bool system_menu = true;
  int timer = 0;           // interval in hundredths of a second, 0 none
  std::string icon;
  std::string wallpaper;
  bool tiled = false;
  // The client area gets scroll bars when its controls reach beyond it.
  bool scroll = false;
  // With scroll: the top of the client area this high (dialog units) stays
  // in place, and the controls above it with it; only the rest scrolls.
  int fixed_top = 0;
  // Menus, menu items, toolbar controls and window controls in declaration
  // order (the window order of the controls).
  std::vector<ControlDef> controls;

  // Appends a control and answers it for further settings.
  ControlDef& Add(ControlType type, int number, std::string text = {});
};

}  // namespace norvane::ui
