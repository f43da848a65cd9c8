/*
 * Runs a report from window events: opening the window starts the run, timer ticks process batches
 * of records, and closing the window ends the report. One record is always read ahead: open_report
 * reads the first, and take_record processes the one in hand before it reads the next. The end of
 * the run is signalled by posting the close event, and result_ then tells end_report whether the
 * pages may be previewed and printed.
 */
#include "framework/report_manager.h"

#include "framework/error_manager.h"
#include "framework/print_preview.h"
#include "framework/process_manager.h"
#include "report/report.h"
#include "text/dates.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

}  // namespace

long ElapsedHundredths(long start, long now) {
  // Corrects for a single midnight: from 8,639,900 to 100 the difference is -8,639,800, and adding
  // a day of 8,640,000 gives 200, two seconds.
  long elapsed = now - start;
  return elapsed < 0 ? elapsed + kHundredthsPerDay : elapsed;
}

void ReportManager::init(ProcessManager& process, report::Report* report, PrintPreview* preview) {
  PROCESS = &process;
  REPORT = report;
  PREVIEW = preview;
  if (PREVIEW) PREVIEW->init(PREVIEWQUEUE);
  RECORDSPERCYCLE = 1;
  TIMESLICE = 100;
  PROCESSORS.clear();
}

void ReportManager::start() {
  if (!DEFEROPENREPORT) open_report();
  if (!DEFERWINDOW) return;
  if (WAITCURSOR && !busy_cursor_) {
    ui::PushBusyCursor();
    busy_cursor_ = true;
  }
  STARTTIME = views::Clock();
  ui::SetNumber(0, ui::prop::kHide, 1);
}

int ReportManager::open_report() {
  PROCESS->reset();
  const int read = next_record();
  // Cleared after the first read, because next_record checks it to decide whether to post the
  // close event itself. Later ticks then skip the opening.
  DEFEROPENREPORT = 0;
  if (read != level::kBenign) {
    open_failed();
    return read;
  }
  OPENFAILED = 0;
  result_ = RunResult::kNotRun;
  if (REPORT) {
    REPORT->SetPreviewQueue(PREVIEW ? &PREVIEWQUEUE : nullptr);
    if (!REPORT->Open()) {
      open_failed();
      return level::kFatal;
    }
  }
  return level::kBenign;
}

void ReportManager::open_failed() {
  if (ERRORS) ERRORS->raise(message::kNoRecords);
  OPENFAILED = 1;
  result_ = RunResult::kNothing;
  stop_timer();
  ui::Post(ui::event::kCloseWindow);
}

int ReportManager::next_record() {
  const int read = PROCESS->take_record(true);
  if (read == level::kBenign) return level::kBenign;
  int answer = level::kFatal;
  if (read == level::kNotify && PROCESS->RECORDSPROCESSED > 0) {
    // Every record the view let through was taken: the run is at its end,
    // whatever share of the file the filter passed.
    PROCESS->complete_progress();
    answer = level::kNotify;
    result_ = RunResult::kDone;
  } else {
    // The view ending before any record was processed gives kNothing; other failures give kFailed.
    result_ = read == level::kNotify ? RunResult::kNothing : RunResult::kFailed;
  }
  // The first read of a run reports its failure through open_failed.
  if (!DEFEROPENREPORT) ui::Post(ui::event::kCloseWindow);
  return answer;
}

int ReportManager::take_record() {
  const int own = PROCESS->take_record_hook();
  if (own == level::kFatal) {
    stop_timer();
    ui::Post(ui::event::kCloseWindow);
    return own;
  }
  // A kNotify from the hook skips the processors for this record, and one from a processor skips
  // those after it. Either way the run goes on to the next record; kFatal ends it.
  if (own != level::kNotify) {
    for (RecordProcessor* processor : PROCESSORS) {
      const int result = processor->take_record();
      if (result == level::kFatal) {
        stop_timer();
        ui::Post(ui::event::kCloseWindow);
        return result;
      }
      if (result == level::kNotify) break;
    }
  }
  if (next_record() != level::kBenign) {
    stop_timer();
    return level::kNotify;
  }
  return level::kBenign;
}

void ReportManager::stop_timer() { ui::SetTimer(0); }

int ReportManager::take_timer() {
  if (DEFEROPENREPORT && open_report() != level::kBenign) return level::kNotify;
  if (OPENFAILED) return level::kNotify;
  const long start_count = PROCESS->RECORDSPROCESSED;
  const long start_time = views::Clock();
  // DEFERWINDOW is in seconds: with 3, the window appears on the first tick more than 300
  // hundredths after the start.
  if (DEFERWINDOW && ElapsedHundredths(STARTTIME, start_time) > DEFERWINDOW * 100L) {
    ui::SetNumber(0, ui::prop::kHide, 0);
    DEFERWINDOW = 0;
  }
  long used = 0;
  for (;;) {
    while (PROCESS->RECORDSPROCESSED - start_count < RECORDSPERCYCLE) {
      if (int result = take_record()) return result == level::kFatal ? level::kNotify : result;
    }
    used = ElapsedHundredths(start_time, views::Clock());
    // Tunes the batch to the time slice. With TIMESLICE 100 it doubles below 80 used, the tick
    // ends from 50 on, and above 150 the batch is halved. A batch of 8 done in 30 grows to 16, and
    // 8 more records follow in the same tick, as start_count stays fixed.
    if (5 * used < 4 * TIMESLICE) RECORDSPERCYCLE *= 2;
    if (2 * used >= TIMESLICE) break;
  }
  if (2 * used > 3 * TIMESLICE && RECORDSPERCYCLE > 1) RECORDSPERCYCLE /= 2;
  return level::kBenign;
}

int ReportManager::take_close() {
  if (busy_cursor_) {
    ui::PopBusyCursor();
    busy_cursor_ = false;
  }
  if (!KEEPVISIBLE && WINDOW) ui::SetNumber(0, ui::prop::kHide, 1);
  for (RecordProcessor* processor : PROCESSORS)
    if (!processor->take_close()) return level::kNotify;
  end_report();
  // Catches a report that end_report left open, either because the run was not done or because
  // there is no preview.
  if (REPORT && REPORT->IsOpen()) REPORT->Close();
  return level::kBenign;
}

int ReportManager::take_window_event() {
  switch (ui::CurrentEvent()) {
    case ui::event::kOpenWindow:
      start();
      break;
    case ui::event::kTimer:
      if (int result = take_timer()) return result;
      break;
    case ui::event::kCloseWindow:
      if (int result = take_close()) return result;
      break;
    default: break;
  }
  return WindowController::take_window_event();
}

int ReportManager::take_accepted() {
  if (QUERYCONTROL && ui::AcceptedControl() == QUERYCONTROL) PROCESS->ask_query();
  return WindowController::take_accepted();
}

void ReportManager::end_report() {
  if (!REPORT || !PREVIEW || !REPORT->IsOpen()) return;
  if (result_ != RunResult::kDone) {
    REPORT->SetFlushPreview(false);
    return;
  }
  REPORT->EndPage();
  // With SKIPPREVIEW set, display is not called and the pages are printed. The flush choice must
  // be made before Close.
  const bool print = SKIPPREVIEW || PREVIEW->display(ZOOM);
  REPORT->SetFlushPreview(print);
  REPORT->Close();
  PREVIEWQUEUE.clear();
}

int ReportManager::kill() {
  if (DEAD || !PROCESS) return level::kNotify;
  if (REPORT && REPORT->IsOpen()) REPORT->Close();
  PREVIEWQUEUE.clear();
  if (PREVIEW) PREVIEW->kill();
  PROCESS->kill();
  PROCESSORS.clear();
  return WindowController::kill();
}

}  // namespace norvane::framework
