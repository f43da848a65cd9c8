#pragma once
// What the report engine needs of the printing system beneath it: a device
// to measure and draw on, and a host that finds the default printer and
// talks to the user. The window runtime implements them (ui/printing.h);
// tests implement them with fixed measures.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "report/drawing.h"
#include "report/page_file.h"

namespace norvane::report {

// How wide and tall text is on a device, in its units.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual int TextWidth(const FontSpec& font, std::string_view text) = 0;
  // The height of one line of the font (character height and leading).
  virtual int LineHeight(const FontSpec& font) = 0;
};

// Measures of a fixed-pitch font: every character half the font's height
// wide, a line 6/5 of it. For devices without fonts of their own.
class FixedMetrics final : public FontMetrics {
 public:
  int TextWidth(const FontSpec& font, std::string_view text) override;
  int LineHeight(const FontSpec& font) override;
};

// A printer, a PDF file, or a memory device that only measures. Until
// StartJob it only tells its measures.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual SheetGeometry Geometry() const = 0;
  virtual FontMetrics& Metrics() = 0;
  // False for a device that cannot print (a memory device).
  virtual bool CanPrint() const = 0;
  // Starts the print job; false when the system refused it (the reason
  // in `error`).
  virtual bool StartJob(const std::string& document, std::string& error) = 0;
  // A page's drawing surface, in device units from the printable area's
  // top left; valid until EndPage.
  virtual Surface& StartPage() = 0;
  virtual void EndPage() = 0;
  // Ends the print job; false when it did not complete (the reason in
  // `error`): the system refused the finished job or its file could not
  // be written.
  virtual bool EndJob(std::string& error) = 0;
};

// The paper and orientation a report asks for. A custom size is in tenths
// of a millimetre.
struct PaperRequest {
  int paper = 9;  // the paper size number, 9 = A4
  bool landscape = false;
  int width = 0, height = 0;  // a custom size; 0: the numbered paper
};

class PrintHost {
 public:
  virtual ~PrintHost() = default;
  // A device for the selected (or default) printer with the report's paper.
  // No printer at all: nullptr and an empty `error`; any other failure:
  // nullptr and the system's text.
  virtual std::unique_ptr<PrintDevice> OpenPrinter(const PaperRequest& paper, std::string& error) = 0;
  // A device compatible with the screen, for measuring without a printer;
  // nullptr when the host has none (the report then measures on a
  // MeasuringDevice at kScreenDpi).
  virtual std::unique_ptr<PrintDevice> OpenMemoryDevice(const PaperRequest& paper) = 0;
  // Tells the user why nothing can be printed (`reason`) and offers to
  // print to a PDF file instead: the file's name, or nothing when declined.
  virtual std::optional<std::string> OfferPdf(std::string_view reason) = 0;
  // Tells the user why the job was not printed, when nothing can be offered.
  virtual void TellFailure(std::string_view reason) = 0;
  // A device that writes the pages to a PDF file; nullptr when it cannot.
  virtual std::unique_ptr<PrintDevice> OpenPdf(const std::string& file, const PaperRequest& paper) = 0;
};

// The paper's size in thousandths of an inch, turned if landscape.
void PaperSize(const PaperRequest& paper, int& width, int& height);

// The resolution a report without a printer is laid out at.
inline constexpr int kScreenDpi = 96;

// A device that only measures: `dpi` dots per inch, the whole paper
// printable, fixed-pitch font measures.
std::unique_ptr<PrintDevice> MeasuringDevice(const PaperRequest& paper, int dpi);

}  // namespace norvane::report
