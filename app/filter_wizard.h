#pragma once
// The filter wizard ("QVExFilterWiz"): a small modal window that builds the
// filter of one export field from a choice of comparison and one or two
// values. The result is the rest of a test that starts with the field's
// name (" = 'M'", " >= 3 AND PEO:Id <= 7"); empty for "All Values" and when
// the user cancels.

#include <string>
#include <string_view>

#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "ui/variable.h"
#include "ui/window_def.h"

namespace norvane::app {

namespace wizard {
inline constexpr int kOption = 1;
inline constexpr int kFirstRadio = 2;  // the radios of the choices 0 to 7 are 2 to 9
inline constexpr int kValue1 = 10;
inline constexpr int kValue2 = 11;
inline constexpr int kCancel = 12;
inline constexpr int kOk = 13;
inline constexpr std::size_t kValueSize = 20;
inline constexpr std::size_t kResultSize = 120;
}  // namespace wizard

// The filter text for a choice (0 to 7) with the two values, the field's
// name and its picture, all taken without trailing blanks, cut to the
// wizard's 120 characters.
std::string BuildFilter(int choice, std::string_view value1, std::string_view value2, std::string_view field,
                        std::string_view picture);

ui::WindowDef FilterWizardDef();

class FilterWizard : public framework::WindowController {
 public:
  FilterWizard(std::string field, std::string picture) : field_(std::move(field)), picture_(std::move(picture)) {}

  int init() override;
  int kill() override;
  int take_accepted() override;

  const std::string& result() const { return result_; }

 private:
  // Shows the value entries the current choice needs.
  void show_entries();

  std::string field_, picture_;
  std::string value1_, value2_, result_;
  ui::TextVariable value1_use_{value1_}, value2_use_{value2_};
  framework::ToolbarDispatcher toolbar_;
};

// Runs the wizard modally on this thread and answers its filter.
std::string RunFilterWizard(std::string_view field, std::string_view picture);

}  // namespace norvane::app
