/*
 * Routes the shared toolbar's buttons to whichever form or browse is current. The dispatcher keeps
 * the registered targets sorted by control number and remembers one as current; take_accepted
 * passes the pressed button to it. A form answers navigation by storing the button in the request
 * and completing itself, while a browse posts scroll events to its list. Record buttons are passed
 * on as presses of the window's own buttons, and a result of 0 means the button was dealt with.
 */
#include "framework/toolbar.h"

#include <algorithm>
#include <utility>

#include "framework/browse_manager.h"
#include "framework/hand_over.h"
#include "framework/window_controller.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

using TipTable = std::vector<std::pair<int, const char*>>;

const TipTable kInsertTips = {
    {toolbar::kInsert, "Save record and add another"},
    {toolbar::kDown, "Save record and add another"},
};

const TipTable kChangeTips = {
    {toolbar::kBottom, "Save changes and go to last record"},
    {toolbar::kTop, "Save changes and go to first record"},
    {toolbar::kPageDown, "Save changes and page down to record"},
    {toolbar::kPageUp, "Save changes and page up to record"},
    {toolbar::kDown, "Save changes and go to next record"},
    {toolbar::kUp, "Save changes and go to previous record"},
    {toolbar::kInsert, "Save this record and add a new one"},
};

const TipTable kBrowseTips = {
    {toolbar::kDown, "Go to the Next Record"},  {toolbar::kBottom, "Go to the Last Page"},
    {toolbar::kTop, "Go to the First Page"},    {toolbar::kPageDown, "Go to the Next Page"},
    {toolbar::kPageUp, "Go to the Prior Page"}, {toolbar::kUp, "Go to the Prior Record"},
    {toolbar::kInsert, "Insert a new Record"},
};

// The event a browse's list receives for a navigation button.
int BrowseEvent(int control) { return control == toolbar::kLocate ? ui::event::kLocate : ScrollEventOf(control); }

void SetTips(const TipTable& tips) {
  for (const auto& [control, tip] : tips) ui::SetProperty(control, ui::prop::kTip, tip);
}

void EnableIf(int control, bool enabled) {
  if (enabled)
    ui::Enable(control);
  else
    ui::Disable(control);
}

// A window's own button exists and is not disabled.
bool Usable(int button) { return button != 0 && ui::GetNumber(button, ui::prop::kDisable) == 0; }

// kLocate lies just above kUp and is left out, so a form hands it back to the caller unhandled.
bool IsFormNavigation(int control) {
  return control == toolbar::kInsert || (control >= toolbar::kBottom && control <= toolbar::kUp);
}

}  // namespace

int ScrollEventOf(int navigation) {
  switch (navigation) {
    case toolbar::kBottom: return ui::event::kScrollBottom;
    case toolbar::kTop: return ui::event::kScrollTop;
    case toolbar::kPageDown: return ui::event::kPageDown;
    case toolbar::kPageUp: return ui::event::kPageUp;
    case toolbar::kDown: return ui::event::kScrollDown;
    case toolbar::kUp: return ui::event::kScrollUp;
    default: return 0;
  }
}

// A record button counts as handled even when the window has no such button: nothing is posted,
// but the answer is still 0. Help presses F1 without looking at HELPBUTTON.
int ToolbarTarget::take_common(int control) const {
  int button = 0;
  switch (control) {
    case toolbar::kInsert: button = INSERTBUTTON; break;
    case toolbar::kChange: button = CHANGEBUTTON; break;
    case toolbar::kDelete: button = DELETEBUTTON; break;
    case toolbar::kHelp:
      ui::PressKey(ui::key::kF1);
      return 0;
    default: return control;
  }
  if (button != 0) ui::Post(ui::event::kAccepted, button);
  return 0;
}

void FormToolbarTarget::display_buttons() {
  if (REQUEST == 1 || REQUEST == 2) {
    ui::Disable(toolbar::kChange, toolbar::kSelect);
    ui::Enable(toolbar::kInsert);
    if (REQUEST == 1) {
      // The whole navigation range goes off first and kDown comes back on after it; in the other
      // order kDown would end up disabled.
      ui::Disable(toolbar::kBottom, toolbar::kLocate);
      ui::Enable(toolbar::kDown);
    } else {
      ui::Enable(toolbar::kBottom, toolbar::kUp);
    }
    EnableIf(toolbar::kHelp, Usable(HELPBUTTON));
    EnableIf(toolbar::kHistory, HISTORY != 0);
  } else {
    ui::Disable(toolbar::kFirst, toolbar::kHistory);
  }
  ui::Display(toolbar::kFirst, toolbar::kLast);
}

void FormToolbarTarget::set_tips() {
  if (REQUEST == 1) SetTips(kInsertTips);
  if (REQUEST == 2) SetTips(kChangeTips);
  display_buttons();
}

// A form accepts whenever it is asked, but only refreshes the buttons; the tips change through
// set_tips.
bool FormToolbarTarget::try_activate() {
  display_buttons();
  return true;
}

// The request carries the button out to the caller, so kDown on a change form leaves 3009 there
// while the form completes. Requests 1 and 2 go through Select(0), so that the fields are accepted
// before completion; other requests complete at once.
int FormToolbarTarget::take_toolbar(std::int32_t& request, WindowController&) {
  int control = ui::AcceptedControl();
  if (!IsFormNavigation(control)) return take_common(control);
  request = control;
  if (REQUEST == 1 || REQUEST == 2)
    ui::Select(0);  // accept all, then EVENT:Completed
  else
    ui::Post(ui::event::kCompleted);
  return 0;
}

void BrowseToolbarTarget::display_buttons() {
  ui::Disable(toolbar::kHistory);
  // Switches on the full range including kLocate, which the check of LOCATEBUTTON below may switch
  // off again, so it must come first.
  ui::Enable(toolbar::kBottom, toolbar::kLocate);
  EnableIf(toolbar::kSelect, Usable(SELECTBUTTON));
  EnableIf(toolbar::kDelete, Usable(DELETEBUTTON));
  EnableIf(toolbar::kChange, Usable(CHANGEBUTTON));
  EnableIf(toolbar::kInsert, Usable(INSERTBUTTON));
  EnableIf(toolbar::kHelp, Usable(HELPBUTTON));
  EnableIf(toolbar::kLocate, Usable(LOCATEBUTTON));
  ui::Display(toolbar::kFirst, toolbar::kLast);
}

void BrowseToolbarTarget::set_tips() {
  SetTips(kBrowseTips);
  display_buttons();
}

// A browse without a manager or with a hidden list refuses, which lets set_target(0) pass over it.
bool BrowseToolbarTarget::try_activate() {
  if (!BROWSE || ui::GetNumber(BROWSE->list_control(), ui::prop::kVisible) == 0) return false;
  set_tips();
  return true;
}

// Leaves the request untouched. BROWSE must be set before a navigation button arrives, since its
// list receives the event. Controls without a scroll or locate event give 0 and fall through to
// take_common.
int BrowseToolbarTarget::take_toolbar(std::int32_t&, WindowController& window) {
  int control = ui::AcceptedControl();
  if (control == toolbar::kSelect) {
    window.update();
    window.RESPONSE = response::kCompleted;
    ui::Post(ui::event::kCloseWindow);
    return 0;
  }
  if (int event = BrowseEvent(control)) {
    ui::Post(event, BROWSE->list_control());
    return 0;
  }
  return take_common(control);
}

void ToolbarDispatcher::init() {
  LIST.clear();
  current_ = -1;
}

void ToolbarDispatcher::kill() { init(); }

// Stores only the target's address, so the target must outlive its entry. Inserting at or before
// the current entry shifts it, and current_ moves along: with IDs 5 and 9 and 9 current, adding 7
// raises current_ from 1 to 2.
void ToolbarDispatcher::add_target(ToolbarTarget& target, int control) {
  target.CONTROL = control;
  auto at = std::upper_bound(LIST.begin(), LIST.end(), control,
                             [](int id, const Entry& entry) { return id < entry.ID; });
  int index = static_cast<int>(at - LIST.begin());
  LIST.insert(at, Entry{control, &target});
  if (current_ >= index) ++current_;
}

// An unknown control leaves the current target as it was, and so does 0 when no target accepts.
// With 0 every target is tried to the end; as accepting also redraws the buttons, the last one to
// accept both becomes current and determines what the toolbar shows.
void ToolbarDispatcher::set_target(int control) {
  if (control != 0) {
    for (size_t i = 0; i < LIST.size(); ++i) {
      if (LIST[i].ID != control) continue;
      current_ = static_cast<int>(i);
      LIST[i].ITEM->set_tips();
      return;
    }
    return;
  }
  for (size_t i = 0; i < LIST.size(); ++i)
    if (LIST[i].ITEM->try_activate()) current_ = static_cast<int>(i);
}

ToolbarTarget* ToolbarDispatcher::current() const { return current_ >= 0 ? LIST[current_].ITEM : nullptr; }

void ToolbarDispatcher::display_buttons() {
  if (ToolbarTarget* target = current()) target->display_buttons();
}

// Without a current target the control goes back unhandled.
int ToolbarDispatcher::take_accepted(std::int32_t& request, WindowController& window) {
  ToolbarTarget* target = current();
  return target ? target->take_toolbar(request, window) : ui::AcceptedControl();
}

}  // namespace norvane::framework
