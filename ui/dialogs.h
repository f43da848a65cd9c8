#pragma once
// What the runtime's dialogs take and answer: message boxes, the save-file
// dialog, the print and printer set-up dialogs and context menus.

#include <string>
#include <vector>

namespace norvane::ui {

// Message box buttons, a bit mask; a box answers the value of the button pressed.
namespace button {
inline constexpr int kOk = 1;
inline constexpr int kYes = 2;
inline constexpr int kNo = 4;
inline constexpr int kAbort = 8;
inline constexpr int kRetry = 16;
inline constexpr int kIgnore = 32;
inline constexpr int kCancel = 64;
inline constexpr int kHelp = 128;
}  // namespace button

// The button's plain name ("Yes"), and the button of a name (0: unknown).
const char* ButtonName(int value);
int ButtonOfName(const std::string& name);

enum class BoxIcon { kNone, kQuestion, kExclamation, kInformation, kHand };

struct MessageBoxRequest {
  std::string text;  // a vertical bar starts a new line
  std::string caption;
  BoxIcon icon = BoxIcon::kNone;
  int buttons = button::kOk;
  int default_button = button::kOk;
  int style = 0;
};

// Whether a menu item's or button's text is the one wanted: the texts are
// compared without their '&' marks and without regard to letter case.
bool SameItemText(const std::string& item, const std::string& wanted);

// The lines of a message box text.
std::vector<std::string> MessageLines(const std::string& text);

struct FileDialogRequest {
  std::string title;
  std::string filter;  // "Workbook (*.xls)|*.xls|All files (*.*)|*.*"
  std::string start_name;
};

// The (description, pattern) pairs of a filter text.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter);

// The program's printer choice, kept between dialogs.
struct PrinterSettings {
  std::string printer;  // empty: the default printer
  std::string driver, port;
  bool landscape = false;
  int paper = 9;  // paper size number, 9 = A4
  int copies = 1;
  int first_page = 0, last_page = 0;  // 0: no page range
  bool print_to_file = false;
  std::string output_file;
};

// The save dialog that asks for the file to print to.
inline constexpr const char* kPrintToFileTitle = "Print To File...";
inline constexpr const char* kPrintToFileFilter = "All files (*.*)|*.*";

// One entry of a context menu built from a menu text.
struct MenuEntry {
  std::string text;   // with its '&' marks
  std::string icon;   // resource icon name, empty none
  int depth = 1;      // 1 top level, 2 in a submenu
  int number = 0;     // the number the menu answers for it; 0 for separators and submenu titles
  bool separator = false;
  bool disabled = false;
  int check = 0;      // 0 no mark, 1 checked, 2 unchecked
  bool submenu = false;  // a submenu title
};

// Parses a context-menu text: items separated by "|", "{" opening and "}"
// closing a submenu, leading "~" (disabled), "+"/"-" (check mark) and a
// property list in square brackets of which the icon (31848) is used. The
// items start at `depth`; "}" lowers it, to 1 at the least.
std::vector<MenuEntry> ParseMenuText(const std::string& text, int depth = 1);

}  // namespace norvane::ui
