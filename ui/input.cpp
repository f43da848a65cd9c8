/*
 * Turns what the user does into changes of window and control state and events for the program.
 * Most functions first check that the control can be used, then update its fields, then post an
 * event to the thread that owns the window. State is changed before the post, so a handler finds
 * the new values. Callers must hold the run lock, since windows are changed here directly from
 * another thread.
 */
#include "ui/input.h"

#include <algorithm>

#include "ui/events.h"
#include "ui/program_state.h"

namespace norvane::ui::input {
namespace {

// The event carries the window's id, not a pointer to it. Control 0 marks an event of the window
// itself, and keycode -1 means no key was involved.
void PostEvent(Window& window, int number, int control, int keycode = -1, int key_char = 0) {
  ProgramState::Get().PostTo(window.thread(), Event{number, control, keycode, key_char, window.id()});
}

// Accepts a null control, so the result of Find can be passed straight in.
bool Usable(const Window& window, const Control* control) {
  return control && !control->disabled && window.IsVisible(*control) && !window.blocked;
}

// Answers 0 for a key that doesn't scroll, which Key uses as its test. The whole keycode must
// match, so a key with Shift added is not a list key here.
int ListScrollEvent(int keycode) {
  switch (keycode) {
    case key::kUp: return event::kScrollUp;
    case key::kDown: return event::kScrollDown;
    case key::kPgUp: return event::kPageUp;
    case key::kPgDn: return event::kPageDown;
    case key::kCtrl + key::kHome: return event::kScrollTop;
    case key::kCtrl + key::kEnd: return event::kScrollBottom;
    case key::kHome: return event::kScrollTop;
    case key::kEnd: return event::kScrollBottom;
    default: return 0;
  }
}

// A list without Imm scrolls itself: the selection moves within its rows.
void MoveSelection(Window& window, Control& list, int scroll_event) {
  int rows = list.from ? list.from->RowCount() : 0;
  // Without rows there is nothing to select, and clamp below needs an upper bound of at least 1.
  if (rows == 0) return;
  // The page is the number of rows shown, but at least 1, so paging still moves when no row count
  // has been set.
  int page = std::max(1, list.items);
  int row = list.selected;
  switch (scroll_event) {
    case event::kScrollUp: row -= 1; break;
    case event::kScrollDown: row += 1; break;
    case event::kPageUp: row -= page; break;
    case event::kPageDown: row += page; break;
    case event::kScrollTop: row = 1; break;
    case event::kScrollBottom: row = rows; break;
  }
  // With 8 rows, row 3 selected and a page of 10, page down gives 13, clamped to 8. Moving up from
  // row 1 gives 1 again, so no event is posted.
  row = std::clamp(row, 1, rows);
  if (row == list.selected) return;
  list.selected = row;
  list.Touch();
  PostEvent(window, event::kNewSelection, list.number());
}

Control* DefaultButton(const Window& window) {
  for (const auto& control : window.controls())
    if (control->type() == ControlType::kButton && control->is_default && Usable(window, control.get()))
      return control.get();
  return nullptr;
}

}  // namespace

void Press(Window& window, int number) {
  Control* control = window.Find(number);
  // The second test lets through a menu entry that Usable turns down, as long as it is not
  // disabled.
  if (!Usable(window, control) && !(control && control->IsMenuEntry() && !control->disabled)) return;
  PostEvent(window, event::kAccepted, number);
}

void Type(Window& window, int number, const std::string& text) {
  if (Control* control = window.Find(number); Usable(window, control) && !control->read_only) {
    control->screen_text = text;
    control->Touch();
  }
}

// Posts the event without touching the text, so Type must have stored it in screen_text
// beforehand.
void Complete(Window& window, int number) {
  if (Usable(window, window.Find(number))) PostEvent(window, event::kAccepted, number);
}

void Toggle(Window& window, int number) {
  Control* control = window.Find(number);
  if (!Usable(window, control)) return;
  if (control->type() == ControlType::kCheck) {
    control->selected = control->selected ? 0 : 1;
    control->Touch();
    PostEvent(window, event::kAccepted, number);
    return;
  }
  if (control->type() == ControlType::kRadio) {
    // The choice belongs to the option that is the radio's parent: it stores the radio's index,
    // and the event carries the option's number, not the radio's.
    Control* option = window.Find(control->parent);
    if (!option) return;
    int index = window.RadioIndex(*control);
    option->selected = index;
    option->Touch();
    PostEvent(window, event::kAccepted, option->number());
  }
}

// The order decides who gets the key. An alert on the control comes first, then a button with that
// key, then list scrolling, then Enter. So Enter in an entry completes it, unless the entry alerts
// Enter or a usable button has it as its key. In a list, Enter is no scroll key and reaches the
// default button.
void Key(Window& window, int number, int keycode, int key_char) {
  if (window.blocked) return;
  Control* control = number ? window.Find(number) : nullptr;
  if (control && control->HasAlert(keycode)) {
    PostEvent(window, event::kAlertKey, number, keycode, key_char);
    return;
  }
  if (Control* button = KeyedButton(window, keycode)) {
    PostEvent(window, event::kAccepted, button->number(), keycode, key_char);
    return;
  }
  if (control && control->type() == ControlType::kList) {
    if (int scroll = ListScrollEvent(keycode)) {
      if (control->imm)
        PostEvent(window, scroll, number, keycode, key_char);
      else
        MoveSelection(window, *control, scroll);
      return;
    }
  }
  if (keycode == key::kEnter) {
    if (control && control->TakesInput()) {
      PostEvent(window, event::kAccepted, number, keycode, key_char);
      return;
    }
    if (Control* button = DefaultButton(window)) {
      PostEvent(window, event::kAccepted, button->number(), keycode, key_char);
      return;
    }
  }
  // Any other key is the control's own business (typing, moving the cursor).
}

Control* KeyedButton(const Window& window, int keycode) {
  // Without this test, keycode 0 would match a button whose key is 0.
  if (keycode == 0) return nullptr;
  for (const auto& control : window.controls())
    if (control->type() == ControlType::kButton && control->key == keycode && Usable(window, control.get()))
      return control.get();
  return nullptr;
}

void ClickRow(Window& window, int number, int row, int column, int mouse_keycode) {
  Control* list = window.Find(number);
  if (!Usable(window, list)) return;
  // Release codes lie above the press and double-click codes. A right release (130) therefore
  // fills mouse slots 2 and 5 with row and column, while a left press (1) fills slots 0 and 3.
  bool release = (mouse_keycode & key::kCodeMask) >= key::kLeftRelease;
  list->mouse[release ? 2 : 0] = row;
  list->mouse[release ? 5 : 3] = column;
  int rows = list->from ? list->from->RowCount() : 0;
  bool on_row = row >= 1 && row <= rows;
  // The mouse slots are filled by now, so the handler of the alert can read the clicked cell. An
  // alerted click leaves the selection as it was.
  if (list->HasAlert(mouse_keycode)) {
    PostEvent(window, event::kAlertKey, number, mouse_keycode);
    return;
  }
  // A press on the selected row is a new selection too: the program may
  // act on the column that was clicked.
  if (on_row && !release) {
    list->selected = row;
    list->Touch();
    PostEvent(window, event::kNewSelection, number, mouse_keycode);
  }
}

void DragThumb(Window& window, int number, int position) {
  Control* list = window.Find(number);
  if (!Usable(window, list)) return;
  // A position of 130 is stored as 100. The event is posted even if the position stays the same.
  list->vscroll_pos = std::clamp(position, 0, 100);
  PostEvent(window, event::kScrollDrag, number);
}

// The tab number is stored as given, so the caller must pass one that exists. Choosing the current
// tab again does nothing.
void ChooseTab(Window& window, int sheet, int tab) {
  Control* control = window.Find(sheet);
  if (!Usable(window, control) || control->selected == tab) return;
  control->selected = tab;
  control->Touch();
  window.Touch();
  PostEvent(window, event::kNewSelection, sheet);
}

void Focus(Window& window, int number) {
  if (window.focus == number || !Usable(window, window.Find(number))) return;
  window.focus = number;
  PostEvent(window, event::kSelected, number);
}

// Just asks: the window stays open until the program handles the event.
void RequestClose(Window& window) {
  if (!window.blocked) PostEvent(window, event::kCloseWindow, 0);
}

void Activate(Window& window) { ProgramState::Get().Activate(&window); }

void Resized(Window& window, int width, int height) {
  // A repeated report of the same size posts nothing; Moved, Maximized and Iconized guard
  // themselves in the same way.
  if (window.client_width == width && window.client_height == height) return;
  window.width = window.client_width = width;
  window.height = window.client_height = height;
  PostEvent(window, event::kSized, 0);
}

void Moved(Window& window, int x, int y) {
  if (window.x == x && window.y == y) return;
  window.x = x;
  window.y = y;
  PostEvent(window, event::kMoved, 0);
}

void Maximized(Window& window, bool maximized) {
  if (window.maximized == maximized) return;
  window.maximized = maximized;
  // A window is never marked maximized and iconized at once. Iconizing a maximized window clears
  // maximized, so a later Maximized(false) returns early and Iconized(false) posts the single
  // kRestored.
  if (maximized) window.iconized = false;
  PostEvent(window, maximized ? event::kMaximized : event::kRestored, 0);
}

void Iconized(Window& window, bool iconized) {
  if (window.iconized == iconized) return;
  window.iconized = iconized;
  if (iconized) window.maximized = false;
  PostEvent(window, iconized ? event::kIconized : event::kRestored, 0);
}

void ListRows(Window& window, int number, int rows) {
  Control* list = window.Find(number);
  // Hidden, disabled and blocked lists are updated too, since this is a report from the display
  // and not a user action. MoveSelection uses the count as its page size.
  if (!list || list->items == rows) return;
  list->items = rows;
  // The window's size matters to whoever fills the list: it looks again.
  PostEvent(window, event::kSized, 0);
}

}  // namespace norvane::ui::input

