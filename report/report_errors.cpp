/*
 * Posts report errors to the thread's error state, registering their message texts on the first
 * post.
 */
#include "report/report_errors.h"

#include <mutex>

#include "drivers/error_state.h"
#include "text/messages.h"

namespace norvane::report {
namespace {

void RegisterTexts() {
  static std::once_flag once;
  // Threads may post at the same time: one registers while the others wait here until the texts
  // are in.
  std::call_once(once, [] {
    views::RegisterMessageText(kMetafileRecordTooLarge, "Metafile record too large in report");
    views::RegisterMessageText(kPrinterDeviceError, "Unexpected error opening printer device");
    views::RegisterMessageText(kReportAlreadyOpen, "Report is already open");
    // The 10 repeats kMaxBreakLevels of report/report_def.h as plain text; change both together.
    views::RegisterMessageText(kGroupsTooDeep, "Report breaks are nested more than 10 levels deep");
    views::RegisterMessageText(kPrintNotReport, "PRINT must only be called for reports");
    views::RegisterMessageText(kEndPageNotReport, "ENDPAGE must only be called for reports");
  });
}

}  // namespace

void PostReportError(int code, const std::string& detail) {
  RegisterTexts();
  drivers::PostErrorWithDetail(code, detail);
}

}  // namespace norvane::report
