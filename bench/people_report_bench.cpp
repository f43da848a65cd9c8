// The people report as a person runs it, timed next to the export of the
// same rows: "New Style Report" (all people, by identifier) runs on the Qt
// window system (offscreen platform) and prints through the preview to a
// PDF file; the progress bar is read between the run's time slices, so the
// percentages it moved through are printed too. Then `keel export` writes
// the same people to a workbook and a delimited file. The first and last
// people of the PDF's text (pdftotext) must be the first and last rows of
// the export.
//
//   people_report_bench [--people N]   (default 100000)

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/people_reports.h"
#include "app/program.h"
#include "bench/bench_measure.h"
#include "framework/print_preview.h"
#include "ui/input.h"
#include "ui/printing.h"
#include "ui/program_state.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/runtime.h"

namespace fs = std::filesystem;
namespace ui = norvane::ui;

namespace {

int Run(const std::string& command) { return std::system(command.c_str()); }

ui::Window* Captioned(const std::string& caption) { return ui::ProgramState::Get().WindowCaptioned(caption); }

// Gives the lock up for a moment at a time until `done` holds; false after
// ten minutes.
bool WaitUntil(const std::function<bool()>& done) {
  auto& lock = ui::CurrentLock();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lock.lock();
  }
  return true;
}

// The words of a line joined by single blanks, the quotes and empty cells
// of a delimited row left out: "1 Jessica Nelson F".
std::string Words(std::string line) {
  for (char& c : line)
    if (c == ';' || c == '"') c = ' ';
  std::stringstream in(line);
  std::string joined;
  for (std::string word; in >> word;) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// The first and last lines of a text file that start with a digit (the
// people of the report's text, the rows of the delimited file).
std::pair<std::string, std::string> FirstAndLastPerson(const fs::path& file) {
  std::pair<std::string, std::string> ends;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::string words = Words(line);
    if (words.empty() || !std::isdigit(static_cast<unsigned char>(words[0]))) continue;
    if (ends.first.empty()) ends.first = words;
    ends.second = words;
  }
  return ends;
}

struct ReportRun {
  double seconds = 0;
  std::vector<int> progress;  // the percentages the bar showed, in order
  bool printed = false;
};

// Chooses nothing (all people by identifier, "Normal"), presses "Go",
// watches the bar until the preview opens, prints, and ends the report.
ReportRun RunReport(const fs::path& pdf) {
  ReportRun run;
  ui::qt::QtBackend backend;
  ui::SetPrinterSystem(std::make_unique<ui::qt::QtPrinterSystem>());
  ui::RunProgram(backend, [&] {
    norvane::app::StartUp();
    ui::Printer().print_to_file = true;
    ui::Printer().output_file = pdf.string();
    ui::StartThread(norvane::app::RunReportById, 50000);
    namespace choices = norvane::app::choices_window;
    ui::Window* progress = nullptr;
    if (WaitUntil([&] { return (progress = Captioned("Progress...")) != nullptr; })) {
      norvane::bench::Stopwatch watch;
      ui::input::Press(*progress, choices::kPause);  // "Go"
      ui::Window* preview = nullptr;
      WaitUntil([&] {
        const int shown = progress->Find(norvane::app::progress_window::kThermometer)->progress;
        if (run.progress.empty() || run.progress.back() != shown) run.progress.push_back(shown);
        return (preview = Captioned(norvane::framework::kPreviewCaption)) != nullptr;
      });
      if (preview) ui::input::Press(*preview, norvane::framework::preview::kPrint);
      run.printed = WaitUntil([&] { return progress->Find(choices::kPause)->text == "Go"; });
      run.seconds = watch.Seconds();
      ui::input::Press(*progress, choices::kCancel);
    }
    ui::WaitForStartedThreads();
    norvane::app::ShutDown();
    return 0;
  });
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  long people = 100000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--people") people = std::atol(argv[i + 1]);
  const fs::path dir = fs::temp_directory_path() / ("norvane-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string build = NORVANE_BUILD_DIR;
  const std::string keel = build + "/tools/keel/keel";
  const std::string file = (dir / "PEOPLE.KBF").string();
  if (Run(keel + " gen-people " + file + " " + std::to_string(people) + " > /dev/null") != 0) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  const ReportRun report = RunReport(dir / "people.pdf");
  fs::current_path(previous);

  norvane::bench::Stopwatch exported;
  const int export_status = Run("cd " + dir.string() + " && " + keel + " export " + file +
                                " people.xls --key PEO:KeyId --delimited people.csv > /dev/null");
  const double export_seconds = exported.Seconds();
  Run("pdftotext -layout " + (dir / "people.pdf").string() + " " + (dir / "people.txt").string());
  const auto in_pdf = FirstAndLastPerson(dir / "people.txt");
  const auto in_export = FirstAndLastPerson(dir / "people.csv");

  std::printf("people report of %ld people: %.2f s through the preview to a PDF file\n", people, report.seconds);
  std::printf("export of the same rows:      %.2f s (workbook and delimited file)\n", export_seconds);
  std::printf("progress shown:");
  for (int percent : report.progress) std::printf(" %d", percent);
  std::printf(" %%\n");
  std::printf("PDF first \"%s\", last \"%s\"; export first \"%s\", last \"%s\"\n", in_pdf.first.c_str(),
              in_pdf.second.c_str(), in_export.first.c_str(), in_export.second.c_str());
  fs::remove_all(dir);
  const bool same_ends = !in_pdf.first.empty() && in_pdf == in_export;
  return report.printed && export_status == 0 && same_ends ? 0 : 1;
}
