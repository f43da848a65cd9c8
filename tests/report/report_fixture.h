#pragma once
// A printing system of fixed measures for the report engine's tests: a
// printer device that keeps what each page drew, and a host that can have
// no printer, fail, refuse jobs and offer a PDF file.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/print_device.h"

namespace norvane::report::testing {

// What a surface was given, in order.
struct DrawnPage : Surface {
  std::vector<DrawOp> ops;
  void Draw(const DrawOp& op) override { ops.push_back(op); }
  // The texts, top to bottom and left to right, separated by blanks.
  std::string Texts() const {
    std::vector<const DrawOp*> texts;
    for (const DrawOp& op : ops)
      if (op.kind == OpKind::kText) texts.push_back(&op);
    std::stable_sort(texts.begin(), texts.end(), [](const DrawOp* a, const DrawOp* b) {
      return a->y1 != b->y1 ? a->y1 < b->y1 : a->x1 < b->x1;
    });
    std::string joined;
    for (const DrawOp* op : texts) joined += (joined.empty() ? "" : " ") + op->text;
    return joined;
  }
};

struct DeviceLog {
  std::vector<DrawnPage> pages;
  std::string document;
  int jobs_started = 0, jobs_ended = 0;
  // Every page's texts, pages separated by " | ".
  std::string Texts() const {
    std::string joined;
    for (const DrawnPage& page : pages) joined += (joined.empty() ? "" : " | ") + page.Texts();
    return joined;
  }
};

inline SheetGeometry TestSheet() {
  SheetGeometry sheet;
  sheet.dpi_x = sheet.dpi_y = 100;
  sheet.page_width = 800, sheet.page_height = 1000;
  sheet.offset_x = 20, sheet.offset_y = 30;
  return sheet;
}

class TestDevice : public PrintDevice {
 public:
  TestDevice(DeviceLog& log, SheetGeometry sheet, bool can_print = true, bool refuses = false, bool fails_end = false)
      : log_(log), sheet_(sheet), can_print_(can_print), refuses_(refuses), fails_end_(fails_end) {}
  SheetGeometry Geometry() const override { return sheet_; }
  FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return can_print_; }
  bool StartJob(const std::string& document, std::string& error) override {
    if (refuses_) {
      error = "queue stopped";
      return false;
    }
    log_.document = document;
    ++log_.jobs_started;
    return true;
  }
  Surface& StartPage() override { return log_.pages.emplace_back(); }
  void EndPage() override {}
  bool EndJob(std::string& error) override {
    if (fails_end_) {
      error = "job rejected";
      return false;
    }
    ++log_.jobs_ended;
    return true;
  }

 private:
  DeviceLog& log_;
  SheetGeometry sheet_;
  FixedMetrics metrics_;
  bool can_print_, refuses_, fails_end_;
};

class TestHost : public PrintHost {
 public:
  enum class Printer { kPresent, kNone, kBroken, kRefusing, kFailingAtEnd };
  Printer printer = Printer::kPresent;
  SheetGeometry sheet = TestSheet();
  // The files the user chooses, one per offer; then the user declines. A
  // file under /unwritable cannot be written, one under /unfinished fails
  // at the job's end.
  std::vector<std::string> pdf_answers;
  std::vector<std::string> offers;        // the reasons the user was told with an offer
  std::vector<std::string> failures;      // the reasons told without one
  std::vector<PaperRequest> papers;
  DeviceLog printed, pdf;

  std::unique_ptr<PrintDevice> OpenPrinter(const PaperRequest& paper, std::string& error) override {
    papers.push_back(paper);
    if (printer == Printer::kNone) return nullptr;
    if (printer == Printer::kBroken) {
      error = "the printer driver is missing";
      return nullptr;
    }
    return std::make_unique<TestDevice>(printed, sheet, true, printer == Printer::kRefusing,
                                        printer == Printer::kFailingAtEnd);
  }
  std::unique_ptr<PrintDevice> OpenMemoryDevice(const PaperRequest&) override {
    SheetGeometry screen = sheet;
    screen.dpi_x = screen.dpi_y = 96;
    return std::make_unique<TestDevice>(printed, screen, false);
  }
  std::optional<std::string> OfferPdf(std::string_view reason) override {
    offers.emplace_back(reason);
    if (offers.size() > pdf_answers.size()) return std::nullopt;
    return pdf_answers[offers.size() - 1];
  }
  void TellFailure(std::string_view reason) override { failures.emplace_back(reason); }
  std::unique_ptr<PrintDevice> OpenPdf(const std::string& file, const PaperRequest&) override {
    if (file.starts_with("/unwritable/")) return nullptr;
    SheetGeometry paper = sheet;
    paper.dpi_x = paper.dpi_y = 300;
    paper.page_width = (sheet.page_width + 2 * sheet.offset_x) * 3;
    paper.page_height = (sheet.page_height + 2 * sheet.offset_y) * 3;
    paper.offset_x = paper.offset_y = 0;
    return std::make_unique<TestDevice>(pdf, paper, true, false, file.starts_with("/unfinished/"));
  }
};

}  // namespace norvane::report::testing
