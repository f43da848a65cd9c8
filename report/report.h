#pragma once
// The report engine: prints a report's bands onto pages. Printed bands wait
// in a pending list until the keep rules (with-next, with-prior, side by
// side, group markers) let them be placed; pages start with the page form
// and header and end with the footer as of their last band; every page is
// recorded as a page file, which is either kept for the preview or played
// onto the printer.
//
//   Report report(definition, host);
//   report.Open();
//   for (each record) report.Print(detail);
//   report.Close();
//
// Failures post the report errors of report/report_errors.h to the thread's
// error state and answer false.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/drawing.h"
#include "report/page_file.h"
#include "report/page_file_player.h"
#include "report/print_device.h"
#include "report/report_def.h"

namespace norvane::report {

class Report {
 public:
  Report(const ReportDef& definition, PrintHost& host);
  ~Report();  // closes the report if it is open
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // OPEN: gets the printer (or a memory device), applies the report's paper
  // and computes the page body. 525 when already open, 524 when the printer
  // fails, 526 for breaks nested too deeply.
  bool Open();
  // PRINT: prints detail band `detail` (an index into the definition's
  // details) after the group breaks it causes. 538 for an index that names
  // no detail band.
  bool Print(int detail);
  // ENDPAGE: closes every open group (unless `keep_groups`) and places all
  // pending bands, ending the last page. 539 when the report is not open.
  bool EndPage(bool keep_groups = false);
  // CLOSE: finishes the last page, prints the recorded pages when told to
  // flush the preview, deletes the page files it named itself and ends the job.
  void Close();

  bool IsOpen() const { return open_; }
  // The pages are recorded as page files whose names go into `queue`
  // (nullptr: printed, unless the definition asks for a preview).
  void SetPreviewQueue(std::vector<std::string>* queue) { preview_queue_ = queue; }
  // 1: Close prints the recorded pages (those left in the preview queue); 0 discards them.
  void SetFlushPreview(bool flush) { flush_preview_ = flush; }
  // Where the page files named by the report itself are made (empty: the
  // temporary directory).
  void SetPagePath(std::string directory) { page_path_ = std::move(directory); }
  // Gives the page files' names by page number; such files are kept.
  void SetPageNamer(std::function<std::string(int page)> namer) { namer_ = std::move(namer); }
  // The number of the page being filled (or the next one).
  int page() const { return page_; }
  bool failed() const { return failed_; }
  bool text_printer() const { return text_printer_; }
  const SheetGeometry& geometry() const { return sheet_; }

  // Plays page files onto the report's printer as one job (the recorded
  // pages after a preview); page numbers recorded as `options.shift_from`
  // or more show shifted by `options.shift_by`.
  bool PrintPageFiles(const std::vector<std::string>& files, const PlayOptions& options = {});

 private:
  // One band instance waiting to be placed.
  struct PrintedBand {
    const BandDef* def = nullptr;  // nullptr: a group marker of a break without that band
    Drawing drawing;
    int height = 0;        // how far the band moves the print position down
    int start_height = 0;  // its height when it starts a page
    std::shared_ptr<const Drawing> header, footer;
    int with_next = 0;
    std::optional<int> page_before, page_after;
    bool group_begin = false, group_end = false, alone = false, absolute = false;
    bool not_splittable = false, side_by_side = false;
    int column = 0;  // where it stands in its row of side-by-side bands
  };
  struct ActiveBreak {
    int index;
    std::string value;
  };
  struct Body {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
  };

  int ToX(int units) const;
  int ToY(int units) const;
  Drawing Record(const BandDef& band);
  std::shared_ptr<const Drawing> RecordOptional(const std::optional<BandDef>& band);
  void DrawControl(const ReportControl& control, Drawing& drawing);

  bool Enclosed(int level, int group) const;
  void OpenBreak(int level);
  void CloseBreak();
  void CloseAllBreaks();
  void PrintBand(const BandDef* band, bool group_begin, bool group_end);
  void Place(PrintedBand band);
  static bool Flows(const PrintedBand& band);
  void BindPrior(int count);
  int Contribution(const PrintedBand& band, bool starts_page) const;
  long PendingHeight() const;
  size_t FittingBands(bool& overflow, size_t& by_height) const;
  void PlacePending(bool all);
  void PlaceAll();
  bool EmitFront();
  void StartPage(const PrintedBand& first);
  void DrawAt(const Drawing& drawing, int x, int y);
  void EndPageIfOpen();
  void NextPageNumber(const std::optional<int>& number);
  bool StartJob();
  std::string DocumentName() const;
  std::string RefusalReason(const std::string& error) const;
  static std::string PdfFailure(const std::string& file);
  bool SwitchToPdf(std::string reason);
  bool EndJob(const std::vector<std::string>* pages);
  bool WritePageFile(const std::vector<std::uint8_t>& bytes);
  bool PageFileFailed(const std::string& reason);
  bool PlayOnDevice(std::span<const std::uint8_t> page, const PlayOptions& options);
  std::vector<std::uint8_t> PageBytes();

  const ReportDef& def_;
  PrintHost& host_;
  std::unique_ptr<PrintDevice> device_;
  SheetGeometry sheet_;
  Body body_;
  bool open_ = false;
  bool text_printer_ = false;
  bool job_started_ = false, failed_ = false;
  std::string pdf_file_;  // the PDF file the job went to instead of the printer
  int page_ = 1;
  std::deque<PrintedBand> pending_;
  std::vector<ActiveBreak> active_;  // innermost first
  // The page being filled.
  bool page_open_ = false;
  int y_ = 0;
  int placed_on_page_ = 0;
  std::vector<DrawOp> page_ops_;
  std::shared_ptr<const Drawing> page_footer_;  // as of the page's last band
  std::shared_ptr<const Drawing> last_footer_;  // as of the last band placed
  // Recording for the preview.
  std::vector<std::string>* preview_queue_ = nullptr;
  std::vector<std::string> own_queue_;
  std::vector<std::string> own_files_;  // temporary page files, deleted on close
  bool flush_preview_ = false;
  std::string page_path_;
  std::function<std::string(int)> namer_;
};

}  // namespace norvane::report
