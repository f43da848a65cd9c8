/*
 * Lets the user choose a comparison and up to two values, and turns them into the text that
 * follows a field's name in a test. RunFilterWizard builds a FilterWizard, runs it modally and
 * reads its result afterwards. The window's entries are bound to the object's own strings, and the
 * option's selection decides which of them are visible. Only OK fills the result, so any other way
 * of closing leaves it empty.
 */
#include "app/filter_wizard.h"

#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;

constexpr const char* kProcedureName = "QVExFilterWiz";

enum Choice { kAll, kEqual, kInRange, kInDateRange, kGreater, kGreaterOrEqual, kLess, kLessOrEqual };

// Indexed by Choice, so both lists must keep the same order.
const char* const kChoiceTexts[] = {"All Values (no filter)", "Equal To", "In Range", "In Date Range",
                                    "Greater", "Greate or equal", "Less", "Less or Equal"};

}  // namespace

// The caller supplies the leading field name, so only the second half of a range repeats it.
// Values go in as typed, and a text value needs its own quotes; the date range adds them itself.
// With field D, picture @d2 and values 1/1/99 and 2/1/99 the result is " >= DEFORMAT('1/1/99',@d2)
// AND D <= DEFORMAT('2/1/99',@d2)".
std::string BuildFilter(int choice, std::string_view value1, std::string_view value2, std::string_view field,
                        std::string_view picture) {
  const std::string v1(platform::TrimRight(value1)), v2(platform::TrimRight(value2));
  const std::string name(platform::TrimRight(field)), pic(platform::TrimRight(picture));
  std::string text;
  switch (choice) {
    case kEqual: text = " = " + v1; break;
    case kInRange: text = " >= " + v1 + " AND " + name + " <= " + v2; break;
    case kInDateRange:
      text = " >= DEFORMAT('" + v1 + "'," + pic + ") AND " + name + " <= DEFORMAT('" + v2 + "'," + pic + ")";
      break;
    case kGreater: text = " > " + v1; break;
    case kGreaterOrEqual: text = " >= " + v1; break;
    case kLess: text = " < " + v1; break;
    case kLessOrEqual: text = " <= " + v1; break;
    default: break;
  }
  return text.substr(0, wizard::kResultSize);
}

ui::WindowDef FilterWizardDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl003";
  def.name = "P1$WINDOW";
  def.caption = "Filter";
  def.kind = ui::WindowKind::kWindow;
  def.width = 190;
  def.height = 130;
  ui::ControlDef& option = def.Add(ControlType::kOption, wizard::kOption, "Option 1");
  option.x = 4, option.y = 4, option.width = 106, option.height = 100;
  int y = 14;
  for (int value = kAll; value <= kLessOrEqual; ++value, y += 11) {
    ui::ControlDef& radio = def.Add(ControlType::kRadio, wizard::kFirstRadio + value, kChoiceTexts[value]);
    radio.parent = wizard::kOption;
    radio.value = std::to_string(value);
    radio.x = 10, radio.y = y, radio.width = 96, radio.height = 10;
  }
  for (int number : {wizard::kValue1, wizard::kValue2}) {
    ui::ControlDef& entry = def.Add(ControlType::kEntry, number);
    entry.picture = "@s20";
    entry.x = 116, entry.y = number == wizard::kValue1 ? 36 : 58, entry.width = 68, entry.height = 12;
  }
  ui::ControlDef& cancel = def.Add(ControlType::kButton, wizard::kCancel, "Cancel");
  cancel.x = 90, cancel.y = 110, cancel.width = 45, cancel.height = 14;
  ui::ControlDef& ok = def.Add(ControlType::kButton, wizard::kOk, "OK");
  ok.x = 139, ok.y = 110, ok.width = 45, ok.height = 14;
  ok.is_default = true;
  return def;
}

int FilterWizard::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, wizard::kFirstRadio)) return result;
  set_toolbar(toolbar_);
  add_button(wizard::kCancel, framework::response::kCancelled);
  ui::WindowDef def = FilterWizardDef();
  // Indexing by number minus one works because FilterWizardDef adds its controls in number order
  // from 1: entry 10 sits at index 9. A control inserted out of order would bind the wrong one.
  def.controls[wizard::kValue1 - 1].use = &value1_use_;
  def.controls[wizard::kValue2 - 1].use = &value2_use_;
  open_window(def);
  OPENED = 1;
  // The selection counts from 1 while Choice counts from 0. It is set before show_entries, which
  // reads it back to hide both entries at the start.
  ui::SetNumber(wizard::kOption, ui::prop::kSelected, kAll + 1);
  show_entries();
  set_alerts();
  return 0;
}

int FilterWizard::kill() {
  int result = WindowController::kill();
  if (result == 0) ERRORS->clear_procedure_name();
  return result;
}

void FilterWizard::show_entries() {
  const int choice = ui::Choice(wizard::kOption) - 1;
  if (choice == kAll) {
    ui::Hide(wizard::kValue1, wizard::kValue2);
  } else if (choice == kInRange || choice == kInDateRange) {
    ui::Unhide(wizard::kValue1, wizard::kValue2);
  } else {
    ui::Unhide(wizard::kValue1);
    ui::Hide(wizard::kValue2);
  }
}

int FilterWizard::take_accepted() {
  if (int result = WindowController::take_accepted()) return result;
  switch (ui::AcceptedControl()) {
    case wizard::kOption: show_entries(); break;
    case wizard::kOk:
      // Must precede BuildFilter, which reads the variables bound to the two entries.
      ui::Update();
      result_ = BuildFilter(ui::Choice(wizard::kOption) - 1, value1_, value2_, field_, picture_);
      // Posted after the result is stored, so the text is complete before the window goes away.
      ui::Post(ui::event::kCloseWindow);
      break;
    default: break;
  }
  return 0;
}

std::string RunFilterWizard(std::string_view field, std::string_view picture) {
  FilterWizard wizard{std::string(field), std::string(picture)};
  framework::GlobalResponse() = static_cast<std::uint8_t>(wizard.run());
  return wizard.result();
}

}  // namespace norvane::app
