/*
 * Steps through a view's records and keeps a completion percentage in a byte the caller owns,
 * optionally mirrored in a text and a progress bar. Progress is measured by the sort value's place
 * in a step distribution, by record count, or by bytes read when no count is available. One of the
 * init forms comes first, then reset prepares the measure, and take_record advances it.
 */
#include "framework/process_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/relation_manager.h"
#include "framework/step_distribution.h"
#include "platform/text_rules.h"
#include "text/locale.h"
#include "ui/runtime.h"
#include "views/view_file_access.h"

namespace norvane::framework {
namespace {

constexpr int kFull = 100;

drivers::FileDeclaration& PrimaryDeclaration(RelationManager& primary) { return *primary.ME->FILE; }

// A size that cannot be read becomes 0, which percent_done takes as no byte measure.
long FileBytes(drivers::FileDeclaration& file) {
  std::error_code error;
  auto size = std::filesystem::file_size(file.name.Read(), error);
  return error ? 0 : static_cast<long>(size);
}

}  // namespace

void ProcessManager::init(drivers::FileDeclaration& view, RelationManager& primary, int progress_text,
                          long records_to_process, std::uint8_t* percentile) {
  PERCENTILE = percentile;
  if (PERCENTILE) *PERCENTILE = 0;
  PTEXT = progress_text;
  // The caller's number is also kept apart because reset overwrites RECORDSTOPROCESS; 0 asks reset
  // to count the file.
  RECORDSTOPROCESS = expected_records_ = records_to_process;
  ViewManager::init(view, primary);
}

void ProcessManager::init(drivers::FileDeclaration& view, RelationManager& primary, int progress_text,
                          const views::ValueRef& value_field, StepDistribution& steps, std::uint8_t* percentile) {
  PERCENTILE = percentile;
  if (PERCENTILE) *PERCENTILE = 0;
  PTEXT = progress_text;
  STEPMGR = &steps;
  VALUEFIELD = value_field;
  // Values are compared as they stand unless the caller clears this before reset.
  CASESENSITIVEVALUE = 1;
  ViewManager::init(view, primary);
}

void ProcessManager::kill() {
  STEPMGR = nullptr;
  ViewManager::kill();
}

// The limits and each record's value both pass through here, so they are trimmed and cased alike.
std::string ProcessManager::value_text() {
  std::string text(platform::TrimRight(VALUEFIELD.Text()));
  return CASESENSITIVEVALUE ? text : views::ToUpper(text);
}

void ProcessManager::reset(int components) {
  RECORDSPROCESSED = 0;
  BYTESREAD = 0;
  FILESIZE = 0;
  if (PERCENTILE) *PERCENTILE = 0;
  if (STEPMGR && !VALUEFIELD.is_null()) {
    // Reads the first and then the last record to learn the range of values, starting the view
    // afresh for each. An empty view gives two empty limits.
    ViewManager::reset(0);
    std::string low = next() == level::kBenign ? value_text() : std::string();
    ViewManager::reset(0);
    std::string high = previous() == level::kBenign ? value_text() : std::string();
    STEPMGR->set_limits(low, high);
  } else {
    // Each run counts again: the file may have grown or shrunk since the last one.
    RECORDSTOPROCESS = expected_records_;
    if (RECORDSTOPROCESS == 0) {
      drivers::FileDeclaration& file = PrimaryDeclaration(*PRIMARY);
      const views::FileCallResult records = views::CallFile(file, drivers::Operation::kRECORDSfile);
      RECORDSTOPROCESS = records.error ? 0 : records.result;
      // The file size is a fallback for a missing count; a nonzero FILESIZE is what switches
      // percent_done to bytes.
      if (RECORDSTOPROCESS == 0) FILESIZE = FileBytes(file);
    }
  }
  CHILDREAD = 0;
  // Comes last because the reads for the limits have moved the view.
  ViewManager::reset(components);
}

int ProcessManager::take_record(bool with_progress) {
  const int result = next();
  // A failed or finished read is passed on without counting.
  if (result != level::kBenign || !with_progress) return result;
  if (FILESIZE) BYTESREAD += PrimaryDeclaration(*PRIMARY).record_length;
  ++RECORDSPROCESSED;
  if (PERCENTILE) set_progress(percent_done());
  return result;
}

int ProcessManager::percent_done() {
  if (STEPMGR) return STEPMGR->get_percentile(value_text());
  // An empty file of size 0, or a count the file got wrong, shows nothing
  // rather than dividing by zero.
  if (FILESIZE) return static_cast<int>(static_cast<long long>(BYTESREAD) * kFull / FILESIZE);
  if (RECORDSTOPROCESS <= 0) return 0;
  return static_cast<int>(static_cast<long long>(RECORDSPROCESSED) * kFull / RECORDSTOPROCESS);
}

void ProcessManager::set_progress(int percent) {
  // More records than expected would exceed 100: 130 of 120 gives 108, held at 100.
  percent = std::clamp(percent, 0, kFull);
  // Redraws only when the whole percentage changes. PERCENTILE must not be null here; both callers
  // check it.
  if (*PERCENTILE == percent) return;
  *PERCENTILE = static_cast<std::uint8_t>(percent);
  show_progress();
}

void ProcessManager::complete_progress() {
  // Rounding down or a wrong estimate can leave the last percentage short of 100.
  if (PERCENTILE) set_progress(kFull);
}

void ProcessManager::show_progress() {
  if (!PERCENTILE) return;
  // Control number 0 means that display is not used.
  if (PTEXT) ui::SetProperty(PTEXT, ui::prop::kText, std::to_string(*PERCENTILE) + "% Complete");
  if (PBAR) ui::SetNumber(PBAR, ui::prop::kProgress, *PERCENTILE);
  ui::Display();
}

}  // namespace norvane::framework
