#pragma once
// The people report procedures: the report by last name
// ("PrintPEO:KeyLastName"), which prints everyone in last-name order from
// the frame's menu and only the selected person's last name from the
// browse's Print button, and the report by identifier
// ("PrintPEO:KeyId", "New Style Report") with its choices of people, order
// and layout, which starts paused and stays open for another run.

#include <cstdint>
#include <memory>

#include "framework/print_preview.h"
#include "framework/process_manager.h"
#include "framework/report_manager.h"
#include "framework/step_distribution.h"
#include "report/report.h"
#include "report/report_def.h"
#include "ui/window_def.h"
#include "views/view_declaration.h"

namespace norvane::app {

namespace progress_window {
inline constexpr int kThermometer = 1;
inline constexpr int kUserString = 2;
inline constexpr int kPctText = 3;
inline constexpr int kCancel = 4;
}  // namespace progress_window

ui::WindowDef ProgressByLastNameDef();
// The people list: a title, the column headings, one detail per person and the page number.
report::ReportDef PeopleListReport(const char* name, const char* title);

// The process of a people report: prints the detail band of its report for every record.
class PeopleReportProcess final : public framework::ProcessManager {
 public:
  int take_record_hook() override;
  report::Report* REPORT = nullptr;
  int DETAIL = 0;
};

class ReportByLastName final : public framework::ReportManager {
 public:
  ReportByLastName();
  ~ReportByLastName() override;
  int init() override;
  int kill() override;

 private:
  report::ReportDef definition_;
  std::unique_ptr<report::Report> report_;
  views::ViewFile view_;
  PeopleReportProcess process_;
  framework::PrintPreview preview_;
  framework::StringStep steps_;
  std::uint8_t percent_ = 0;
};

// Run the procedure on this thread until its window closes; a call with
// request 5 prints only the people with the present PEO:LastName.
void RunReportByLastName();

}  // namespace norvane::app
