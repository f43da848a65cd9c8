#pragma once
// A control of an open window: its definition's settings turned into live
// properties. Properties are read and written by number; the window system
// backends draw controls from these fields.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/list_format.h"
#include "ui/list_source.h"
#include "ui/properties.h"
#include "ui/variable.h"
#include "ui/window_def.h"

namespace norvane::ui {

class Control {
 public:
  explicit Control(const ControlDef& def);

  int number() const { return number_; }
  ControlType type() const { return type_; }
  bool IsMenuEntry() const { return type_ == ControlType::kMenu || type_ == ControlType::kItem; }
  // Controls that take input and are validated in accept-all mode.
  bool TakesInput() const;
  bool IsListLike() const;

  std::string GetProperty(int property, int index = 0) const;
  void SetProperty(int property, const std::string& value, int index = 0);
  long GetNumber(int property, int index = 0) const;
  void SetNumber(int property, long value, int index = 0) { SetProperty(property, std::to_string(value), index); }

  // Redraws the control from its variable; takes the variable from the screen
  // (answers false when the screen text does not fit the picture).
  void Display();
  bool Update();

  // Settings read directly by the backends and the runtime.
  int parent = 0;
  std::string text, tip, msg, icon, picture, value;
  int x = 0, y = 0, width = 0, height = 0;
  bool disabled = false, hidden = false, skip = false, is_default = false;
  bool vscroll = false, hscroll = false, imm = false, read_only = false;
  bool in_toolbar = false, transparent = false;
  int drop = 0;
  int key = 0;  // a button's key code: pressing it anywhere in the window presses the button
  StdAction action = StdAction::kNone;
  Variable* use = nullptr;
  ListSource* from = nullptr;
  std::string screen_text;  // what an entry shows
  int cursor = 0;           // an entry's character position to select (1-based), 0 none
  int selected = 0;         // list row, sheet tab, option value index (1-based; 0 none)
  int items = 0;            // rows a list shows (kept by the backend from the list's height)
  int vscroll_pos = 0;
  int progress = 0, range_low = 0, range_high = 100;
  std::array<int, 6> mouse{};  // rows then columns at press, move, release

  const std::string& format_text() const { return format_text_; }
  const ListFormat& format() const { return format_; }
  void SetFormat(const std::string& format);
  bool HasAlert(int keycode) const;
  void AddAlert(int keycode);
  void RemoveAlert(int keycode);

  // Bumped by every change, so a backend redraws only what changed.
  std::uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

 private:
  friend struct ControlProperties;
  // The list column `index` (1-based) of the format, null when it has none.
  ListColumn* Column(int index);
  const ListColumn* Column(int index) const;

  int number_;
  ControlType type_;
  std::string format_text_;
  ListFormat format_;
  std::array<int, 256> alert_slots_{};  // Alrt[1..255]: key codes, 0 free
  std::map<std::pair<int, int>, std::string> other_;  // properties without a field of their own
  std::uint64_t revision_ = 1;
};

}  // namespace norvane::ui
