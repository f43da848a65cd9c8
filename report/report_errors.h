#pragma once
// The report engine's error codes, posted to the thread's error state
// (drivers/error_state.h) with their texts.

#include <string>

namespace norvane::report {

inline constexpr int kMetafileRecordTooLarge = 523;  // "Metafile record too large in report"
inline constexpr int kPrinterDeviceError = 524;      // "Unexpected error opening printer device"
inline constexpr int kReportAlreadyOpen = 525;       // "Report is already open"
inline constexpr int kGroupsTooDeep = 526;           // a definition nests more break levels than placement tracks
inline constexpr int kPrintNotReport = 538;          // "PRINT must only be called for reports"
inline constexpr int kEndPageNotReport = 539;        // "ENDPAGE must only be called for reports"

// Posts `code` with its text; `detail` (the system's text for 524) follows it.
void PostReportError(int code, const std::string& detail = {});

}  // namespace norvane::report
