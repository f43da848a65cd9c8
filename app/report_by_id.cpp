/*
 * Prints the people file from a window that stays open between runs and lets the user choose who
 * is listed, the order and the layout. init builds all three reports but leaves the timer stopped;
 * "Go" starts it, and open_report then turns the choices into a filter, a sort order and one of
 * the reports. The process hands each record to take_person, which counts or prints it. When a run
 * ends, take_window_event holds back the close and ready_again resets the window. "2 Pass" uses
 * two such runs, the first only to find the total.
 */
#include <string>

#include "app/dictionary.h"
#include "app/people_reports.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "ui/events.h"
#include "ui/printing.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using report::ReportControlKind;
using ui::ControlType;
namespace w = progress_window;
namespace c = choices_window;

constexpr const char* kProcedureName = "PrintPEO:KeyId";
constexpr int kTimerTick = 1;  // hundredths: the batches pace themselves
constexpr const char* kGo = "Go";

// "2 Pass": each person with its number, the word "Of" and the total.
report::ReportDef NumberedReport(const long& count, const long& total) {
  // Both numbers are held by reference and read when a line prints, so the variables passed in
  // must outlive the definition. With count at 3 and total at 250 the line ends in "3 Of 250".
  report::ReportDef def;
  def.name = "P26$REPORT1";
  def.body_x = 500, def.body_y = 600, def.body_width = 7200, def.body_height = 10400;
  report::BandDef& detail = def.details.emplace_back().band;
  detail.name = "detail";
  detail.height = 220;
  // The reference return lets a caller change the field just added, as the two numbers do with
  // their alignment.
  auto field = [&detail](int x, int width, const char* picture, std::function<std::string()> value) -> auto& {
    return AddField(detail, x, width, picture, std::move(value));
  };
  field(0, 2000, "@S30", [] { return Trimmed(PEO.FirstName); });
  field(2100, 2000, "@S30", [] { return Trimmed(PEO.LastName); });
  field(4200, 400, "@S1", [] { return Trimmed(PEO.Gender); });
  field(4700, 600, "@n4", [&count] { return std::to_string(count); }).align = report::Align::kRight;
  detail.Add(ReportControlKind::kString, 5400, 0, 300, 200, "Of");
  field(5800, 600, "@n4", [&total] { return std::to_string(total); }).align = report::Align::kRight;
  return def;
}

// "2-up": first and last names, two people side by side.
report::ReportDef TwoUpReport() {
  report::ReportDef def;
  def.name = "P26$REPORT2";
  def.body_x = 500, def.body_y = 600, def.body_width = 7200, def.body_height = 10200;
  report::BandDef& detail = def.details.emplace_back().band;
  detail.name = "detail";
  // Half the body width of 7200, which leaves room for two details in a row; the names end at 1700
  // and 3500, inside the 3600.
  detail.width = 3600;
  detail.height = 220;
  AddField(detail, 0, 1700, "@S30", [] { return Trimmed(PEO.FirstName); });
  AddField(detail, 1800, 1700, "@S30", [] { return Trimmed(PEO.LastName); });
  report::BandDef& footer = def.footer.emplace();
  // The body ends at 600 + 10200 = 10800, so the footer at 11000 starts 200 below it.
  footer.x = 500, footer.y = 11000, footer.width = 7200, footer.height = 300;
  footer.Add(ReportControlKind::kPageNumber, 0, 0, 2000, 220).picture = "pPage <<<#p";
  return def;
}

}  // namespace

ui::WindowDef ProgressByIdDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P26$PROGRESSWINDOW";
  def.caption = "Progress...";
  def.kind = ui::WindowKind::kWindow;
  def.width = 250, def.height = 110;
  def.timer = kTimerTick;
  auto add = [&def](ControlType type, int number, const char* text, int x, int y, int width,
                    int height) -> ui::ControlDef& {
    ui::ControlDef& control = def.Add(type, number, text);
    control.x = x, control.y = y, control.width = width, control.height = height;
    return control;
  };
  AddProgressControls(def, def.width);
  // The three lists are created empty; init attaches their rows and selects the first row of each.
  add(ControlType::kList, c::kWho, "", 4, 44, 70, 36).format = "280L(2)@s20@";
  add(ControlType::kList, c::kOrder, "", 80, 44, 80, 44).format = "320L(2)@s20@";
  add(ControlType::kList, c::kLayout, "", 166, 44, 80, 36).format = "320L(2)@s20@";
  add(ControlType::kButton, c::kCancel, "Cancel", 136, 92, 50, 14);
  add(ControlType::kButton, c::kPause, "Pause", 192, 92, 50, 14);
  return def;
}

// Runs for each record of the process. Without an OWNER the record passes with kBenign and nothing
// is printed.
int ByIdProcess::take_record_hook() { return OWNER ? OWNER->take_person() : framework::level::kBenign; }

// The definitions must stand in the order of the layout values, because open_report picks a report
// by layout_ - 1. NumberedReport keeps references to this object's count_ and total_, so the
// counting in take_person shows up in the printed lines.
ReportById::ReportById()
    : definitions_{PeopleListReport("P26$REPORT", "Print the people File"), NumberedReport(count_, total_),
                   TwoUpReport()},
      who_({"All", "Male", "Female"}),
      order_({"By ID", "By Last Name", "By First Name", "By Gender"}),
      layout_choices_({"Normal", "2 Pass", "2-up"}),
      view_(PeopleView(), "PeopleView") {}

ReportById::~ReportById() = default;

int ReportById::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, 1)) return result;
  PeopleRelation()->open();
  FILESOPENED = 1;
  open_window(ProgressByIdDef());
  OPENED = 1;
  ui::SetListSource(c::kWho, &who_);
  ui::SetListSource(c::kOrder, &order_);
  ui::SetListSource(c::kLayout, &layout_choices_);

  process_.init(view_, *PeopleRelation(), w::kPctText, 0, &percent_);
  process_.PBAR = w::kThermometer;
  process_.OWNER = this;
  // The key gives the process a sort order to start with; open_report sets the chosen order at the
  // start of each run.
  process_.add_sort_order(PeopleKeyId());
  add_button(c::kCancel, framework::response::kCancelled);

  // All three reports exist from the start, so changing the layout between runs only means
  // pointing REPORT at another one. The first merely serves the manager's init.
  for (int i = 0; i < 3; ++i) reports_[i] = std::make_unique<report::Report>(definitions_[i], ui::ReportPrintHost());
  ReportManager::init(process_, reports_[0].get(), &preview_);
  SetUpPeopleReport(*this, preview_);

  // Preselects "All", "By ID" and "Normal". The lists need their sources before this, and
  // open_report relies on each having a choice.
  for (int list : {c::kWho, c::kOrder, c::kLayout}) ui::Select(list, 1);
  DEFEROPENREPORT = 1;
  // The interval is saved before the timer is stopped; the other way round TIMER would hold 0 and
  // go would start nothing.
  TIMER = ui::GetTimer();
  ui::SetTimer(0);
  ui::SetProperty(c::kPause, ui::prop::kText, kGo);
  PAUSED = 1;
  ui::SetNumber(c::kCancel, ui::prop::kKey, ui::key::kEsc);
  set_alerts();
  return 0;
}

// A nonzero result from the manager ends the method before the file is closed. FILESOPENED covers
// an init that returned before opening it.
int ReportById::kill() {
  int result = ReportManager::kill();
  if (result != 0) return result;
  if (FILESOPENED) PeopleRelation()->close();
  ERRORS->clear_procedure_name();
  return 0;
}

// Resumes with the interval that init or pause saved in TIMER, so it serves both the first start
// and a restart.
void ReportById::go() {
  ui::SetTimer(static_cast<int>(TIMER));
  ui::SetProperty(c::kPause, ui::prop::kText, "Pause");
  PAUSED = 0;
}

void ReportById::pause() {
  TIMER = ui::GetTimer();
  ui::SetTimer(0);
  ui::SetProperty(c::kPause, ui::prop::kText, "Restart");
  PAUSED = 1;
}

int ReportById::take_accepted() {
  switch (ui::AcceptedControl()) {
    case c::kPause:
      // One button does both jobs, and PAUSED, not the button's text, decides which.
      if (PAUSED)
        go();
      else
        pause();
      break;
    // Set before the manager handles the button, so that take_window_event can tell a cancel from
    // the normal end of a run when the close arrives.
    case c::kCancel: CANCELLED = 1; break;
    default: break;
  }
  return ReportManager::take_accepted();
}

int ReportById::take_window_event() {
  switch (ui::CurrentEvent()) {
    case ui::event::kTimer:
      // A timer event may still be queued after the timer was stopped; dropping it here keeps a
      // paused run from advancing.
      if (PAUSED) return framework::level::kBenign;
      break;
    case ui::event::kCloseWindow: {
      // The close the manager posts at the end of a run keeps the window
      // for the next run; "Cancel" and the close box between runs close it.
      const bool run_ended = !DEFEROPENREPORT && result() != framework::RunResult::kNotRun;
      KEEPVISIBLE = 1;
      if (int result = ReportManager::take_window_event()) return result;
      // After a finished run DEFEROPENREPORT is 0, so run_ended is true and kNotify holds the
      // close back. A second close then finds DEFEROPENREPORT set to 1 by ready_again, so kBenign
      // lets the window go.
      if (CANCELLED || !run_ended) return framework::level::kBenign;
      ready_again();
      return framework::level::kNotify;
    }
    default: break;
  }
  return ReportManager::take_window_event();
}

void ReportById::ready_again() {
  percent_ = 0;
  ui::SetNumber(w::kThermometer, ui::prop::kProgress, 0);
  ui::SetProperty(w::kPctText, ui::prop::kText, "0% Completed");
  stop_timer();
  ui::SetProperty(c::kPause, ui::prop::kText, kGo);
  PAUSED = 1;
  // Every run opens the report anew with the choices made by then.
  DEFEROPENREPORT = 1;
  RESPONSE = framework::response::kCancelled;
  // After the counting pass the count becomes the total, and the posted event acts as a press of
  // "Go". It works as a start only because PAUSED was set to 1 above.
  if (PREPASS) {
    total_ = count_;
    ui::Post(ui::event::kAccepted, c::kPause);
  }
  ui::Display();
}

int ReportById::open_report() {
  // Choices are compared by their text, so these strings must match the lists in the constructor.
  // A text that matches none falls to the last branch: female, by gender or normal.
  const std::string who = who_.text(ui::Choice(c::kWho));
  process_.set_filter(who == "All" ? "" : who == "Male" ? "PEO:Gender='M'" : "PEO:Gender='F'");
  const std::string order = order_.text(ui::Choice(c::kOrder));
  process_.set_order(order == "By ID"           ? "PEO:Id"
                     : order == "By Last Name"  ? "PEO:LastName"
                     : order == "By First Name" ? "PEO:FirstName"
                                                : "PEO:Gender");
  const std::string layout = layout_choices_.text(ui::Choice(c::kLayout));
  layout_ = layout == "2 Pass" ? kTwoPass : layout == "2-up" ? kTwoUp : kNormal;
  if (layout_ == kTwoPass) {
    // Runs at the start of both passes. PREPASS goes from 0 to 1 for counting and back to 0 for
    // printing, while total_ keeps the first result: with 40 people, pass one counts to 40 and
    // pass two prints 1 to 40.
    count_ = 0;
    PREPASS = !PREPASS;
  }
  // REPORT must be switched before the manager opens it.
  REPORT = reports_[layout_ - 1].get();
  return ReportManager::open_report();
}

void ReportById::end_report() {
  // The counting pass of "2 Pass" prints nothing.
  if (PREPASS && REPORT && REPORT->IsOpen()) {
    REPORT->SetFlushPreview(false);
    // Dropping the queued pages and skipping the manager's end_report keeps the counting pass out
    // of the preview and the printer.
    PREVIEWQUEUE.clear();
    return;
  }
  ReportManager::end_report();
}

int ReportById::take_person() {
  switch (layout_) {
    case kTwoPass:
      // Counted before printing, so the first person is shown as number 1.
      ++count_;
      if (!PREPASS) REPORT->Print(0);
      break;
    default: REPORT->Print(0); break;
  }
  return framework::level::kBenign;
}

// The response global is one byte wide, so the result of run is narrowed before it is stored.
void RunReportById() {
  ReportById procedure;
  framework::GlobalResponse() = static_cast<std::uint8_t>(procedure.run());
}

}  // namespace norvane::app
