#include "ui/headless/headless_printer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "ui/pdf_document.h"

namespace norvane::ui {
namespace {

constexpr int kDpi = 100;
constexpr int kOffset = 25;  // a quarter inch
constexpr double kPointsPerInch = 72;

std::mutex jobs_mutex;
std::vector<PrintedJob> jobs;

// A page's drawing as the page file player draws it.
class PageOps final : public report::Surface {
 public:
  void Draw(const report::DrawOp& op) override { ops.push_back(op); }
  // The texts, top to bottom and left to right.
  std::vector<std::string> Lines() const {
    std::vector<const report::DrawOp*> texts;
    for (const report::DrawOp& op : ops)
      if (op.kind == report::OpKind::kText) texts.push_back(&op);
    std::stable_sort(texts.begin(), texts.end(), [](const report::DrawOp* a, const report::DrawOp* b) {
      return a->y1 != b->y1 ? a->y1 < b->y1 : a->x1 < b->x1;
    });
    std::vector<std::string> lines;
    for (const report::DrawOp* op : texts) lines.push_back(op->text);
    return lines;
  }
  std::vector<report::DrawOp> ops;
};

// Draws a page's operations on a PDF page of the paper's size (thousandths
// of an inch): device units from the printable area's top left become
// points from the paper's. Pictures are left out.
class PdfPlacer {
 public:
  PdfPlacer(const report::SheetGeometry& sheet, int paper_width, int paper_height)
      : sheet_(sheet), width_(paper_width * kPointsPerInch / 1000), height_(paper_height * kPointsPerInch / 1000) {}
  void Draw(const std::vector<report::DrawOp>& ops, PdfDocument& pdf) const {
    pdf.StartPage(width_, height_);
    for (const report::DrawOp& op : ops) {
      const PdfPen pen{Down(op.pen.width), op.pen.color};
      switch (op.kind) {
        case report::OpKind::kText:
          pdf.Text(X(op.x1), Y(op.y1), PdfFont{Down(op.font.height), op.font.bold, op.font.italic, op.font.color},
                   op.text);
          break;
        case report::OpKind::kLine:
          if (!op.pen.none) pdf.Line(X(op.x1), Y(op.y1), X(op.x2), Y(op.y2), pen);
          break;
        case report::OpKind::kRectangle:
          pdf.Rectangle(X(op.x1), Y(op.y1), Across(op.x2 - op.x1), Down(op.y2 - op.y1), op.pen.none ? nullptr : &pen,
                        op.brush.none ? nullptr : &op.brush.color);
          break;
        case report::OpKind::kImage:
          break;
      }
    }
    pdf.EndPage();
  }

 private:
  double Across(int units) const { return units * kPointsPerInch / sheet_.dpi_x; }
  double Down(int units) const { return units * kPointsPerInch / sheet_.dpi_y; }
  double X(int x) const { return Across(sheet_.offset_x + x); }
  double Y(int y) const { return Down(sheet_.offset_y + y); }
  report::SheetGeometry sheet_;
  double width_, height_;
};

std::string CannotWrite(const std::string& file) { return "the file " + file + " cannot be written"; }

// The headless printer; with a file name it also writes the job's pages
// to that file as a PDF.
class FixedPrinter final : public report::PrintDevice {
 public:
  FixedPrinter(const report::PaperRequest& paper, std::string pdf_file) : pdf_file_(std::move(pdf_file)) {
    report::PaperSize(paper, width_, height_);
    sheet_.dpi_x = sheet_.dpi_y = kDpi;
    sheet_.offset_x = sheet_.offset_y = kOffset;
    sheet_.page_width = width_ * kDpi / 1000 - 2 * kOffset;
    sheet_.page_height = height_ * kDpi / 1000 - 2 * kOffset;
  }
  report::SheetGeometry Geometry() const override { return sheet_; }
  report::FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return true; }
  bool StartJob(const std::string& document, std::string& error) override {
    if (!pdf_file_.empty() && !pdf_.Open(pdf_file_)) {
      error = CannotWrite(pdf_file_);
      return false;
    }
    std::lock_guard lock(jobs_mutex);
    jobs.push_back(PrintedJob{document, {}});
    job_ = jobs.size() - 1;
    return true;
  }
  report::Surface& StartPage() override {
    page_ = PageOps();
    return page_;
  }
  void EndPage() override {
    if (!pdf_file_.empty()) PdfPlacer(sheet_, width_, height_).Draw(page_.ops, pdf_);
    std::lock_guard lock(jobs_mutex);
    jobs[job_].pages.push_back(page_.Lines());
  }
  // With NORVANE_PRINT_LOG naming a file, every page's texts are appended
  // to it, one per line, each page ended by a form feed: scripted sessions
  // read what was printed from there. A PDF file that cannot be finished
  // fails the job, and nothing is logged.
  bool EndJob(std::string& error) override {
    if (!pdf_file_.empty() && !pdf_.Close()) {
      error = CannotWrite(pdf_file_);
      return false;
    }
    const char* log = std::getenv("NORVANE_PRINT_LOG");
    if (!log || !*log) return true;
    std::lock_guard lock(jobs_mutex);
    std::ofstream out(log, std::ios::app);
    for (const std::vector<std::string>& page : jobs[job_].pages) {
      for (const std::string& text : page) out << text << '\n';
      out << '\f' << '\n';
    }
    return true;
  }

 private:
  int width_ = 0, height_ = 0;  // the paper, thousandths of an inch
  report::SheetGeometry sheet_;
  report::FixedMetrics metrics_;
  PageOps page_;
  size_t job_ = 0;
  std::string pdf_file_;
  PdfDocument pdf_;
};

bool NoPrinter() {
  const char* printer = std::getenv("NORVANE_PRINTER");
  return printer && std::strcmp(printer, "none") == 0;
}

}  // namespace

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenPrinter(const PrinterSettings& settings,
                                                                        const report::PaperRequest& paper,
                                                                        std::string&) {
  if (settings.print_to_file && !settings.output_file.empty()) return OpenPdf(settings.output_file, paper);
  if (NoPrinter()) return nullptr;
  return std::make_unique<FixedPrinter>(paper, "");
}

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenMemoryDevice(const report::PaperRequest& paper) {
  return report::MeasuringDevice(paper, report::kScreenDpi);
}

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenPdf(const std::string& file,
                                                                    const report::PaperRequest& paper) {
  return std::make_unique<FixedPrinter>(paper, file);
}

std::vector<PrintedJob> HeadlessPrintedJobs() {
  std::lock_guard lock(jobs_mutex);
  return jobs;
}

}  // namespace norvane::ui
