#pragma once
// Printing on Qt PrintSupport: the system's printers (CUPS), PDF files
// through QPrinter's PDF output, and a screen-compatible image for
// measuring without a printer. Devices are used from the report's program
// thread; Qt paints on printers and images from any thread.

#include <memory>

#include "ui/printing.h"

namespace norvane::ui::qt {

class QtPrinterSystem final : public PrinterSystem {
 public:
  std::unique_ptr<report::PrintDevice> OpenPrinter(const PrinterSettings& settings, const report::PaperRequest& paper,
                                                   std::string& error) override;
  std::unique_ptr<report::PrintDevice> OpenMemoryDevice(const report::PaperRequest& paper) override;
  std::unique_ptr<report::PrintDevice> OpenPdf(const std::string& file, const report::PaperRequest& paper) override;
};

}  // namespace norvane::ui::qt
