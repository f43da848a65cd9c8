#pragma once
// The report engine's printing host (report/print_device.h) on the window
// runtime: the printer devices come from the window system's printer
// system (Qt PrintSupport on the screen, a fixed-resolution surface
// headless), the user is told and asked through the runtime's dialogs. The
// program's printer settings (Printer()) choose the printer and its output.

#include <memory>
#include <optional>
#include <string>

#include "report/print_device.h"
#include "ui/dialogs.h"

namespace norvane::ui {

// What a window system offers for printing.
class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;
  // The printer the settings name (their printer, or the system's default),
  // printing to the settings' output file when they print to a file.
  // No printer at all: nullptr and an empty `error`.
  virtual std::unique_ptr<report::PrintDevice> OpenPrinter(const PrinterSettings& settings,
                                                           const report::PaperRequest& paper, std::string& error) = 0;
  virtual std::unique_ptr<report::PrintDevice> OpenMemoryDevice(const report::PaperRequest& paper) = 0;
  virtual std::unique_ptr<report::PrintDevice> OpenPdf(const std::string& file, const report::PaperRequest& paper) = 0;
};

// Chooses the printer system (the application does it with the window system).
void SetPrinterSystem(std::unique_ptr<PrinterSystem> system);

// The host that reports print through; call from a program thread.
report::PrintHost& ReportPrintHost();

// The message the user sees when nothing can be printed, and the title and
// filter of the dialog that asks for the PDF file instead.
inline constexpr const char* kPdfQuestion = "Print to a PDF file instead?";
inline constexpr const char* kPdfDialogTitle = "Print To PDF File...";
inline constexpr const char* kPdfFilter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";

}  // namespace norvane::ui
