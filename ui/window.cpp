/*
 * Keeps an open window's controls in window order and answers lookups, visibility and text-valued
 * properties from that list. Links between controls are numbers, not pointers: a tab names its
 * sheet and a radio its option through parent, and each query searches the list afresh. Positions
 * among tabs and radios are therefore computed, never stored, and shift when an earlier sibling is
 * removed. Add, Remove and an accepted SetProperty raise the revision through Touch; code that
 * assigns the public fields directly must call Touch itself if the revision is to change.
 */
#include "ui/window.h"

#include <algorithm>
#include <cstdlib>

namespace norvane::ui {
namespace {

// Text that does not start with a number gives 0, and anything after the digits is ignored: "12ab"
// gives 12.
long ToNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
// False is the empty string rather than "0"; ToNumber reads both as 0, so a flag read here can be
// written back.
std::string FromFlag(bool flag) { return flag ? "1" : ""; }

}  // namespace

Window::Window(int id, ProgramThread& thread, const WindowDef& def)
    : caption(def.caption),
      font(def.font),
      x(def.x),
      y(def.y),
      width(def.width),
      height(def.height),
      client_width(def.width),
      client_height(def.height),
      resize(def.resize),
      maximized(def.maximize),
      icon(def.icon),
      wallpaper(def.wallpaper),
      tiled(def.tiled),
      timer(def.timer),
      id_(id),
      thread_(thread),
      def_(def) {
  // All controls must be in the list before the sheets are looked at, because a sheet's tabs may
  // be declared after it.
  for (const ControlDef& control : def.controls) Add(control);
  // Tabs start on their first tab, options on nothing chosen.
  for (const auto& control : controls_) {
    if (control->type() == ControlType::kSheet && control->selected == 0 && !TabsOf(control->number()).empty())
      control->selected = 1;
  }
}

// If two controls share a number, the earlier one in window order is found.
Control* Window::Find(int number) const {
  for (const auto& control : controls_)
    if (control->number() == number) return control.get();
  return nullptr;
}

Control& Window::Add(const ControlDef& def) {
  // Each control is allocated separately, so references handed out earlier stay valid when the
  // vector grows.
  controls_.push_back(std::make_unique<Control>(def));
  Touch();
  return *controls_.back();
}

void Window::Remove(int number) {
  // Pointers to the removed control dangle from here on. Its children stay in the list, and
  // IsVisible then treats them as having no container.
  std::erase_if(controls_, [number](const auto& control) { return control->number() == number; });
  if (focus == number) focus = 0;
  Touch();
}

int Window::NextField(int number) const {
  // Starting from 0 answers the first control that is not a menu entry. Menu entries are skipped
  // before the comparison, so passing the number of one answers 0, as does an unknown number.
  bool found = number == 0;
  for (const auto& control : controls_) {
    if (control->IsMenuEntry()) continue;
    if (found) return control->number();
    if (control->number() == number) found = true;
  }
  return 0;
}

bool Window::IsVisible(const Control& control) const {
  const Control* current = &control;
  // Climbs from the control through its containers. The limit of 64 levels ends the walk if parent
  // numbers form a circle.
  for (int depth = 0; current && depth < 64; ++depth) {
    if (current->hidden) return false;
    if (current->type() == ControlType::kTab) {
      const Control* sheet = Find(current->parent);
      // Both sides are 1-based positions: with tabs 10, 11 and 12 and selected at 2, only tab 11
      // and its contents pass.
      if (sheet && sheet->selected != TabIndex(*current)) return false;
    }
    current = current->parent == 0 ? nullptr : Find(current->parent);
  }
  return true;
}

std::vector<int> Window::TabsOf(int sheet) const {
  std::vector<int> tabs;
  for (const auto& control : controls_)
    if (control->type() == ControlType::kTab && control->parent == sheet) tabs.push_back(control->number());
  return tabs;
}

std::vector<Control*> Window::RadiosOf(int option) const {
  std::vector<Control*> radios;
  for (const auto& control : controls_)
    if (control->type() == ControlType::kRadio && control->parent == option) radios.push_back(control.get());
  return radios;
}

int Window::RadioIndex(const Control& radio) const {
  // Radios are matched by address, so the argument must be the window's own control; a copy
  // answers 0.
  std::vector<Control*> radios = RadiosOf(radio.parent);
  auto found = std::find(radios.begin(), radios.end(), &radio);
  return found == radios.end() ? 0 : static_cast<int>(found - radios.begin()) + 1;
}

int Window::TabIndex(const Control& tab) const {
  std::vector<int> tabs = TabsOf(tab.parent);
  auto found = std::find(tabs.begin(), tabs.end(), tab.number());
  return found == tabs.end() ? 0 : static_cast<int>(found - tabs.begin()) + 1;
}

std::string Window::GetProperty(int property, int) const {
  switch (property) {
    case prop::kText: return caption;
    // The window itself is addressed as control 0.
    case prop::kFEQ: return "0";
    case prop::kXpos: return std::to_string(x);
    case prop::kYpos: return std::to_string(y);
    case prop::kWidth: return std::to_string(width);
    case prop::kHeight: return std::to_string(height);
    case prop::kClientWidth: return std::to_string(client_width);
    case prop::kClientHeight: return std::to_string(client_height);
    case prop::kMinWidth: return std::to_string(min_width);
    case prop::kMinHeight: return std::to_string(min_height);
    case prop::kMaxWidth: return std::to_string(max_width);
    case prop::kMaxHeight: return std::to_string(max_height);
    case prop::kResize: return FromFlag(resize);
    case prop::kMaximize: return FromFlag(maximized);
    case prop::kIconize: return FromFlag(iconized);
    case prop::kIcon: return icon;
    case prop::kWallPaper: return wallpaper;
    case prop::kTiled: return FromFlag(tiled);
    case prop::kAcceptAll: return FromFlag(accept_all);
    case prop::kTimer: return std::to_string(timer);
    case prop::kDeferMove: return std::to_string(defer_move);
    case prop::kFont: return font.name;
    case prop::kVisible: return FromFlag(!iconized);
    case prop::kNextField: return std::to_string(NextField(0));
    default: return {};
  }
}

void Window::SetProperty(int property, const std::string& v, int) {
  // Parsed for every property, though text properties use only v.
  int number = static_cast<int>(ToNumber(v));
  switch (property) {
    case prop::kText: caption = v; break;
    case prop::kXpos: x = number; break;
    case prop::kYpos: y = number; break;
    // The client size follows the window size, so setting either dimension overwrites its client
    // counterpart.
    case prop::kWidth: width = client_width = number; break;
    case prop::kHeight: height = client_height = number; break;
    case prop::kMinWidth: min_width = number; break;
    case prop::kMinHeight: min_height = number; break;
    case prop::kMaxWidth: max_width = number; break;
    case prop::kMaxHeight: max_height = number; break;
    case prop::kResize: resize = number != 0; break;
    // Maximized and iconized exclude each other: switching one on clears the other, while
    // switching one off leaves the other alone.
    case prop::kMaximize: maximized = number != 0; if (maximized) iconized = false; break;
    case prop::kIconize: iconized = number != 0; if (iconized) maximized = false; break;
    case prop::kIcon: icon = v; break;
    case prop::kWallPaper: wallpaper = v; break;
    case prop::kTiled: tiled = number != 0; break;
    case prop::kTimer: timer = std::max(0, number); break;
    case prop::kDeferMove: defer_move = number; break;
    case prop::kFont: font.name = v; break;
    // Properties without a case, such as kAcceptAll and kVisible, are ignored here, and the early
    // return leaves the revision unchanged.
    default: return;
  }
  Touch();
}

}  // namespace norvane::ui
