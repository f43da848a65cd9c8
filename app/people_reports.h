#pragma once
// The people report procedures: the report by last name
// ("PrintPEO:KeyLastName"), which prints everyone in last-name order from
// the frame's menu and only the selected person's last name from the
// browse's Print button, and the report by identifier
// ("PrintPEO:KeyId", "New Style Report") with its choices of people, order
// and layout, which starts paused and stays open for another run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/print_preview.h"
#include "framework/process_manager.h"
#include "framework/report_manager.h"
#include "framework/step_distribution.h"
#include "report/report.h"
#include "report/report_def.h"
#include "ui/list_source.h"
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
// Adds a field control one line high to a detail band.
report::ReportControl& AddField(report::BandDef& band, int x, int width, const char* picture,
                                std::function<std::string()> value);
// A text field's value without its trailing blanks.
std::string TrimmedField(const char* text, std::size_t size);
template <std::size_t N>
std::string Trimmed(const char (&text)[N]) {
  return TrimmedField(text, N);
}
// The report settings both people reports share: the preview at 100 % with
// the translator, the settings file, mouse zoom and a maximised window;
// the progress window shown at once, with the wait cursor.
void SetUpPeopleReport(framework::ReportManager& manager, framework::PrintPreview& preview);
// The progress window's bar, user text and percentage text.
void AddProgressControls(ui::WindowDef& def, int width);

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

namespace choices_window {
inline constexpr int kWho = 4;     // ?LIST1
inline constexpr int kOrder = 5;   // ?LIST2
inline constexpr int kLayout = 6;  // ?LIST3
inline constexpr int kCancel = 7;
inline constexpr int kPause = 8;
}  // namespace choices_window

ui::WindowDef ProgressByIdDef();

// A list of fixed texts, one a row.
class FixedChoices final : public ui::ListSource {
 public:
  explicit FixedChoices(std::vector<std::string> rows) : rows_(std::move(rows)) {}
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int FieldCount() const override { return 1; }
  std::string CellText(int row, int, std::string_view) const override { return text(row); }
  long CellNumber(int, int) const override { return 0; }
  std::string text(int row) const { return row >= 1 && row <= RowCount() ? rows_[row - 1] : std::string(); }

 private:
  std::vector<std::string> rows_;
};

class ReportById;

// The process of the report by identifier: the record goes to the layout chosen.
class ByIdProcess final : public framework::ProcessManager {
 public:
  int take_record_hook() override;
  ReportById* OWNER = nullptr;
};

class ReportById final : public framework::ReportManager {
 public:
  ReportById();
  ~ReportById() override;
  int init() override;
  int kill() override;
  int take_accepted() override;
  int take_window_event() override;
  int open_report() override;
  void end_report() override;
  // Prints the current person in the chosen layout.
  int take_person();

  std::uint8_t PAUSED = 0;
  long TIMER = 0;
  std::uint8_t CANCELLED = 0;
  std::uint8_t PREPASS = 0;

 private:
  enum Layout { kNormal = 1, kTwoPass = 2, kTwoUp = 3 };
  void pause();
  void go();
  // After a run that was not cancelled: ready for the next one.
  void ready_again();

  report::ReportDef definitions_[3];
  std::unique_ptr<report::Report> reports_[3];
  int layout_ = kNormal;
  FixedChoices who_, order_, layout_choices_;
  views::ViewFile view_;
  ByIdProcess process_;
  framework::PrintPreview preview_;
  std::uint8_t percent_ = 0;
  long count_ = 0, total_ = 0;
};

// Run the procedure on this thread until its window closes; a call with
// request 5 prints only the people with the present PEO:LastName.
void RunReportByLastName();
// Run the report by identifier on this thread until its window closes.
void RunReportById();

}  // namespace norvane::app
