#pragma once
// The errors window: the error manager's history in a list, with the
// requested buttons right-aligned along the bottom. Shown when the history
// is on and a message of the history's view level is raised, and on demand.

#include <string_view>

#include "framework/window_component.h"
#include "framework/window_controller.h"
#include "ui/dialogs.h"
#include "ui/list_source.h"

namespace norvane::framework {

class ErrorManager;

// Icon names of the system's standard icons, as image controls show them.
const char* StandardIconName(ui::BoxIcon icon);

// The history list of the errors window: the messages and their categories.
class ErrorsHistoryComponent final : public WindowComponent, public ui::ListSource {
 public:
  static constexpr int kList = 200;

  explicit ErrorsHistoryComponent(ErrorManager& errors) : errors_(errors) {}

  void kill() override {}
  void reset(bool force) override;
  bool reset_required() override { return false; }
  void set_alerts() override {}
  int take_event() override { return 0; }
  void update() override {}
  void update_window() override;

  int RowCount() const override;
  int FieldCount() const override { return 2; }
  std::string CellText(int row, int field, std::string_view picture) const override;
  long CellNumber(int, int) const override { return 0; }

 private:
  ErrorManager& errors_;
};

class ErrorsWindow final : public WindowController {
 public:
  static constexpr int kImage = 300;
  static constexpr int kFirstButton = 100;

  ErrorsWindow(ErrorManager& errors, std::string_view caption, ui::BoxIcon icon, int buttons, int default_button);

  int init() override;
  void open() override;
  // The button pressed, or the default when the window was closed otherwise.
  int answer() const { return RESPONSE != 0 ? RESPONSE : default_button_; }

 private:
  ErrorsHistoryComponent history_;
  std::string caption_;
  ui::BoxIcon icon_;
  int buttons_, default_button_;
};

// Runs the errors window and answers the button pressed.
int RunErrorsWindow(ErrorManager& errors, std::string_view caption, ui::BoxIcon icon, int buttons,
                    int default_button);

}  // namespace norvane::framework
