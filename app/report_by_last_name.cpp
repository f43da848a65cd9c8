/*
 * Prints the people file in last-name order behind a small progress window with a "Cancel" button.
 * init opens the file and the window, then connects the step object, the process, the report and
 * the manager, each of which needs the one before it. From there the inherited run does the work,
 * and kill closes the file again.
 */
#include <string>

#include "app/dictionary.h"
#include "app/people_reports.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "ui/printing.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;
namespace w = progress_window;

constexpr const char* kProcedureName = "PrintPEO:KeyLastName";
constexpr int kStepKind = framework::lookup_mode::kComputed;
// Letters and digits are the characters the steps count with when a last name is turned into a
// position for the progress display.
constexpr int kStepCharacters = framework::step_controls::kLetters | framework::step_controls::kDigits;
constexpr int kTimerTick = 1;  // hundredths: the batches pace themselves

}  // namespace

ui::WindowDef ProgressByLastNameDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P34$PROGRESSWINDOW";
  def.caption = "Progress...";
  def.kind = ui::WindowKind::kWindow;
  def.width = 142, def.height = 59;
  def.timer = kTimerTick;
  auto add = [&def](ControlType type, int number, const char* text, int x, int y, int width, int height) {
    ui::ControlDef& control = def.Add(type, number, text);
    control.x = x, control.y = y, control.width = width, control.height = height;
  };
  AddProgressControls(def, def.width);
  add(ControlType::kButton, w::kCancel, "Cancel", 45, 42, 50, 15);
  return def;
}

ReportByLastName::ReportByLastName()
    : definition_(PeopleListReport("P34$REPORT", "Print the people File by PEO:KeyLastName")),
      view_(PeopleView(), "PeopleView") {}
ReportByLastName::~ReportByLastName() = default;

int ReportByLastName::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, 1)) return result;
  PeopleRelation()->open();
  FILESOPENED = 1;
  open_window(ProgressByLastNameDef());
  OPENED = 1;

  // The steps are set up before the process receives them.
  steps_.init(kStepCharacters, kStepKind);
  // The process gets a reference to the last name in the record buffer, so it follows the current
  // record and can work out percent_ from it.
  process_.init(view_, *PeopleRelation(), w::kPctText, StringRef(PEO.LastName), steps_, &percent_);
  process_.PBAR = w::kThermometer;
  process_.add_sort_order(PeopleKeyLastName());
  // current_order refers to the order just added, so this line has to follow add_sort_order.
  process_.current_order().FREEELEMENT = process_.VALUEFIELD;
  add_button(w::kCancel, framework::response::kCancelled);

  report_ = std::make_unique<report::Report>(definition_, ui::ReportPrintHost());
  // The process and the manager both use this report but do not own it; report_ keeps it alive.
  process_.REPORT = report_.get();
  ReportManager::init(process_, report_.get(), &preview_);
  SetUpPeopleReport(*this, preview_);
  // Only a process request puts off the window and limits the run with a range on the last name;
  // other requests read the file without that range.
  if (REQUEST == framework::request::kProcess) {
    DEFERWINDOW = 1;
    process_.add_range(process_.VALUEFIELD);
  }
  set_alerts();
  return 0;
}

// The file is closed only if the manager's own kill returned 0 and init got as far as opening it.
int ReportByLastName::kill() {
  int result = ReportManager::kill();
  if (result != 0) return result;
  if (FILESOPENED) PeopleRelation()->close();
  ERRORS->clear_procedure_name();
  return 0;
}

void RunReportByLastName() {
  ReportByLastName procedure;
  framework::GlobalResponse() = static_cast<std::uint8_t>(procedure.run());
}

}  // namespace norvane::app
