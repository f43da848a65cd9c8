#pragma once
// The process manager: a view manager that reads every record of its view,
// in the view's order and under its filter, one at a time for a batch
// process or a report, and keeps a progress percentage in the caller's
// variable. Progress comes from a step distribution over a key value when
// one is given, else from the records taken over the records expected, or
// from the bytes read over the file's size when the file cannot count its
// records.

#include <cstdint>
#include <string>

#include "framework/view_manager.h"

namespace norvane::framework {

class StepDistribution;

class ProcessManager : public ViewManager {
 public:
  // ---- Virtual operations, after the view manager's ---------------------------------
  void kill() override;
  void reset(int components) override;
  void reset() override { reset(0); }
  // Reads the next record and, with `with_progress`, counts it and updates
  // the progress; answers the read's level.
  virtual int take_record(bool with_progress);
  virtual void take_locate() {}
  // Applies a query's filter; this system's processes have no query form.
  virtual void ask_query() {}
  // The derived process's work on the record just read.
  virtual int take_record_hook() { return 0; }

  // ---- Operations ------------------------------------------------------------------------
  // Progress by records taken: `records_to_process` 0 takes the file's record count.
  void init(drivers::FileDeclaration& view, RelationManager& primary, int progress_text, long records_to_process,
            std::uint8_t* percentile);
  // Progress by the place of `value_field` in the step distribution.
  void init(drivers::FileDeclaration& view, RelationManager& primary, int progress_text,
            const views::ValueRef& value_field, StepDistribution& steps, std::uint8_t* percentile);
  void show_progress();

  // ---- Fields ------------------------------------------------------------------------------
  long BYTESREAD = 0;
  long FILESIZE = 0;
  std::uint8_t CHILDREAD = 0;
  std::uint8_t* PERCENTILE = nullptr;
  int PTEXT = 0;
  int PBAR = 0;  // the progress bar showing PERCENTILE; 0 none
  long RECORDSPROCESSED = 0;
  long RECORDSTOPROCESS = 0;
  StepDistribution* STEPMGR = nullptr;
  views::ValueRef VALUEFIELD;
  std::uint8_t CASESENSITIVEVALUE = 0;

  // The percentage a run that ended shows: every record was taken, whatever
  // the filter let through.
  void complete_progress();

 private:
  void set_progress(int percent);
  std::string value_text();
  int percent_done();
  long expected_records_ = 0;  // RECORDSTOPROCESS as given at init (0: the file's count)
};

}  // namespace norvane::framework
