#pragma once
// User input turned into events. The backends call these from their own
// thread with the run lock held (RunLock); each posts to the thread that
// owns the window, which handles the event in its own loop.

#include <string>

#include "ui/window.h"

namespace norvane::ui::input {

// A button, menu item or toolbar button was pressed.
void Press(Window& window, int control);
// An entry's text changed on screen (no event until it is accepted).
void Type(Window& window, int control, const std::string& text);
// An entry was completed (Enter, or the focus left it after a change).
void Complete(Window& window, int control);
// A check box was clicked, or a radio of an option chosen.
void Toggle(Window& window, int control);
// A key was pressed in a control (0: the window); `key_char` is the
// character it typed, if any. Alert keys become EVENT:AlertKey; the list
// keys move the selection or, for a list with Imm, become scroll events; a
// button's key presses the button;
// Enter completes an entry or presses the default button.
void Key(Window& window, int control, int keycode, int key_char = 0);
// The usable button of the window given the key `keycode`, or none.
Control* KeyedButton(const Window& window, int keycode);
// A list row was clicked (mouse_keycode 1 left press, 5 double click, 130
// right release ...), at a column.
void ClickRow(Window& window, int control, int row, int column, int mouse_keycode);
// A list's thumb was dragged to a position 0 to 100.
void DragThumb(Window& window, int control, int position);
// A tab of a sheet was chosen (1-based).
void ChooseTab(Window& window, int sheet, int tab);
void Focus(Window& window, int control);
void RequestClose(Window& window);
void Activate(Window& window);
// The window was sized to a client area of width by height dialog units.
void Resized(Window& window, int width, int height);
void Moved(Window& window, int x, int y);
void Maximized(Window& window, bool maximized);
void Iconized(Window& window, bool iconized);
// A list now shows `rows` rows (EVENT:Sized tells the program).
void ListRows(Window& window, int control, int rows);

}  // namespace norvane::ui::input
