#pragma once
// Printing on Qt PrintSupport: the system's printers (CUPS), PDF files
// through QPrinter's PDF output, and a screen-compatible image for
// measuring without a printer. Devices are used from the report's program
// thread; Qt paints on printers and images from any thread.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QRadioButton>
#include <memory>
#include <string>

#include "ui/printing.h"

namespace norvane::ui::qt {

class QtPrinterSystem final : public PrinterSystem {
 public:
  std::unique_ptr<report::PrintDevice> OpenPrinter(const PrinterSettings& settings, const report::PaperRequest& paper,
                                                   std::string& error) override;
  std::unique_ptr<report::PrintDevice> OpenMemoryDevice(const report::PaperRequest& paper) override;
  std::unique_ptr<report::PrintDevice> OpenPdf(const std::string& file, const report::PaperRequest& paper) override;
};

// A page file drawn on a white sheet of `width` by `height` pixels, the
// whole page scaled to it (how the print preview shows a page at any zoom).
// A file that cannot be read or played gives what was drawn before the fault.
QImage RenderPageFile(const std::string& file, int width, int height);

// The printer set-up dialog: the printer (the system's printers, the
// settings' one or else the default chosen), the orientation, and
// whether to print to a file.
class PrintSetupDialog final : public QDialog {
 public:
  PrintSetupDialog(const PrinterSettings& start, QWidget* owner);
  // The settings as the user left them in the dialog.
  PrinterSettings Chosen() const;

 private:
  PrinterSettings start_;
  QComboBox* printer_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  QCheckBox* to_file_;
};

}  // namespace norvane::ui::qt
