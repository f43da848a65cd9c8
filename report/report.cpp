#include "report/report.h"

#include <algorithm>
#include <fstream>

#include "platform/file.h"
#include "report/report_errors.h"
#include "text/pictures.h"

namespace norvane::report {
namespace {

// Thousandths of an inch in a tenth of a millimetre: 254 tenths are 1000.
int ThousandthsToTenthMillimetres(int thousandths) { return static_cast<int>(thousandths * 254L / 1000); }

// A length in the report's units as device units at `dpi`.
int ToDevice(int length, Units units, int dpi) {
  switch (units) {
    case Units::kThousandths: return static_cast<int>(length * static_cast<long>(dpi) / 1000);
    case Units::kPoints: return static_cast<int>(length * static_cast<long>(dpi) / 72);
    case Units::kPixels: return length;
  }
  return length;
}

// The report's paper as the printer is asked for it.
PaperRequest PaperOf(const ReportDef& def) {
  PaperRequest paper;
  paper.paper = static_cast<int>(def.paper);
  paper.landscape = def.landscape;
  if (def.paper == Paper::kCustom) {
    paper.width = ThousandthsToTenthMillimetres(def.paper_width);
    paper.height = ThousandthsToTenthMillimetres(def.paper_height);
  }
  return paper;
}

int BreakDepth(const ReportDef& def, int level) {
  int depth = 0;
  // A parent chain longer than the list of breaks has a loop in it.
  for (int at = level; at >= 0 && depth <= static_cast<int>(def.breaks.size()); at = def.breaks[at].parent) ++depth;
  return depth;
}

bool ValidBreak(const ReportDef& def, int level) {
  return level >= -1 && level < static_cast<int>(def.breaks.size());
}

}  // namespace

ReportControl& BandDef::Add(ReportControlKind kind, int x, int y, int width, int height, std::string text) {
  ReportControl& control = controls.emplace_back();
  control.kind = kind;
  control.x = x, control.y = y, control.width = width, control.height = height;
  control.text = std::move(text);
  return control;
}

Report::Report(const ReportDef& definition, PrintHost& host) : def_(definition), host_(host) {}

Report::~Report() { Close(); }

// ---- Opening ------------------------------------------------------------------

bool Report::Open() {
  if (open_) {
    PostReportError(kReportAlreadyOpen);
    return false;
  }
  for (size_t level = 0; level < def_.breaks.size(); ++level) {
    if (!ValidBreak(def_, def_.breaks[level].parent) || BreakDepth(def_, static_cast<int>(level)) > kMaxBreakLevels) {
      PostReportError(kGroupsTooDeep);
      return false;
    }
  }
  PaperRequest paper = PaperOf(def_);
  std::string error;
  device_ = host_.OpenPrinter(paper, error);
  if (!device_) {
    if (!error.empty()) {
      PostReportError(kPrinterDeviceError, error);
      return false;
    }
    device_ = host_.OpenMemoryDevice(paper);  // no printer: measure as the screen does
    if (!device_) device_ = MeasuringDevice(paper, kScreenDpi);
  }
  sheet_ = device_->Geometry();
  // A device of 10 dots per inch or less prints characters, not drawings.
  text_printer_ = sheet_.dpi_y <= 10;
  body_.left = ToX(def_.body_x);
  body_.top = ToY(def_.body_y);
  body_.right = body_.left + ToX(def_.body_width);
  body_.bottom = body_.top + ToY(def_.body_height);
  page_ = 1;
  pending_.clear();
  active_.clear();
  page_open_ = job_started_ = failed_ = false;
  last_footer_.reset();
  open_ = true;
  return true;
}

int Report::ToX(int units) const { return ToDevice(units, def_.units, sheet_.dpi_x); }
int Report::ToY(int units) const { return ToDevice(units, def_.units, sheet_.dpi_y); }

// ---- Recording bands ----------------------------------------------------------

Drawing Report::Record(const BandDef& band) {
  Drawing drawing;
  drawing.width = band.width > 0 ? ToX(band.width) : body_.width();
  drawing.height = ToY(band.height);
  for (const ReportControl& control : band.controls) DrawControl(control, drawing);
  return drawing;
}

std::shared_ptr<const Drawing> Report::RecordOptional(const std::optional<BandDef>& band) {
  if (!band) return nullptr;
  return std::make_shared<const Drawing>(Record(*band));
}

void Report::DrawControl(const ReportControl& control, Drawing& drawing) {
  DrawOp op;
  op.x1 = ToX(control.x), op.y1 = ToY(control.y);
  op.x2 = op.x1 + ToX(control.width), op.y2 = op.y1 + ToY(control.height);
  op.pen.width = ToX(control.line_width);
  op.pen.color = control.color;
  switch (control.kind) {
    case ReportControlKind::kLine:
      op.kind = OpKind::kLine;
      break;
    case ReportControlKind::kBox:
      op.kind = OpKind::kRectangle;
      op.brush.none = !control.fill;
      op.brush.color = control.fill.value_or(kWhite);
      break;
    case ReportControlKind::kImage:
      op.kind = OpKind::kImage;
      op.image = control.image;
      break;
    case ReportControlKind::kString:
    case ReportControlKind::kField:
    case ReportControlKind::kPageNumber: {
      op.kind = OpKind::kText;
      op.font.face = control.font_face;
      op.font.height = static_cast<int>(control.font_points * static_cast<long>(sheet_.dpi_y) / 72);
      op.font.bold = control.bold, op.font.italic = control.italic;
      op.font.color = control.color;
      if (control.kind == ReportControlKind::kString) {
        op.text = control.text;
      } else if (control.kind == ReportControlKind::kField) {
        std::string value = control.value ? control.value() : std::string();
        op.text = TrimBlanks(views::FormatValue(views::CompilePicture(control.picture), value));
      } else {
        op.has_marker = true;
        op.marker.picture = control.picture;
        ShowPageNumber(op, page_);
      }
      FontMetrics& metrics = device_->Metrics();
      int width = metrics.TextWidth(op.font, op.text);
      int room = op.x2 - op.x1;
      if (control.align == Align::kRight) op.x1 += room - width;
      if (control.align == Align::kCenter) op.x1 += (room - width) / 2;
      op.x2 = op.x1 + width;
      op.y2 = op.y1 + metrics.LineHeight(op.font);
      break;
    }
  }
  drawing.ops.push_back(std::move(op));
}

// ---- Printing bands and breaks --------------------------------------------------

bool Report::Print(int detail) {
  if (!open_ || detail < 0 || detail >= static_cast<int>(def_.details.size())) {
    PostReportError(kPrintNotReport);
    return false;
  }
  if (failed_) return true;  // a failed or cancelled job prints nothing more
  const DetailDef& band = def_.details[detail];
  int group = ValidBreak(def_, band.group) ? band.group : -1;
  // Close the levels that do not enclose the band, innermost first.
  while (!active_.empty() && !Enclosed(active_.front().index, group)) CloseBreak();
  // Then the outermost level whose value changed, with every level inside it.
  for (size_t outer = active_.size(); outer-- > 0;) {
    const BreakDef& level = def_.breaks[active_[outer].index];
    std::string value = level.variable ? level.variable() : std::string();
    if (value == active_[outer].value) continue;
    for (size_t closing = 0; closing <= outer; ++closing) CloseBreak();
    break;
  }
  // Open the enclosing levels that are not active, outermost first.
  std::vector<int> chain;
  for (int at = group; at >= 0; at = def_.breaks[at].parent) chain.push_back(at);
  for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
    bool active = std::any_of(active_.begin(), active_.end(), [&](const ActiveBreak& b) { return b.index == *level; });
    if (!active) OpenBreak(*level);
  }
  PrintBand(&band.band, false, false);
  return true;
}

// Whether break `level` is `group` or encloses it.
bool Report::Enclosed(int level, int group) const {
  for (int at = group; at >= 0; at = def_.breaks[at].parent)
    if (at == level) return true;
  return false;
}

void Report::OpenBreak(int level) {
  const BreakDef& definition = def_.breaks[level];
  active_.insert(active_.begin(), ActiveBreak{level, definition.variable ? definition.variable() : std::string()});
  PrintBand(definition.header ? &*definition.header : nullptr, true, false);
}

void Report::CloseBreak() {
  const BreakDef& definition = def_.breaks[active_.front().index];
  // The footer's totals are final now: it is recorded before the level goes.
  PrintBand(definition.footer ? &*definition.footer : nullptr, false, true);
  active_.erase(active_.begin());
}

void Report::CloseAllBreaks() {
  while (!active_.empty()) CloseBreak();
}

void Report::PrintBand(const BandDef* band, bool group_begin, bool group_end) {
  PrintedBand printed;
  printed.def = band;
  if (band) {
    printed.drawing = Record(*band);
    printed.with_next = band->with_next;
    printed.page_before = band->page_before;
    printed.page_after = band->page_after;
    printed.alone = band->alone;
    printed.absolute = band->absolute;
    printed.not_splittable = band->not_splittable;
  }
  printed.height = printed.start_height = printed.drawing.height;
  printed.header = RecordOptional(def_.header);
  printed.footer = RecordOptional(def_.footer);
  printed.group_begin = group_begin;
  printed.group_end = group_end;
  Place(std::move(printed));
}

// ---- Placing ----------------------------------------------------------------------

bool Report::Flows(const PrintedBand& band) {
  return band.def && !band.absolute && !band.alone && !band.page_before && !band.page_after &&
         !band.group_begin && !band.group_end && band.drawing.width > 0;
}

void Report::Place(PrintedBand band) {
  if (band.page_before || band.alone) {
    PlaceAll();
    NextPageNumber(band.page_before);
  }
  bool marks = band.group_begin || band.group_end || band.page_before || band.page_after || band.alone;
  if (band.drawing.height == 0 && !marks) {
    // A band of no size only brings the footer values up to date.
    if (!pending_.empty()) pending_.back().footer = band.footer;
    else last_footer_ = page_footer_ = band.footer;
    return;
  }
  if (!pending_.empty()) {
    PrintedBand& previous = pending_.back();
    if (Flows(previous) && Flows(band) && previous.column + previous.drawing.width + band.drawing.width <= body_.width()) {
      previous.side_by_side = true;
      band.column = previous.column + previous.drawing.width;
      band.height = band.start_height = std::max(band.height, previous.height);
    }
  }
  pending_.push_back(std::move(band));
  const PrintedBand& placed = pending_.back();
  if (placed.def && placed.def->with_prior > 0) BindPrior(placed.def->with_prior);
  if (placed.page_after || placed.alone) {
    std::optional<int> number = placed.page_after;
    PlaceAll();
    NextPageNumber(number);
  } else if (PendingHeight() > 2L * body_.height()) {
    PlacePending(false);
  }
}

void Report::NextPageNumber(const std::optional<int>& number) {
  if (number && *number > 0) page_ = *number;
}

// With-prior n: the n bands before the last bind to what follows them; a
// whole nested group counts as one of them.
void Report::BindPrior(int count) {
  int at = static_cast<int>(pending_.size()) - 2;
  for (int bound = 0; bound < count && at >= 0; ++bound) {
    pending_[at].with_next = std::max(pending_[at].with_next, 1);
    if (pending_[at].group_end) {
      int depth = 0;
      for (; at >= 0; --at) {
        depth += pending_[at].group_end ? 1 : 0;
        depth -= pending_[at].group_begin ? 1 : 0;
        if (depth == 0) break;
      }
    }
    --at;
  }
}

int Report::Contribution(const PrintedBand& band, bool starts_page) const {
  if (band.absolute || band.side_by_side) return 0;
  return starts_page ? band.start_height : band.height;
}

long Report::PendingHeight() const {
  long sum = 0;
  for (const PrintedBand& band : pending_) sum += Contribution(band, false);
  return sum;
}

// How many bands from the head of the pending list go onto the current
// page: up to the last point where no keep rule binds the next band and the
// sum still fits. `overflow` tells whether the list runs past the page,
// `by_height` how many bands fit when no keep rule counted.
size_t Report::FittingBands(bool& overflow, size_t& by_height) const {
  int room = body_.bottom - (page_open_ ? y_ : body_.top);
  long sum = 0;
  size_t fit = 0, bound_until = 0;
  overflow = false;
  by_height = pending_.size();
  for (size_t i = 0; i < pending_.size(); ++i) {
    const PrintedBand& band = pending_[i];
    sum += Contribution(band, i == 0 && !page_open_);
    if (sum > room) {
      by_height = i;
      overflow = true;
      // A band that may split starts on this page when nothing binds it back.
      bool splits = !band.absolute && !band.not_splittable && !band.side_by_side && band.def;
      if (fit == i && i >= bound_until && splits) fit = i + 1;
      break;
    }
    bound_until = std::max(bound_until, i + band.with_next + (band.side_by_side ? 1 : 0));
    if (i >= bound_until) fit = i + 1;
  }
  return fit;
}

void Report::PlacePending(bool all) {
  while (!pending_.empty()) {
    bool overflow = false;
    size_t by_height = 0;
    size_t count = FittingBands(overflow, by_height);
    if (!overflow && !all) return;
    if (!overflow) count = pending_.size();
    if (count == 0) {
      if (page_open_ && placed_on_page_ > 0) {
        EndPageIfOpen();
        continue;
      }
      // Bands kept together that do not fit a whole page fill it as far as
      // they go; a first band taller than the page goes alone.
      count = std::max<size_t>(by_height, 1);
    }
    bool split = false;
    for (size_t i = 0; i < count && !split; ++i) split = EmitFront();
    if (overflow || split) EndPageIfOpen();
  }
}

void Report::PlaceAll() {
  PlacePending(true);
  EndPageIfOpen();
}

// Draws the head of the pending list on the page; answers true when the band
// was split (its remainder is the new head) or moved whole to the next page.
bool Report::EmitFront() {
  PrintedBand band = std::move(pending_.front());
  pending_.pop_front();
  if (!page_open_) StartPage(band);
  if (band.absolute && band.def) {
    page_footer_ = last_footer_ = band.footer;
    DrawAt(band.drawing, ToX(band.def->x), ToY(band.def->y));
    ++placed_on_page_;
    return false;
  }
  int x = body_.left + band.column;
  bool splits = !band.not_splittable && !band.side_by_side && band.def;
  if (splits && y_ + band.drawing.height > body_.bottom) {
    int cut = body_.bottom - y_;
    Drawing first, rest;
    int rest_top = band.drawing.height;
    for (DrawOp& op : band.drawing.ops) {
      if (op.Bottom() <= cut) {
        first.ops.push_back(std::move(op));
      } else {
        rest_top = std::min(rest_top, std::max(0, op.Top()));
        rest.ops.push_back(std::move(op));
      }
    }
    if (!first.ops.empty() || placed_on_page_ > 0) {
      if (first.ops.empty()) {
        // Nothing of it fits below the bands already here: it moves whole.
        band.drawing.ops = std::move(rest.ops);
        pending_.push_front(std::move(band));
        return true;
      }
      page_footer_ = last_footer_ = band.footer;
      DrawAt(first, x, y_);
      ++placed_on_page_;
      y_ = body_.bottom;
      for (DrawOp& op : rest.ops) op.Move(0, -rest_top);
      band.drawing.ops = std::move(rest.ops);
      band.drawing.height -= rest_top;
      band.height = band.start_height = band.drawing.height;
      band.page_before.reset();
      band.group_begin = false;
      pending_.push_front(std::move(band));
      return true;
    }
    // At the top of an empty page nothing of it fits: it is drawn whole,
    // cut by the sheet, so that every page places something.
    band.drawing.ops = std::move(rest.ops);
  }
  page_footer_ = last_footer_ = band.footer;
  DrawAt(band.drawing, x, y_);
  ++placed_on_page_;
  if (!band.side_by_side) y_ += band.height;
  return false;
}

void Report::StartPage(const PrintedBand& first) {
  page_open_ = true;
  placed_on_page_ = 0;
  y_ = body_.top;
  page_ops_.clear();
  if (first.alone) return;
  if (def_.form) {
    Drawing form = Record(*def_.form);
    DrawAt(form, ToX(def_.form->x), ToY(def_.form->y));
  }
  if (def_.header && first.header) DrawAt(*first.header, ToX(def_.header->x), ToY(def_.header->y));
}

void Report::DrawAt(const Drawing& drawing, int x, int y) {
  for (DrawOp op : drawing.ops) {
    op.Move(x, y);
    ShowPageNumber(op, page_);
    page_ops_.push_back(std::move(op));
  }
}

void Report::EndPageIfOpen() {
  if (!page_open_) return;
  if (def_.footer && page_footer_) DrawAt(*page_footer_, ToX(def_.footer->x), ToY(def_.footer->y));
  std::vector<std::uint8_t> page = PageBytes();
  page_open_ = false;
  // A failed report records and prints nothing more.
  if (!failed_) {
    const bool recording = preview_queue_ || def_.preview;
    if (recording) {
      WritePageFile(page);
    } else if (job_started_ || StartJob()) {
      PlayOnDevice(page, {});
    }
  }
  ++page_;
}

std::vector<std::uint8_t> Report::PageBytes() {
  PageFileWriter writer(sheet_);
  for (const DrawOp& op : page_ops_) {
    if (!writer.Add(op)) PostReportError(kMetafileRecordTooLarge);
  }
  page_ops_.clear();
  return writer.Finish();
}

bool Report::WritePageFile(const std::vector<std::uint8_t>& bytes) {
  std::string name;
  if (namer_) {
    name = namer_(page_);
  } else if (platform::CreateTempFile("ZEL", ".WMF", name, page_path_) == 0) {
    own_files_.push_back(name);
  } else {
    PostReportError(kMetafileRecordTooLarge, "the page file cannot be created");
    const std::string where = page_path_.empty() ? "the temporary directory" : page_path_;
    return PageFileFailed("No page file can be made in " + where + ".");
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();  // a full disk shows when the data is flushed
  if (!out) return PageFileFailed("The page file " + name + " cannot be written.");
  (preview_queue_ ? *preview_queue_ : own_queue_).push_back(name);
  return true;
}

// A page that cannot be recorded would be missing from the preview and the
// print: the user is told, and the report records and prints nothing more.
bool Report::PageFileFailed(const std::string& reason) {
  host_.TellFailure(reason);
  failed_ = true;
  return false;
}

// ---- The print job ---------------------------------------------------------------

// Starts the job on the first page that is printed. Without a printer, or
// when the system refuses the job, the user is told and may print to a PDF
// file instead; otherwise the report is marked failed and prints nothing more.
bool Report::StartJob() {
  job_started_ = true;
  std::string error;
  if (!device_->CanPrint()) return SwitchToPdf("No printer is available.");
  if (!device_->StartJob(DocumentName(), error)) return SwitchToPdf(RefusalReason(error));
  return true;
}

std::string Report::DocumentName() const {
  std::string document = def_.document_name.empty() ? def_.name : def_.document_name;
  return document.empty() ? "Report" : document;
}

// What the user is told when the device refused the job at its start or end.
std::string Report::RefusalReason(const std::string& error) const {
  if (!pdf_file_.empty()) return PdfFailure(pdf_file_);
  return "The printer refused the print job." + (error.empty() ? std::string() : " (" + error + ")");
}

std::string Report::PdfFailure(const std::string& file) { return "The PDF file " + file + " cannot be written."; }

// Tells `reason` and offers a PDF file; until the user declines, a file
// that cannot be written is told and asked again. False when declined: the
// report is marked failed.
bool Report::SwitchToPdf(std::string reason) {
  std::string error;
  while (std::optional<std::string> file = host_.OfferPdf(reason)) {
    std::unique_ptr<PrintDevice> pdf = host_.OpenPdf(*file, PaperOf(def_));
    if (pdf && pdf->StartJob(DocumentName(), error)) {
      device_ = std::move(pdf);
      pdf_file_ = *file;
      return true;
    }
    reason = PdfFailure(*file);
  }
  failed_ = true;
  return false;
}

// Ends the job. A job that fails at its end is told; when its pages are
// still at hand as page files (`pages`) the user may print them to a PDF
// file instead, else the reason is told plainly. False when nothing was
// printed.
bool Report::EndJob(const std::vector<std::string>* pages) {
  std::string error;
  while (!device_->EndJob(error)) {
    std::string reason = RefusalReason(error);
    if (!pages) {
      host_.TellFailure(reason);
      failed_ = true;
      return false;
    }
    if (!SwitchToPdf(reason)) return false;
    for (const std::string& file : *pages) PlayOnDevice(ReadPageFile(file), {});
  }
  return true;
}

// The page was laid out for the measuring device; played, it is scaled to
// the device's own sheet (the PDF file of a report without a printer).
bool Report::PlayOnDevice(std::span<const std::uint8_t> page, const PlayOptions& options) {
  Surface& surface = device_->StartPage();
  std::string error;
  bool played = PlayPageFile(page, surface, TargetFor(device_->Geometry()), options, error);
  device_->EndPage();
  return played;
}

bool Report::PrintPageFiles(const std::vector<std::string>& files, const PlayOptions& options) {
  if (!device_ || files.empty()) return false;
  if (!job_started_ && !StartJob()) return false;
  if (failed_) return false;
  bool all = true;
  for (const std::string& file : files) all = PlayOnDevice(ReadPageFile(file), options) && all;
  return all;
}

bool Report::EndPage(bool keep_groups) {
  if (!open_) {
    PostReportError(kEndPageNotReport);
    return false;
  }
  if (!keep_groups) CloseAllBreaks();
  PlaceAll();
  return true;
}

void Report::Close() {
  if (!open_) return;
  CloseAllBreaks();
  PlaceAll();
  const std::vector<std::string>& recorded = preview_queue_ ? *preview_queue_ : own_queue_;
  // The recorded pages printed here can be printed again while their files exist.
  const bool flushed = flush_preview_ && !recorded.empty();
  if (flushed) PrintPageFiles(recorded);
  if (job_started_ && !failed_) EndJob(flushed ? &recorded : nullptr);
  for (const std::string& file : own_files_) {
    platform::DeleteFile(file);
    // The queue lets go of the pages that are gone.
    if (preview_queue_) std::erase(*preview_queue_, file);
  }
  own_files_.clear();
  own_queue_.clear();
  device_.reset();
  pdf_file_.clear();
  pending_.clear();
  active_.clear();
  page_footer_.reset();
  last_footer_.reset();
  open_ = false;
}

}  // namespace norvane::report
