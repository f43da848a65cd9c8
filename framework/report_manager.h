#pragma once
// The report manager: the window controller of a progress window that
// drives a process manager from the window's timer in time slices, opens
// the report on the first record, hands every record to the process and to
// further processors, routes the report's pages to the print preview and
// decides whether they are printed.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/window_controller.h"

namespace norvane::report {
class Report;
}

namespace norvane::framework {

class PrintPreview;
class ProcessManager;

// A further object that takes each record after the process manager.
class RecordProcessor {
 public:
  virtual ~RecordProcessor() = default;
  virtual int take_record() = 0;  // a level
  // False: the processor objects to the window closing.
  virtual bool take_close() { return true; }
};

// How the last run ended.
enum class RunResult { kNotRun, kDone, kNothing, kFailed };

class ReportManager : public WindowController {
 public:
  // ---- Virtual operations -------------------------------------------------------------
  int take_window_event() override;
  int take_accepted() override;
  int kill() override;
  virtual void end_report();
  virtual int next_record();
  virtual int open_report();
  virtual void open_failed();
  virtual int take_record();

  // ---- Operations -----------------------------------------------------------------------
  void init(ProcessManager& process, report::Report* report, PrintPreview* preview);
  RunResult result() const { return result_; }

  // ---- Fields ---------------------------------------------------------------------------
  std::uint8_t DEFEROPENREPORT = 0;
  std::uint16_t DEFERWINDOW = 0;
  std::uint8_t KEEPVISIBLE = 0;
  std::uint8_t OPENFAILED = 0;
  std::vector<RecordProcessor*> PROCESSORS;
  PrintPreview* PREVIEW = nullptr;
  std::vector<std::string> PREVIEWQUEUE;
  ProcessManager* PROCESS = nullptr;
  long RECORDSPERCYCLE = 1;
  int QUERYCONTROL = 0;
  report::Report* REPORT = nullptr;
  std::uint8_t SKIPPREVIEW = 0;
  long STARTTIME = 0;
  std::uint16_t TIMESLICE = 100;
  std::uint8_t WAITCURSOR = 0;
  std::int16_t ZOOM = 0;

 protected:
  // One timer tick's batch of records; answers a level.
  int take_timer();
  int take_close();
  void start();
  void stop_timer();

 private:
  RunResult result_ = RunResult::kNotRun;
  bool busy_cursor_ = false;
};

// Hundredths of a second from `start` to `now`, both standard times of
// the same day or of consecutive days (the clock wraps at midnight).
long ElapsedHundredths(long start, long now);

}  // namespace norvane::framework
