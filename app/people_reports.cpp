/*
 * Supplies the pieces the people reports have in common: the list layout, the report and preview
 * settings, the progress controls and the per-record print step. The layout holds functions
 * instead of values, and these read the current record in PEO when called. PeopleReportProcess
 * prints the detail band once for each record it is handed, so the record must be in PEO by then.
 */
#include "app/people_reports.h"

#include <string>

#include "app/dictionary.h"
#include "app/program.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using report::ReportControlKind;
using ui::ControlType;
namespace w = progress_window;

}  // namespace

// Works from the given size and not from a terminator, so a field filled to its last character is
// read correctly.
std::string TrimmedField(const char* text, std::size_t size) {
  return std::string(platform::TrimRight(std::string_view(text, size)));
}

report::ReportControl& AddField(report::BandDef& band, int x, int width, const char* picture,
                                std::function<std::string()> value) {
  report::ReportControl& control = band.Add(ReportControlKind::kField, x, 0, width, 200);
  control.picture = picture;
  control.value = std::move(value);
  return control;
}

// The bands stack without overlapping: the header ends at 400 + 650 = 1050, above the body at
// 1100, which ends at 10800, above the footer at 11000. The last column ends at 6000 + 900 = 6900,
// within the width of 7200.
report::ReportDef PeopleListReport(const char* name, const char* title) {
  report::ReportDef def;
  def.name = name;
  def.paper = report::Paper::kA4;
  def.body_x = 500, def.body_y = 1100, def.body_width = 7200, def.body_height = 9700;
  report::BandDef& header = def.header.emplace();
  header.x = 500, header.y = 400, header.width = 7200, header.height = 650;
  header.Add(ReportControlKind::kString, 0, 0, 7200, 300, title).font_points = 14;
  // Headings and detail fields both take x and width from this table, which keeps them aligned.
  const struct {
    const char* heading;
    int x, width;
  } columns[] = {{"Id", 0, 900}, {"First Name", 1000, 2400}, {"Last Name", 3500, 2400}, {"Gender", 6000, 900}};
  for (const auto& column : columns)
    header.Add(ReportControlKind::kString, column.x, 400, column.width, 220, column.heading).bold = true;
  report::BandDef& detail = def.details.emplace_back().band;
  detail.name = "detail";
  detail.height = 220;
  auto field = [&detail](int x, int width, const char* picture, std::function<std::string()> value) {
    AddField(detail, x, width, picture, std::move(value));
  };
  field(columns[0].x, columns[0].width, "@S10", [] { return std::to_string(PEO.Id); });
  field(columns[1].x, columns[1].width, "@S30", [] { return Trimmed(PEO.FirstName); });
  field(columns[2].x, columns[2].width, "@S30", [] { return Trimmed(PEO.LastName); });
  field(columns[3].x, columns[3].width, "@S1", [] { return Trimmed(PEO.Gender); });
  report::BandDef& footer = def.footer.emplace();
  footer.x = 500, footer.y = 11000, footer.width = 7200, footer.height = 300;
  footer.Add(ReportControlKind::kPageNumber, 0, 0, 2000, 220).picture = "pPage <<<#p";
  return def;
}

void SetUpPeopleReport(framework::ReportManager& manager, framework::PrintPreview& preview) {
  ui::SetProperty(w::kUserString, ui::prop::kText, "");
  manager.ZOOM = 100;
  preview.set_translator(GlobalTranslator());
  preview.INIMGR = &GlobalSettings();
  preview.ALLOWUSERZOOM = 1;
  preview.MAXIMIZE = 1;
  manager.DEFERWINDOW = 0;
  manager.WAITCURSOR = 1;
}

// Leaves a margin of 15 on both sides: a width of 200 gives a bar of 170, from 15 to 185.
void AddProgressControls(ui::WindowDef& def, int width) {
  auto add = [&def](ControlType type, int number, int x, int y, int w, int h) {
    ui::ControlDef& control = def.Add(type, number);
    control.x = x, control.y = y, control.width = w, control.height = h;
  };
  add(ControlType::kProgress, w::kThermometer, 15, 15, width - 30, 12);
  // The texts line up with the bar.
  add(ControlType::kString, w::kUserString, 15, 3, width - 30, 10);
  add(ControlType::kString, w::kPctText, 15, 30, width - 30, 10);
}

int PeopleReportProcess::take_record_hook() {
  // Without a report the record is passed over and the run goes on.
  if (REPORT) REPORT->Print(DETAIL);
  return framework::level::kBenign;
}

}  // namespace norvane::app
