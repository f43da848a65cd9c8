#pragma once
// Scripted sessions on the headless window system. A script is a text of
// one command per line ('#' starts a comment); words are separated by blanks
// and texts with blanks are written in double quotes (\" and \\ inside).
// Before every command the script waits until the program is idle: every
// program thread waits for events or for a dialog's answer. Commands act on
// the active window; a control is named by its number or by its text
// (without regard to '&' and letter case), a toolbar button also by its tip.
// As in the runtime, a toolbar control the active window lacks is the
// frame's: the window's procedure works the frame's shared toolbar.
//
//   wait window "caption"         wait until a window with the caption is open; make it active
//   wait closed "caption"         wait until no window has the caption
//   wait idle                     only wait for the program to be idle
//   wait file "name"              wait until the file exists (another process's signal)
//   wait text CONTROL "text"      wait until the control of the active window shows the text
//   wait progress CONTROL         wait until the control shows a percentage from 1 to 99 (a
//                                 run between two timer ticks); from then on no window gets
//                                 EVENT:Timer, so the run stays there, until "release timers"
//   release timers                windows get their timer events again
//   signal "name"                 create the file, as a signal to another process
//   activate "caption"            make an open window the active one
//   menu "&File" "E&xit"          choose a menu item by its path, in the active window or
//                                 else in the frame (the active window stays active)
//   press <control>               press a button or toolbar button (a frame's toolbar
//                                 button leaves the active window active)
//   type <control> "text"         type the text into an entry and complete it
//   set <control> "text"          put the text into an entry without completing it
//   typein "text"                 put the text into the control with the focus (a cell editor)
//   drag <list> <position>        drag the list's scroll thumb to a position 0 to 100
//   toggle <control>              click a check box or a radio
//   key <key> [<control>]         press a key ("Enter", "Ctrl+Enter", "Insert", "A", "45")
//                                 in the control (default: the one with the focus)
//   keys "text" [<control>]       press the keys that type the text, one by one: letters
//                                 (Shift for capitals), digits, Space, the quote key (Shift: ")
//   row <list> <n> [left|double|right] [<column>]
//                                 click (double-click, right-click) row n of a list, at a column (1)
//   tab <sheet> <n>               choose tab n of a sheet
//   focus <control>               give the control the focus
//   close                         ask the active window to close
//   timeout <seconds>             how long waiting commands wait before they fail (30)
//   answer <text>                 answer the next dialog: a button ("Yes"), a file name,
//                                 a menu item's text, or "Cancel"; a print dialog takes
//                                 "OK", "Landscape", "Portrait" or "Print to file"
//   expect caption "text"         the active window's caption
//   expect text <control> "text"  what the control shows (an entry's text, else its text)
//   expect tip <control> "text"   the control's tool tip
//   expect row <list> <row> <column> "text"   a list cell as the list shows it
//   expect rows <list> <n>        the number of rows the list's queue holds
//   expect selected <list> <n>    the list's selected row
//   expect thumb <list> <n>       the position of the list's scroll thumb
//   expect editor <list> <column> "text"   a cell editor over the column has the focus and shows the text
//   expect noeditor               no list of the window has a cell editor
//   expect enabled|disabled|hidden|visible <control>
//   expect message "text"         the last message box's text ("|" between lines)
//   expect dialog "caption"       the caption of the last dialog shown (a box's caption,
//                                 a file dialog's title, "Print" or "Print Setup")
//   expect no window "caption"    no window has the caption
// A failing command records a failure naming the script line and stops the script.
// When the program halts (a fatal message), the script still runs to its end before
// the process ends, so it can check the last boxes; its waits then end at once.

#include <string>

namespace norvane::ui {

class HeadlessBackend;

// The exit code of a program whose script failed.
inline constexpr int kScriptFailed = 1;

// Runs the script on the calling (non-program) thread; failures go to the
// backend's failures().
void RunScript(HeadlessBackend& backend, const std::string& text, const std::string& name);

}  // namespace norvane::ui
