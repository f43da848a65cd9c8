#pragma once
// The spreadsheet export procedure ("ExcelExportWindow"): the user picks a
// table, ticks the columns to export, gives each column an optional filter
// (typed, or built with the filter wizard), chooses the reading order, and
// "Export to CSV" writes the chosen columns of every accepted record as a
// workbook (named in a save dialog) and as the semicolon-delimited file
// ".\<table>_exp.csv".

#include <memory>
#include <string>
#include <vector>

#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "ui/list_source.h"
#include "ui/variable.h"
#include "ui/window_def.h"

namespace norvane::app {

namespace exporter {
inline constexpr int kKeyList = 3;
inline constexpr int kTableList = 4;
inline constexpr int kFieldList = 6;
inline constexpr int kFilter = 7;
inline constexpr int kWizard = 8;
inline constexpr int kExport = 10;
inline constexpr int kClose = 11;
// The field list's tick marks, which are also its icon numbers.
inline constexpr long kNotTicked = 1;
inline constexpr long kTicked = 2;
}  // namespace exporter

ui::WindowDef ExcelExportDef();

class ExcelExportWindow : public framework::WindowController {
 public:
  ExcelExportWindow();
  int init() override;
  int kill() override;
  int take_accepted() override;
  int take_new_selection() override;
  int take_field_event() override;

  // One entry of the field table (every field of every table) and of the
  // field list (the selected table's fields).
  struct Field {
    long FLDNULL = 0;
    std::string FLDNAME, FLDHEADER, FLDTYPE, FLDPICTURE;
    long FILEID = 0;
    long FLDICON = exporter::kTicked;
    std::string FLDFILTER;
  };
  struct Table {
    std::string FNAME;
    long ID = 0;
  };
  struct Key {
    std::string KEY;
    long FILEID = 0;
  };

 protected:
  // The filter wizard the "..." button calls: the filter text for a field.
  virtual std::string run_filter_wizard(const std::string& field, const std::string& picture);

 private:
  void select_table();
  // Shows the filter of the field list's selected row.
  void show_selected_field();
  void flip_tick_under_mouse();
  // Copies the selected field list row's tick and filter into the field table.
  void store_selected_field();
  void ask_wizard();
  void export_table();

  std::vector<Table> tables_;
  std::vector<Field> field_table_;
  std::vector<Field> field_list_;
  std::vector<Key> key_table_;
  std::vector<Key> key_list_;  // the orders offered for the selected table
  Table table_;        // the table list's selected entry
  std::string filter_; // QVFL:FLDFILTER of the selected field list row
  ui::TextVariable filter_use_{filter_};
  std::vector<std::unique_ptr<ui::ListSource>> sources_;
  framework::ToolbarDispatcher toolbar_;
};

// Runs the procedure on this thread until its window closes.
void RunExcelExport();

}  // namespace norvane::app
