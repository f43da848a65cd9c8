#include "ui/headless/headless_printer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace norvane::ui {
namespace {

constexpr int kDpi = 100;
constexpr int kOffset = 25;  // a quarter inch

std::mutex jobs_mutex;
std::vector<PrintedJob> jobs;

class PageTexts final : public report::Surface {
 public:
  void Draw(const report::DrawOp& op) override {
    if (op.kind == report::OpKind::kText) texts.push_back(op);
  }
  std::vector<std::string> Lines() {
    std::stable_sort(texts.begin(), texts.end(), [](const report::DrawOp& a, const report::DrawOp& b) {
      return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1;
    });
    std::vector<std::string> lines;
    for (const report::DrawOp& op : texts) lines.push_back(op.text);
    return lines;
  }
  std::vector<report::DrawOp> texts;
};

class FixedPrinter final : public report::PrintDevice {
 public:
  explicit FixedPrinter(const report::PaperRequest& paper) {
    int width = 0, height = 0;
    report::PaperSize(paper, width, height);
    sheet_.dpi_x = sheet_.dpi_y = kDpi;
    sheet_.offset_x = sheet_.offset_y = kOffset;
    sheet_.page_width = width * kDpi / 1000 - 2 * kOffset;
    sheet_.page_height = height * kDpi / 1000 - 2 * kOffset;
  }
  report::SheetGeometry Geometry() const override { return sheet_; }
  report::FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return true; }
  bool StartJob(const std::string& document, std::string&) override {
    std::lock_guard lock(jobs_mutex);
    jobs.push_back(PrintedJob{document, {}});
    job_ = jobs.size() - 1;
    return true;
  }
  report::Surface& StartPage() override {
    page_ = PageTexts();
    return page_;
  }
  void EndPage() override {
    std::lock_guard lock(jobs_mutex);
    jobs[job_].pages.push_back(page_.Lines());
  }
  // With NORVANE_PRINT_LOG naming a file, every page's texts are appended
  // to it, one per line, each page ended by a form feed: scripted sessions
  // read what was printed from there.
  void EndJob() override {
    const char* log = std::getenv("NORVANE_PRINT_LOG");
    if (!log || !*log) return;
    std::lock_guard lock(jobs_mutex);
    std::ofstream out(log, std::ios::app);
    for (const std::vector<std::string>& page : jobs[job_].pages) {
      for (const std::string& text : page) out << text << '\n';
      out << '\f' << '\n';
    }
  }

 private:
  report::SheetGeometry sheet_;
  report::FixedMetrics metrics_;
  PageTexts page_;
  size_t job_ = 0;
};

bool NoPrinter() {
  const char* printer = std::getenv("NORVANE_PRINTER");
  return printer && std::strcmp(printer, "none") == 0;
}

}  // namespace

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenPrinter(const PrinterSettings&,
                                                                        const report::PaperRequest& paper,
                                                                        std::string&) {
  if (NoPrinter()) return nullptr;
  return std::make_unique<FixedPrinter>(paper);
}

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenMemoryDevice(const report::PaperRequest& paper) {
  return report::MeasuringDevice(paper, 96);
}

std::unique_ptr<report::PrintDevice> HeadlessPrinterSystem::OpenPdf(const std::string&, const report::PaperRequest&) {
  return nullptr;
}

std::vector<PrintedJob> HeadlessPrintedJobs() {
  std::lock_guard lock(jobs_mutex);
  return jobs;
}

}  // namespace norvane::ui
