/*
 * Describes a window with a list and eight hidden buttons, then shows just the buttons that a bit
 * mask asks for. RunErrorsWindow builds the controller, runs it and reads the answer. During init
 * the window is opened, the list is linked to the history component as its row source, and the
 * buttons are uncovered; open then selects the last entry. Rows are read from the error manager's
 * HISTORY through a reference, so that manager must outlive the window.
 */
#include "framework/errors_window.h"

#include "framework/error_manager.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

constexpr const char* kListFormat = "217L(2)|M~Message~S(255)@s255@42L(2)|M~Category~L(1)@s255@";
constexpr int kButtonCount = 8;

const char* ButtonCaption(int value) {
  switch (value) {
    case ui::button::kOk: return "O&k";
    case ui::button::kYes: return "&Yes";
    case ui::button::kNo: return "&No";
    case ui::button::kAbort: return "&Abort";
    case ui::button::kRetry: return "&Retry";
    case ui::button::kIgnore: return "&Ignore";
    case ui::button::kCancel: return "&Cancel";
    default: return "&Help";
  }
}

// An empty caption becomes "Error", and an icon of kNone becomes the exclamation icon, so neither
// is left blank.
ui::WindowDef ErrorsWindowDef(std::string_view caption, ui::BoxIcon icon) {
  ui::WindowDef def;
  def.module = "framework$errors";
  def.name = "ERRORSWINDOW";
  def.caption = caption.empty() ? "Error" : std::string(caption);
  def.kind = ui::WindowKind::kWindow;
  def.width = 322;
  def.height = 98;
  ui::ControlDef& image = def.Add(ui::ControlType::kImage, ErrorsWindow::kImage);
  image.x = 2, image.y = 4, image.width = 26, image.height = 28;
  image.icon = StandardIconName(icon == ui::BoxIcon::kNone ? ui::BoxIcon::kExclamation : icon);
  ui::ControlDef& list = def.Add(ui::ControlType::kList, ErrorsHistoryComponent::kList);
  list.x = 32, list.y = 4, list.width = 286, list.height = 71;
  list.format = kListFormat;
  list.vscroll = true;
  // "Button 1" (107) stands leftmost, "Button 8" (100) rightmost.
  for (int i = 0; i < kButtonCount; ++i) {
    ui::ControlDef& button =
        def.Add(ui::ControlType::kButton, ErrorsWindow::kFirstButton + kButtonCount - 1 - i, "Button " + std::to_string(i + 1));
    // Steps of 40 put the first button at x 4 and the eighth at 284, where it ends at 320, inside
    // the width of 322.
    button.x = 4 + 40 * i, button.y = 80, button.width = 36, button.height = 14;
    button.hidden = true;
  }
  return def;
}

}  // namespace

const char* StandardIconName(ui::BoxIcon icon) {
  switch (icon) {
    case ui::BoxIcon::kQuestion: return "ICON:QUESTION";
    case ui::BoxIcon::kExclamation: return "ICON:EXCLAMATION";
    case ui::BoxIcon::kInformation: return "ICON:ASTERISK";
    case ui::BoxIcon::kHand: return "ICON:HAND";
    default: return "";
  }
}

void ErrorsHistoryComponent::reset(bool) { ui::Display(kList); }
void ErrorsHistoryComponent::update_window() { ui::Display(kList); }

int ErrorsHistoryComponent::RowCount() const { return static_cast<int>(errors_.HISTORY.size()); }

// Rows count from 1, so row 1 reads HISTORY[0]; a row outside the history gives an empty text.
// Messages are cut to 255 characters.
std::string ErrorsHistoryComponent::CellText(int row, int field, std::string_view) const {
  if (row < 1 || row > RowCount()) return {};
  const HistoryEntry& entry = errors_.HISTORY[row - 1];
  return field == 1 ? entry.TXT.substr(0, 255) : entry.CATEGORY;
}

ErrorsWindow::ErrorsWindow(ErrorManager& errors, std::string_view caption, ui::BoxIcon icon, int buttons,
                           int default_button)
    : history_(errors), caption_(caption), icon_(icon), buttons_(buttons), default_button_(default_button) {
  ERRORS = &errors;
}

int ErrorsWindow::init() {
  if (int result = WindowController::init()) return result;
  open_window(ErrorsWindowDef(caption_, icon_));
  OPENED = 1;
  add_component(history_);
  ui::SetListSource(ErrorsHistoryComponent::kList, &history_);
  int control = kFirstButton;
  // Each button is one bit of buttons_, tested from kHelp downwards by halving. The highest
  // requested bit takes control 100 at the right edge (x 284), the next one 101 at x 244, and so
  // on. Control numbers advance only for requested buttons, which leaves no gaps in the row.
  for (int value = ui::button::kHelp; value >= ui::button::kOk; value >>= 1) {
    if ((buttons_ & value) == 0) continue;
    ui::SetProperty(control, ui::prop::kText, ButtonCaption(value));
    ui::Unhide(control);
    add_button(control, value);
    if (value == default_button_) {
      ui::SetNumber(control, ui::prop::kDefault, 1);
      FIRSTFIELD = control;
    }
    ++control;
  }
  return 0;
}

void ErrorsWindow::open() {
  WindowController::open();
  // RowCount doubles as the 1-based number of the last row, so the list opens on the entry at the
  // end of the history.
  ui::SetNumber(ErrorsHistoryComponent::kList, ui::prop::kSelected, history_.RowCount());
}

int RunErrorsWindow(ErrorManager& errors, std::string_view caption, ui::BoxIcon icon, int buttons,
                    int default_button) {
  ErrorsWindow window(errors, caption, icon, buttons, default_button);
  window.run();
  return window.answer();
}

}  // namespace norvane::framework
