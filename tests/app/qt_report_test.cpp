// "New Style Report" on the Qt window system (offscreen platform): its
// progress window, the preview at 100 % (top and, scrolled, bottom of the
// page), at 50 % and tiled two by two,
// saved as pictures in the build directory, and the printed report in a PDF
// file read back by poppler's pdfinfo and pdftotext.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/browse_people.h"
#include "app/people_reports.h"
#include "app/program.h"
#include "framework/print_preview.h"
#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"
#include "tests/report/outside_programs.h"
#include "ui/input.h"
#include "ui/program_state.h"
#include "ui/printing.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

ui::Window* WindowCaptioned(const std::string& caption) { return ui::ProgramState::Get().WindowCaptioned(caption); }

// Lets the other threads and the screen work (the lock given up) until
// `done` holds; false after twenty seconds.
bool WaitUntil(const std::function<bool()>& done) {
  auto& lock = ui::CurrentLock();
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.lock();
  }
  return true;
}

// Waits for a window and gives the screen a moment to show it.
ui::Window* Shown(const std::string& caption) {
  ui::Window* window = nullptr;
  WaitUntil([&] { return (window = WindowCaptioned(caption)) != nullptr; });
  auto& lock = ui::CurrentLock();
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  lock.lock();
  return WindowCaptioned(caption);
}

// What the command writes; nothing when it fails.
std::string Text(const std::string& command) { return report::testing::Output(command).value_or(""); }

// Where the preview's "Print" button is in its window; (-1, -1) when not shown.
QPoint PrintButtonAt(QWidget* window) {
  for (auto* button : window->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("&Print") && button->isVisible()) return button->mapTo(window, QPoint(0, 0));
  return QPoint(-1, -1);
}

// The people lines of a PDF's text ("id first last gender"), in order.
std::vector<std::string> PeopleInPdf(const fs::path& pdf) {
  std::stringstream text(Text("pdftotext -layout " + pdf.string() + " -"));
  std::vector<std::string> people;
  for (std::string line; std::getline(text, line);) {
    std::stringstream words(line);
    std::string id, first, last, gender;
    if (words >> id >> first >> last >> gender && std::isdigit(static_cast<unsigned char>(id[0])) && gender.size() == 1)
      people.push_back(id + " " + first + " " + last + " " + gender);
  }
  return people;
}

// The program on Qt with its printer printing to a PDF file, in `dir`.
class QtReport : public ::testing::Test {
 protected:
  QtReport() : previous_(fs::current_path()) {
    fs::current_path(dir_.path());
    ui::SetPrinterSystem(std::make_unique<ui::qt::QtPrinterSystem>());
  }
  ~QtReport() override { fs::current_path(previous_); }

  void StartWith(int people) {
    ASSERT_TRUE(testing::GeneratePeople(dir_.path() / "PEOPLE.KBF", people));
    StartUp();
    ui::Printer().print_to_file = true;
    ui::Printer().output_file = pdf_.string();
  }

  framework::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  framework::testing::TempDir dir_;
  framework::testing::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
  const fs::path previous_;
  const fs::path pdf_ = dir_.path() / "people.pdf";
  ui::qt::QtBackend backend_;
};

// The browse's Print button prints the selected person's last name only.
TEST_F(QtReport, PrintButtonOfTheBrowsePrintsTheSelectedLastNameToPdf) {
  ui::RunProgram(backend_, [&] {
    StartWith(30);
    ui::StartThread(RunBrowsePeople, 50000);
    if (ui::Window* browse = Shown("Browse the people File")) {
      ui::input::Press(*browse, browse_window::kPrint);
      if (ui::Window* preview = Shown(framework::kPreviewCaption))
        ui::input::Press(*preview, framework::preview::kPrint);
      WaitUntil([] { return WindowCaptioned(framework::kPreviewCaption) == nullptr; });
      WaitUntil([] { return WindowCaptioned("Progress...") == nullptr; });
      ui::input::RequestClose(*browse);
    }
    ui::WaitForStartedThreads();
    ShutDown();
    return 0;
  });
  ASSERT_TRUE(fs::exists(pdf_));
  EXPECT_EQ(PeopleInPdf(pdf_), (std::vector<std::string>{"1 Jessica Nelson F", "3 George Nelson M", "23 James Nelson M"}));
}

// "New Style Report" between two time slices of its run: the progress
// window is photographed showing how far the run is, then "Cancel" closes
// it and nothing is printed. The run is held between its ticks while the
// picture is taken; the file is large enough for several slices.
TEST_F(QtReport, ProgressWindowMidRunAndCancel) {
  const std::string shot = std::string(NORVANE_TEST_BINARY_DIR) + "/report_progress_running.png";
  fs::remove(shot);
  int bar = -1;
  std::string percent_text, pause_text;
  bool closed = false;
  ui::RunProgram(backend_, [&] {
    StartWith(testing::kPeopleForSeveralSlices);
    ui::StartThread(RunReportById, 50000);
    if (ui::Window* progress = Shown("Progress...")) {
      ui::input::Press(*progress, choices_window::kPause);  // "Go"
      auto progress_of = [&] { return progress->Find(progress_window::kThermometer)->progress; };
      if (WaitUntil([&] { return progress_of() >= 1 && progress_of() <= 99; })) {
        ui::ProgramState::Get().HoldTimers(true);
        Shown("Progress...");
        backend_.SaveScreenshot(shot);
        bar = progress_of();
        percent_text = progress->Find(progress_window::kPctText)->text;
        pause_text = progress->Find(choices_window::kPause)->text;
        ui::input::Press(*progress, choices_window::kCancel);
        closed = WaitUntil([] { return WindowCaptioned("Progress...") == nullptr; });
        ui::ProgramState::Get().HoldTimers(false);
      }
    }
    ui::WaitForStartedThreads();
    ShutDown();
    return 0;
  });
  EXPECT_TRUE(bar >= 1 && bar <= 99) << bar;
  EXPECT_EQ(percent_text, std::to_string(bar) + "% Complete");
  EXPECT_EQ(pause_text, "Pause");
  EXPECT_TRUE(closed);
  EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
  EXPECT_FALSE(fs::exists(pdf_));
}

TEST(ReportOnQt, NewStyleReportPreviewAtThreeZoomsAndItsPdf) {
  framework::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  framework::testing::TempDir dir;
  framework::testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const std::string build = NORVANE_TEST_BINARY_DIR;
  const std::string progress_shot = build + "/report_progress.png", zoom100 = build + "/preview_100.png",
                    zoom100_end = build + "/preview_100_scrolled.png",
                    zoom50 = build + "/preview_50.png", tiled = build + "/preview_tiled.png";
  for (const std::string& shot : {progress_shot, zoom100, zoom100_end, zoom50, tiled}) fs::remove(shot);
  const fs::path pdf = dir.path() / "people.pdf", numbered_pdf = dir.path() / "numbered.pdf";
  int progress_seen = -1;
  std::string tile_status;
  int scroll_range = 0;
  QPoint print_button_at[2];
  ui::qt::QtBackend backend;
  ui::SetPrinterSystem(std::make_unique<ui::qt::QtPrinterSystem>());
  ui::RunProgram(backend, [&] {
    // Two hundred people (five pages), printed to a PDF file by "New Style Report".
    if (!testing::GeneratePeople(dir.path() / "PEOPLE.KBF", 200)) return 1;
    StartUp();
    ui::Printer().print_to_file = true;
    ui::Printer().output_file = pdf.string();
    ui::StartThread(RunReportById, 50000);
    ui::Window* progress = Shown("Progress...");
    if (!progress) return 0;
    ui::input::ClickRow(*progress, choices_window::kOrder, 2, 1, ui::key::kLeftPress);  // "By Last Name"
    Shown("Progress...");
    backend.SaveScreenshot(progress_shot);
    ui::input::Press(*progress, choices_window::kPause);  // "Go"
    if (ui::Window* window = Shown(framework::kPreviewCaption)) {
      Shown(framework::kPreviewCaption);
      backend.SaveScreenshot(zoom100);
      // The page is taller than the window: scrolled to its bottom, the
      // buttons above the page stay where they are.
      backend.OnScreen([&] {
        for (QWidget* widget : QApplication::allWidgets())
          if (auto* area = qobject_cast<QScrollArea*>(widget);
              area && area->window()->windowTitle() == QString::fromUtf8(framework::kPreviewCaption)) {
            print_button_at[0] = PrintButtonAt(area->window());
            scroll_range = area->verticalScrollBar()->maximum();
            area->verticalScrollBar()->setValue(scroll_range);
            print_button_at[1] = PrintButtonAt(area->window());
          }
      });
      backend.SaveScreenshot(zoom100_end);
      ui::input::Press(*window, framework::preview::kFirstZoomItem - 2);  // "50% Zoom"
      Shown(framework::kPreviewCaption);
      backend.SaveScreenshot(zoom50);
      ui::input::Press(*window, framework::preview::kFirstZoomItem);  // "Tile pages"
      Shown(framework::kPreviewCaption);
      backend.SaveScreenshot(tiled);
      tile_status = window->Find(framework::preview::kPageStatus)->text;
      ui::input::Press(*window, framework::preview::kPrint);
    }
    WaitUntil([&] { return WindowCaptioned(framework::kPreviewCaption) == nullptr; });
    WaitUntil([&] { return progress->Find(choices_window::kPause)->text == "Go"; });
    progress_seen = progress->Find(progress_window::kThermometer)->progress;
    // A "2 Pass" run to a second file: the counting pass, then the printing pass.
    ui::Printer().output_file = numbered_pdf.string();
    ui::input::ClickRow(*progress, choices_window::kLayout, 2, 1, ui::key::kLeftPress);
    ui::input::Press(*progress, choices_window::kPause);  // "Go"
    if (ui::Window* window = Shown(framework::kPreviewCaption)) ui::input::Press(*window, framework::preview::kPrint);
    WaitUntil([&] { return WindowCaptioned(framework::kPreviewCaption) == nullptr; });
    WaitUntil([&] { return progress->Find(choices_window::kPause)->text == "Go"; });
    ui::input::Press(*progress, choices_window::kCancel);
    ui::WaitForStartedThreads();
    ShutDown();
    return 0;
  });
  fs::current_path(previous);
  EXPECT_EQ(progress_seen, 0);  // cleared for the next run
  EXPECT_EQ(tile_status, "Page 1-4 of 5");
  EXPECT_GT(scroll_range, 0);
  EXPECT_EQ(print_button_at[0], print_button_at[1]);
  EXPECT_NE(print_button_at[0], QPoint(-1, -1));
  for (const std::string& shot : {progress_shot, zoom100, zoom100_end, zoom50, tiled}) {
    QImage picture(QString::fromStdString(shot));
    EXPECT_FALSE(picture.isNull()) << shot;
  }
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(Text("pdfinfo " + pdf.string()).find("Pages:           5"), std::string::npos);
  // The last names in the PDF's text come in last-name order.
  std::vector<std::string> last_names;
  for (const std::string& person : PeopleInPdf(pdf)) {
    std::stringstream words(person);
    std::string id, first, last;
    words >> id >> first >> last;
    last_names.push_back(last);
  }
  EXPECT_EQ(last_names.size(), 200u);
  EXPECT_TRUE(std::is_sorted(last_names.begin(), last_names.end()));
  // "2 Pass": the same people in the same order, each "n Of 200".
  std::vector<std::string> numbered_names, numbers;
  std::stringstream numbered(Text("pdftotext -layout " + numbered_pdf.string() + " -"));
  for (std::string line; std::getline(numbered, line);) {
    std::stringstream words(line);
    std::string first, last, gender, number, of, total;
    if (!(words >> first >> last >> gender >> number >> of >> total) || of != "Of") continue;
    numbered_names.push_back(last);
    numbers.push_back(number + " " + total);
  }
  EXPECT_EQ(numbered_names, last_names);
  ASSERT_EQ(numbers.size(), 200u);
  EXPECT_EQ(numbers.front(), "1 200");
  EXPECT_EQ(numbers.back(), "200 200");
}

}  // namespace
}  // namespace norvane::app
