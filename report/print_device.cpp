/*
 * Works out paper sizes and supplies a device that measures without printing. MeasuringDevice
 * turns a paper request into a sheet in dots through PaperSize and gives it to Measuring, which
 * refuses print jobs, discards drawing and measures text with FixedMetrics.
 */
#include "report/print_device.h"

#include <utility>

#include "report/report_def.h"

namespace norvane::report {
namespace {

class Measuring final : public PrintDevice {
 public:
  explicit Measuring(SheetGeometry sheet) : sheet_(sheet) {}
  SheetGeometry Geometry() const override { return sheet_; }
  FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return false; }
  bool StartJob(const std::string&, std::string& error) override {
    error = "a measuring device prints nothing";
    return false;
  }
  Surface& StartPage() override { return nowhere_; }
  void EndPage() override {}
  bool EndJob(std::string&) override { return true; }

 private:
  struct Nowhere : Surface {
    void Draw(const DrawOp&) override {}
  };
  SheetGeometry sheet_;
  FixedMetrics metrics_;
  Nowhere nowhere_;
};

}  // namespace

int FixedMetrics::TextWidth(const FontSpec& font, std::string_view text) {
  return static_cast<int>(text.size()) * font.height / 2;
}

// Multiplies first, since 6 / 5 alone would be 1: a height of 12 gives 14.
int FixedMetrics::LineHeight(const FontSpec& font) { return font.height * 6 / 5; }

void PaperSize(const PaperRequest& paper, int& width, int& height) {
  // Both sides must be positive, or the paper number decides. 2100 tenths of a millimetre become
  // 8267 thousandths of an inch.
  if (paper.width > 0 && paper.height > 0) {
    width = static_cast<int>(paper.width * 1000L / 254), height = static_cast<int>(paper.height * 1000L / 254);
  } else if (paper.paper == static_cast<int>(Paper::kLetter)) {
    width = 8500, height = 11000;
  } else if (paper.paper == static_cast<int>(Paper::kLegal)) {
    width = 8500, height = 14000;
  } else {
    width = 8268, height = 11693;  // A4
  }
  // Turns custom sizes as well as numbered ones.
  if (paper.landscape) std::swap(width, height);
}

std::unique_ptr<PrintDevice> MeasuringDevice(const PaperRequest& paper, int dpi) {
  int width = 0, height = 0;
  PaperSize(paper, width, height);
  SheetGeometry sheet;
  sheet.dpi_x = sheet.dpi_y = dpi;
  // Fractions of a dot are dropped: 8268 thousandths at 96 dpi give 793. The offsets stay 0.
  sheet.page_width = static_cast<int>(width * static_cast<long>(dpi) / 1000);
  sheet.page_height = static_cast<int>(height * static_cast<long>(dpi) / 1000);
  return std::make_unique<Measuring>(sheet);
}

}  // namespace norvane::report
