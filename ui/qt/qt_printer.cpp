/*
 * Measures text and draws report pages through Qt on a system printer, a PDF file or an image.
 * OpenPrinter and OpenPdf both wrap a configured QPrinter in the same device, whose metrics and
 * surface build their fonts alike, so that layout and drawing agree. StartJob opens the painter,
 * StartPage starts a new sheet after the first, and EndJob ends the painter and judges whether the
 * job succeeded. Without a printer, a memory device still measures but refuses jobs. Stored pages
 * are replayed on an image with the same drawing surface.
 */
#include "ui/qt/qt_printer.h"

#include <dlfcn.h>

#include <QDialogButtonBox>
#include <QFont>
#include <fstream>
#include <vector>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <string_view>

#include "report/page_file_player.h"
#include "ui/qt/qt_text.h"

namespace norvane::ui::qt {
namespace {

// The resolution pages are laid out and drawn at on a PDF file.
constexpr int kPdfDpi = 300;

// The height is in pixels of the device drawn on, so it has to be scaled to that device already.
// Qt refuses a pixel size below 1, hence the lower bound.
QFont FontOf(const report::FontSpec& spec) {
  QFont font(ToQt(spec.face));
  font.setPixelSize(std::max(1, spec.height));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  return font;
}

// The colour is packed with red in the high byte: 0xFF8000 gives 255, 128, 0.
QColor ColorOf(report::Color color) { return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

// Measures for the given device instead of the screen, so widths match what that device draws. The
// device is borrowed and must outlive the metrics.
class QtMetrics final : public report::FontMetrics {
 public:
  explicit QtMetrics(QPaintDevice* device) : device_(device) {}
  int TextWidth(const report::FontSpec& font, std::string_view text) override {
    return QFontMetrics(FontOf(font), device_).horizontalAdvance(ToQt(std::string(text)));
  }
  int LineHeight(const report::FontSpec& font) override { return QFontMetrics(FontOf(font), device_).height(); }

 private:
  QPaintDevice* device_;
};

// Draws operations with a painter whose origin is the printable area's corner.
class PainterSurface final : public report::Surface {
 public:
  explicit PainterSurface(QPainter& painter) : painter_(painter) {}
  void Draw(const report::DrawOp& op) override {
    // Each operation sets its own pen, brush and font, and the restore at the end keeps them from
    // reaching the next one.
    painter_.save();
    QPen pen(ColorOf(op.pen.color));
    pen.setWidth(op.pen.width);
    painter_.setPen(op.pen.none ? QPen(Qt::NoPen) : pen);
    painter_.setBrush(op.brush.none ? QBrush(Qt::NoBrush) : QBrush(ColorOf(op.brush.color)));
    switch (op.kind) {
      case report::OpKind::kText: {
        QFont font = FontOf(op.font);
        painter_.setFont(font);
        // Text takes the font's colour, replacing the pen set above for lines and outlines.
        painter_.setPen(ColorOf(op.font.color));
        QFontMetrics metrics(font, painter_.device());
        // Qt places text by its baseline, while the operation gives the top of the line: with y1
        // 100 and an ascent of 12 the baseline is 112.
        painter_.drawText(QPoint(op.x1, op.y1 + metrics.ascent()), ToQt(op.text));
        break;
      }
      case report::OpKind::kLine:
        painter_.drawLine(op.x1, op.y1, op.x2, op.y2);
        break;
      case report::OpKind::kRectangle:
        // A QRect made from two points includes both, while x2 and y2 lie just outside: x1 10 and
        // x2 20 give a rectangle 10 pixels wide.
        painter_.drawRect(QRect(QPoint(op.x1, op.y1), QPoint(op.x2 - 1, op.y2 - 1)));
        break;
      case report::OpKind::kImage:
        if (op.image && op.image->width > 0) {
          // The rows are packed at three bytes a pixel, so the row length is passed: Qt would
          // otherwise expect rows padded to four bytes, 16 instead of 15 for a width of 5. The
          // QImage uses the pixels in place, so they must stay until it is drawn.
          QImage image(op.image->rgb.data(), op.image->width, op.image->height, op.image->width * 3,
                       QImage::Format_RGB888);
          painter_.drawImage(QRect(QPoint(op.x1, op.y1), QPoint(op.x2 - 1, op.y2 - 1)), image);
        }
        break;
    }
    painter_.restore();
  }

 private:
  QPainter& painter_;
};

void ApplyPaper(QPrinter& printer, const report::PaperRequest& paper) {
  int width = 0, height = 0;
  // The size is asked for upright and Qt turns the page itself; a size already in landscape would
  // be turned twice.
  report::PaperRequest upright = paper;
  upright.landscape = false;
  report::PaperSize(upright, width, height);
  // PaperSize answers in thousandths of an inch: 8500 becomes 8.5 inches.
  printer.setPageSize(QPageSize(QSizeF(width / 1000.0, height / 1000.0), QPageSize::Inch));
  printer.setPageOrientation(paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Why a system printer would not print a job now, or nothing when it
// would. Qt's submission of a finished job ignores a refusal, so the queue
// is asked before the job starts: a stopped queue holds jobs and a
// rejecting one drops them. Qt does not tell whether a queue rejects
// jobs, so the print system's library that Qt prints through
// (loaded with Qt's print support) is asked for the queue's attributes.
std::string QueueRefusal(const std::string& queue) {
  // These two structures repeat the memory layout of the CUPS library's own, which are read
  // directly below. The order and types of their fields must not change.
  struct Option {
    char* name;
    char* value;
  };
  struct Destination {
    char* name;
    char* instance;
    int is_default;
    int option_count;
    Option* options;
  };
  using GetNamedDest = Destination* (*)(void* connection, const char* name, const char* instance);
  using FreeDests = void (*)(int count, Destination* destinations);
  // Opened on the first call and kept for the life of the process. When the library or one of its
  // functions is missing, the answer is empty and the job goes ahead.
  static void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  auto get = reinterpret_cast<GetNamedDest>(dlsym(library, "cupsGetNamedDest"));
  auto release = reinterpret_cast<FreeDests>(dlsym(library, "cupsFreeDests"));
  if (!get || !release) return {};
  // A printer named "queue/instance" is an instance of the queue.
  const std::string name_only = queue.substr(0, queue.find('/'));
  // The null connection stands for the default server. The destination belongs to this function,
  // so its values are copied into strings before it is released.
  Destination* destination = get(nullptr, name_only.c_str(), nullptr);
  if (!destination) return {};
  std::string state, accepting;
  for (int i = 0; i < destination->option_count; ++i) {
    std::string_view name = destination->options[i].name;
    const char* value = destination->options[i].value;
    if (!value) continue;
    if (name == "printer-state") state = value;
    if (name == "printer-is-accepting-jobs") accepting = value;
  }
  release(1, destination);
  constexpr const char* kStopped = "5";
  // A queue that is both rejecting and stopped is reported as rejecting. An attribute the queue
  // does not give leaves its string empty and counts as no refusal.
  if (accepting == "false") return queue + " is not accepting jobs";
  if (state == kStopped) return queue + " is stopped";
  return {};
}

// Whether a file ends with the end marker of a PDF file. Qt's PDF writer
// does not tell when its writes fail (a full disk): the file it finished
// must end with the marker.
bool EndsAsPdf(const std::string& file) {
  constexpr std::string_view kEnd = "%%EOF\n";
  std::ifstream in(file, std::ios::binary);
  // Reads just the last 6 bytes, the marker's length. For a missing file or one shorter than that
  // the stream fails, and the test of the stream below answers false.
  in.seekg(-static_cast<std::streamoff>(kEnd.size()), std::ios::end);
  std::string tail(kEnd.size(), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  return in && tail == kEnd;
}

// The order of the fields matters: the printer is created before the metrics that point to it, and
// destroyed after the painter that draws on it.
class QtPrintDevice final : public report::PrintDevice {
 public:
  explicit QtPrintDevice(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)), metrics_(printer_.get()) {}
  ~QtPrintDevice() override {
    // A job left open is ended here, while the printer still exists; its outcome is not reported.
    if (painter_.isActive()) painter_.end();
  }
  report::SheetGeometry Geometry() const override {
    report::SheetGeometry sheet;
    sheet.dpi_x = printer_->logicalDpiX();
    sheet.dpi_y = printer_->logicalDpiY();
    QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    // The page is the printable area and the offsets are its distance from the sheet's corner: a
    // sheet starting at 0 with its page at 75 gives an offset of 75.
    sheet.page_width = page.width(), sheet.page_height = page.height();
    sheet.offset_x = page.left() - paper.left(), sheet.offset_y = page.top() - paper.top();
    return sheet;
  }
  report::FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return true; }
  bool StartJob(const std::string& document, std::string& error) override {
    printer_->setDocName(ToQt(document));
    // Only a job for a system printer has a queue to ask. An empty answer means the queue does not
    // refuse.
    if (printer_->outputFormat() == QPrinter::NativeFormat) {
      error = QueueRefusal(FromQt(printer_->printerName()));
      if (!error.empty()) return false;
    }
    if (painter_.begin(printer_.get())) return true;
    error = JobFailure();
    return false;
  }
  report::Surface& StartPage() override {
    // Beginning the painter has already opened the first page, so the first call adds none; the
    // second finds pages_ at 1 and starts a new sheet. The same surface serves all pages.
    if (pages_++ > 0) printer_->newPage();
    return surface_;
  }
  void EndPage() override {}
  // The job is submitted (or its file finished) when the painter ends.
  bool EndJob(std::string& error) override {
    // A painter that is not active counts as ended. The state is read after the end, because that
    // is when the output is completed.
    const bool ended = !painter_.isActive() || painter_.end();
    const QPrinter::PrinterState state = printer_->printerState();
    const bool failed = !ended || state == QPrinter::Error || state == QPrinter::Aborted;
    const bool pdf = printer_->outputFormat() == QPrinter::PdfFormat;
    // For a PDF file a good state is not enough: the finished file must also carry its end marker.
    if (!failed && (!pdf || EndsAsPdf(FromQt(printer_->outputFileName())))) return true;
    error = JobFailure();
    return false;
  }

 private:
  // Why the job failed: the print system's refusal or the unwritable file.
  std::string JobFailure() const {
    // An output file name is set only for a PDF, so an empty one means the job was for a printer.
    const QString file = printer_->outputFileName();
    return file.isEmpty() ? "the print system did not accept the job" : "cannot write " + FromQt(file);
  }
  std::unique_ptr<QPrinter> printer_;
  QtMetrics metrics_;
  QPainter painter_;
  PainterSurface surface_{painter_};
  int pages_ = 0;
};

// Measures at the screen's resolution for a report that has no printer. The one-pixel image only
// gives the font metrics a device to refer to; nothing is drawn on it.
class ImageDevice final : public report::PrintDevice {
 public:
  explicit ImageDevice(const report::PaperRequest& paper) : metrics_(&image_) {
    int width = 0, height = 0;
    report::PaperSize(paper, width, height);
    sheet_.dpi_x = sheet_.dpi_y = report::kScreenDpi;
    // The paper is in thousandths of an inch. Multiplying first keeps the fraction: 8250 at 100
    // dots an inch gives 825, while dividing first would give 800.
    sheet_.page_width = width * report::kScreenDpi / 1000, sheet_.page_height = height * report::kScreenDpi / 1000;
    constexpr double kInchesPerMetre = 39.37;
    image_.setDotsPerMeterX(static_cast<int>(report::kScreenDpi * kInchesPerMetre));
    image_.setDotsPerMeterY(static_cast<int>(report::kScreenDpi * kInchesPerMetre));
  }
  report::SheetGeometry Geometry() const override { return sheet_; }
  report::FontMetrics& Metrics() override { return metrics_; }
  bool CanPrint() const override { return false; }
  bool StartJob(const std::string&, std::string& error) override {
    error = "no printer";
    return false;
  }
  report::Surface& StartPage() override { return nowhere_; }
  void EndPage() override {}
  bool EndJob(std::string&) override { return true; }

 private:
  struct Nowhere : report::Surface {
    void Draw(const report::DrawOp&) override {}
  };
  QImage image_{1, 1, QImage::Format_RGB32};
  report::SheetGeometry sheet_;
  QtMetrics metrics_;
  Nowhere nowhere_;
};

}  // namespace

std::unique_ptr<report::PrintDevice> QtPrinterSystem::OpenPrinter(const PrinterSettings& settings,
                                                                  const report::PaperRequest& paper, std::string&) {
  // A file is chosen only when it is both asked for and named; with an empty name the job goes to
  // a printer.
  if (settings.print_to_file && !settings.output_file.empty()) return OpenPdf(settings.output_file, paper);
  QPrinterInfo info = settings.printer.empty() ? QPrinterInfo::defaultPrinter()
                                               : QPrinterInfo::printerInfo(ToQt(settings.printer));
  // When the named or default printer cannot be found, the first one the system lists is taken.
  if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty()) info = QPrinterInfo::availablePrinters().front();
  if (info.isNull()) return nullptr;  // no printer: the report measures on the screen
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  ApplyPaper(*printer, paper);
  printer->setCopyCount(std::max(1, settings.copies));
  return std::make_unique<QtPrintDevice>(std::move(printer));
}

QImage RenderPageFile(const std::string& file, int width, int height) {
  // At least one pixel each way, since a painter cannot begin on an empty image.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::vector<std::uint8_t> bytes = report::ReadPageFile(file);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PainterSurface surface(painter);
  std::string error;
  report::PlayPageFile(bytes, surface, report::PlayTarget{image.width(), image.height(), 0, 0}, {}, error);
  return image;
}

std::unique_ptr<report::PrintDevice> QtPrinterSystem::OpenMemoryDevice(const report::PaperRequest& paper) {
  return std::make_unique<ImageDevice>(paper);
}

std::unique_ptr<report::PrintDevice> QtPrinterSystem::OpenPdf(const std::string& file,
                                                              const report::PaperRequest& paper) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(ToQt(file));
  printer->setResolution(kPdfDpi);
  // Without full page the painter's origin is the corner of the printable area, which is what
  // PainterSurface expects.
  printer->setFullPage(false);
  ApplyPaper(*printer, paper);
  return std::make_unique<QtPrintDevice>(std::move(printer));
}

PrintSetupDialog::PrintSetupDialog(const PrinterSettings& start, QWidget* owner)
    : QDialog(owner),
      start_(start),
      printer_(new QComboBox(this)),
      portrait_(new QRadioButton("Portrait", this)),
      landscape_(new QRadioButton("Landscape", this)),
      to_file_(new QCheckBox("Print to file", this)) {
  setWindowTitle("Print Setup");
  printer_->setObjectName("printer");
  printer_->addItems(QPrinterInfo::availablePrinterNames());
  QString current = start.printer.empty() ? QPrinterInfo::defaultPrinterName() : ToQt(start.printer);
  // A name not in the list is found at -1, which becomes 0, the first printer. With no printers
  // the box stays empty and is disabled.
  printer_->setCurrentIndex(std::max(0, printer_->findText(current)));
  printer_->setEnabled(printer_->count() > 0);
  (start.landscape ? landscape_ : portrait_)->setChecked(true);
  to_file_->setChecked(start.print_to_file);
  auto* orientation = new QHBoxLayout;
  orientation->addWidget(portrait_);
  orientation->addWidget(landscape_);
  auto* form = new QFormLayout;
  form->addRow("Printer:", printer_);
  form->addRow("Orientation:", orientation);
  form->addRow(to_file_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

PrinterSettings PrintSetupDialog::Chosen() const {
  // Starting from the settings given keeps those the dialog does not show, such as the copies and
  // the output file. With no printers listed, the stored printer name is kept as well.
  PrinterSettings chosen = start_;
  if (printer_->count() > 0) chosen.printer = FromQt(printer_->currentText());
  chosen.landscape = landscape_->isChecked();
  chosen.print_to_file = to_file_->isChecked();
  return chosen;
}

}  // namespace norvane::ui::qt
