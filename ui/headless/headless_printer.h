#pragma once
// Printing on the headless window system: the printer is a surface of a
// fixed resolution (the paper at 100 dots per inch, its printable area a
// quarter inch in) that keeps the texts of the pages printed on it. When
// the printer settings print to a file, or a report without a printer is
// printed to a PDF file, the same pages are also written to that file as a
// PDF (ui/pdf_document.h). With NORVANE_PRINTER=none in the environment
// there is no printer.

#include <mutex>
#include <string>
#include <vector>

#include "ui/printing.h"

namespace norvane::ui {

// One printed job: its document name and every page's texts, top to bottom.
struct PrintedJob {
  std::string document;
  std::vector<std::vector<std::string>> pages;
};

class HeadlessPrinterSystem final : public PrinterSystem {
 public:
  std::unique_ptr<report::PrintDevice> OpenPrinter(const PrinterSettings& settings, const report::PaperRequest& paper,
                                                   std::string& error) override;
  std::unique_ptr<report::PrintDevice> OpenMemoryDevice(const report::PaperRequest& paper) override;
  std::unique_ptr<report::PrintDevice> OpenPdf(const std::string& file, const report::PaperRequest& paper) override;
};

// The jobs printed headless so far, oldest first.
std::vector<PrintedJob> HeadlessPrintedJobs();

}  // namespace norvane::ui
