// Reports printed through the window runtime: the printer set-up dialog's
// print-to-file choice; on Qt PrintSupport without a printer the user is
// told and the report goes to a PDF file, which poppler reads back; and on
// a private print server the report goes to its PDF printer, while a queue
// that is stopped or rejects jobs is told and a PDF file offered instead.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "report/report.h"
#include "tests/report/outside_programs.h"
#include "tests/report/people_list.h"
#include "tests/ui/print_server.h"
#include "tests/ui/support.h"
#include "ui/headless/headless_backend.h"
#include "ui/headless/headless_printer.h"
#include "ui/printing.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

namespace fs = std::filesystem;
using report::testing::HasProgram;
using report::testing::HasPoppler;
using report::testing::Output;

// A window whose menu has the standard printer set-up action.
WindowDef SetupWindow() {
  WindowDef def;
  def.caption = "Printing";
  def.Add(ControlType::kMenu, -1, "&File");
  ControlDef& setup = def.Add(ControlType::kItem, -2, "&Print Setup ...");
  setup.parent = -1;
  setup.action = StdAction::kPrintSetup;
  return def;
}

TEST(PrintSetup, PrintingToAFileAsksForItsNameAndCancellingClearsTheChoice) {
  struct Case {
    const char* file_answer;
    bool to_file;
    const char* file;
  };
  for (const Case& c : {Case{"/tmp/people.pdf", true, "/tmp/people.pdf"}, Case{"Cancel", false, ""}}) {
    HeadlessBackend backend(std::string("wait window \"Printing\"\n"
                                        "menu \"&File\" \"&Print Setup ...\"\n"
                                        "answer \"Print to file\"\n"
                                        "answer \"") + c.file_answer + "\"\n"
                            "close\n");
    PrinterSettings chosen;
    RunProgram(backend, [&] {
      Window& window = OpenWindow(SetupWindow());
      EventLoop loop(window);
      while (loop.Next())
        if (loop.EndTurn(0)) break;
      chosen = Printer();
      return 0;
    });
    EXPECT_EQ(backend.failures(), std::vector<std::string>{});
    ASSERT_EQ(backend.dialogs().size(), 2u);
    EXPECT_EQ(backend.dialogs()[0].caption, "Print Setup");
    EXPECT_EQ(backend.dialogs()[1].kind, DialogKind::kSaveFile);
    EXPECT_EQ(backend.dialogs()[1].caption, "Print To File...");
    EXPECT_EQ(chosen.print_to_file, c.to_file);
    EXPECT_EQ(chosen.output_file, c.file);
  }
}

TEST(HeadlessPrinting, TheFixedPrinterKeepsThePagesTexts) {
  HeadlessBackend backend;
  SetPrinterSystem(std::make_unique<HeadlessPrinterSystem>());
  RunProgram(backend, [] {
    report::testing::PeopleList list;
    report::Report report(list.def(), ReportPrintHost());
    report.Open();
    list.PrintAll(report, report::testing::SomePeople(40));
    report.Close();
    return 0;
  });
  SetPrinterSystem(nullptr);
  std::vector<PrintedJob> jobs = HeadlessPrintedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "People list");
  ASSERT_EQ(jobs[0].pages.size(), 2u);
  EXPECT_EQ(jobs[0].pages[1][0], "People by identifier");
  EXPECT_TRUE(backend.dialogs().empty()) << "a printer is there: nobody is asked";
}

// The Qt application the Qt printing tests run under, offscreen.
void StartQtApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "printing_test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

// Prints the people list (70 people, three pages) through the runtime's
// printing host; call on a program thread. True unless the report failed.
bool PrintPeople() {
  report::testing::PeopleList list;
  report::Report report(list.def(), ReportPrintHost());
  if (!report.Open()) return false;
  list.PrintAll(report, report::testing::SomePeople(70));
  report.Close();
  return !report.failed();
}

// Prints the people list on Qt PrintSupport to the settings' printer
// (empty: the default one); true unless the report failed.
bool PrintPeopleOnQt(HeadlessBackend& backend, const std::string& printer = "") {
  SetPrinterSystem(std::make_unique<qt::QtPrinterSystem>());
  bool printed = false;
  RunProgram(backend, [&] {
    Printer().printer = printer;
    printed = PrintPeople();
    return 0;
  });
  SetPrinterSystem(nullptr);
  return printed;
}

// Runs PrintPeople on a program thread with the print settings sending the
// job to `file` (to the printer when empty), and puts the settings back.
bool PrintPeopleTo(HeadlessBackend& backend, const std::string& file) {
  bool printed = false;
  RunProgram(backend, [&] {
    Printer().print_to_file = !file.empty();
    Printer().output_file = file;
    printed = PrintPeople();
    Printer() = PrinterSettings{};
    return 0;
  });
  return printed;
}

// The people list's three pages and their texts, as poppler reads them.
void ExpectPeopleListPdf(const std::string& pdf) {
  std::optional<std::string> info = Output("pdfinfo '" + pdf + "'");
  ASSERT_TRUE(info) << "pdfinfo cannot read " << pdf;
  EXPECT_TRUE(std::regex_search(*info, std::regex(R"(Pages:\s+3\n)"))) << *info;
  std::optional<std::string> text = Output("pdftotext -layout '" + pdf + "' -");
  ASSERT_TRUE(text);
  for (const char* expected : {"People by identifier", "Page", "Anna", "Smith", "Listed:", "700"})
    EXPECT_NE(text->find(expected), std::string::npos) << expected << " in\n" << *text;
}

// The headless printer writes a PDF when the settings print to a file, and
// when a report without a printer is printed to the PDF file offered.
TEST(HeadlessPrinting, PrintingToAFileWritesThePagesAsPdf) {
  if (!HasPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    const char* name;
    bool printer;
    std::vector<std::string> answers;
  };
  for (const Case& c : {Case{"print to file", true, {}}, Case{"no printer", false, {"Yes", ""}}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string pdf = (dir.path() / "people.pdf").string();
    HeadlessBackend backend;
    for (const std::string& answer : c.answers) backend.QueueAnswer(answer.empty() ? pdf : answer);
    if (!c.printer) setenv("NORVANE_PRINTER", "none", 1);
    SetPrinterSystem(std::make_unique<HeadlessPrinterSystem>());
    const bool printed = PrintPeopleTo(backend, c.printer ? pdf : "");
    SetPrinterSystem(nullptr);
    unsetenv("NORVANE_PRINTER");
    EXPECT_TRUE(printed);
    EXPECT_EQ(backend.dialogs().size(), c.answers.size());
    ExpectPeopleListPdf(pdf);
    EXPECT_NE(Output("pdfinfo '" + pdf + "'").value_or("").find("(A4)"), std::string::npos);
  }
}

// Without any printer the report tells the user and offers a PDF file;
// the PDF has the report's pages and text, and its first page is saved as
// a picture for a person to look at.
TEST(QtPrinting, WithoutAPrinterTheReportGoesToAPdfFile) {
  StartQtApplication();
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  if (!HasPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  testing::TempDir dir;
  const std::string pdf = (dir.path() / "people.pdf").string();
  HeadlessBackend backend;
  backend.QueueAnswer("Yes");
  backend.QueueAnswer(pdf);
  EXPECT_TRUE(PrintPeopleOnQt(backend));
  ASSERT_EQ(backend.dialogs().size(), 2u);
  EXPECT_EQ(backend.dialogs()[0].text, "No printer is available.|Print to a PDF file instead?");
  EXPECT_EQ(backend.dialogs()[1].caption, "Print To PDF File...");
  ExpectPeopleListPdf(pdf);
  const fs::path picture = fs::path(NORVANE_TEST_BINARY_DIR) / "report_pdf_page1";
  ASSERT_TRUE(Output("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + picture.string() + "'"));
  EXPECT_GT(fs::file_size(picture.string() + ".png"), 2000u);
}

// A PDF file that can be opened but not written (/dev/full takes every
// open and fails every write) fails the job at its end: on both printer
// systems the user is told once, plainly (the pages were printed one by one
// and are gone), and the report is not printed.
TEST(Printing, APdfFileThatCannotBeFinishedIsTold) {
  StartQtApplication();
  struct Case {
    const char* name;
    bool qt;
    bool to_file;  // the settings print to the file; else no printer and the file is offered
    std::string told;
  };
  const std::string kFull = "/dev/full";
  const Case kCases[] = {
      {"headless, print to file", false, true,
       "The printer refused the print job. (the file /dev/full cannot be written)"},
      {"headless, offered", false, false, "The PDF file /dev/full cannot be written."},
      {"Qt, print to file", true, true, "The printer refused the print job. (cannot write /dev/full)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend;
    if (!c.to_file) backend.QueueAnswer("Yes"), backend.QueueAnswer(kFull), setenv("NORVANE_PRINTER", "none", 1);
    if (c.qt) SetPrinterSystem(std::make_unique<qt::QtPrinterSystem>());
    else SetPrinterSystem(std::make_unique<HeadlessPrinterSystem>());
    const bool printed = PrintPeopleTo(backend, c.to_file ? kFull : "");
    SetPrinterSystem(nullptr);
    unsetenv("NORVANE_PRINTER");
    EXPECT_FALSE(printed);
    ASSERT_FALSE(backend.dialogs().empty());
    const DialogRecord& told = backend.dialogs().back();
    EXPECT_EQ(told.text, c.told);
    EXPECT_EQ(told.buttons, button::kOk) << "nothing is offered";
    EXPECT_EQ(backend.dialogs().size(), c.to_file ? 1u : 3u) << "told once, after the offer and the file's name";
  }
}

// Printing on a private print server with PDF printers. Where the server
// cannot run the test is skipped, except in CI, where it must run.
class ServerPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    if (!HasPoppler()) why_not = "poppler-utils is not installed";
    else if (!server_.Start(why_not)) why_not = "no private print server: " + why_not;
    if (!why_not.empty()) {
      if (std::getenv("CI")) FAIL() << why_not;
      GTEST_SKIP() << why_not;
    }
    StartQtApplication();
  }
  testing::PrintServer server_;
};

TEST_F(ServerPrinting, TheDefaultPdfPrinterPrintsTheReport) {
  ASSERT_TRUE(server_.AddPdfQueue("reports"));
  ASSERT_TRUE(server_.AddPdfQueue("other"));
  HeadlessBackend backend;
  EXPECT_TRUE(PrintPeopleOnQt(backend));
  EXPECT_TRUE(backend.dialogs().empty()) << "a printer is there: nobody is asked";
  std::vector<fs::path> printed = server_.PrintedFiles("reports");
  ASSERT_EQ(printed.size(), 1u) << "one job on the default printer";
  ExpectPeopleListPdf(printed[0].string());
  EXPECT_TRUE(server_.PrintedFiles("other").empty());
}

TEST_F(ServerPrinting, AQueueThatWouldNotPrintIsToldAndAPdfFileOffered) {
  struct Case {
    const char* queue;
    const char* command;
    const char* reason;
  };
  for (const Case& c : {Case{"stopped", "cupsdisable stopped", "stopped is stopped"},
                        Case{"rejecting", "cupsreject rejecting",
                             "rejecting is not accepting jobs"}}) {
    SCOPED_TRACE(c.queue);
    ASSERT_TRUE(server_.AddPdfQueue(c.queue));
    ASSERT_TRUE(server_.Run(c.command));
    testing::TempDir dir;
    const std::string pdf = (dir.path() / "people.pdf").string();
    HeadlessBackend backend;
    backend.QueueAnswer("Yes");
    backend.QueueAnswer(pdf);
    EXPECT_TRUE(PrintPeopleOnQt(backend, c.queue));
    ASSERT_EQ(backend.dialogs().size(), 2u);
    EXPECT_EQ(backend.dialogs()[0].text,
              std::string("The printer refused the print job. (") + c.reason + ")|Print to a PDF file instead?");
    EXPECT_EQ(backend.dialogs()[1].caption, "Print To PDF File...");
    ExpectPeopleListPdf(pdf);
    EXPECT_EQ(server_.Run(std::string("lpstat -W all -o ") + c.queue), "") << "no job reached the queue";
  }
}

// A person chooses the other printer and landscape in the Qt set-up
// dialog; the report then goes to that printer.
TEST_F(ServerPrinting, TheSetUpDialogChoosesThePrinter) {
  ASSERT_TRUE(server_.AddPdfQueue("reports"));
  ASSERT_TRUE(server_.AddPdfQueue("other"));
  qt::QtBackend backend;
  QStringList offered;
  const fs::path picture = fs::path(NORVANE_TEST_BINARY_DIR) / "print_setup.png";
  QTimer person;
  person.callOnTimeout([&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<qt::PrintSetupDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      auto* printer = dialog->findChild<QComboBox*>("printer");
      for (int i = 0; i < printer->count(); ++i) offered << printer->itemText(i);
      printer->setCurrentText("other");
      for (auto* radio : dialog->findChildren<QRadioButton*>())
        if (radio->text() == "Landscape") radio->setChecked(true);
      dialog->grab().save(QString::fromStdString(picture.string()));
      person.stop();
      dialog->accept();
    }
  });
  person.start(20);
  SetPrinterSystem(std::make_unique<qt::QtPrinterSystem>());
  PrinterSettings chosen;
  bool report_printed = false;
  RunProgram(backend, [&] {
    if (!PrintDialog(Printer(), true)) return 1;
    chosen = Printer();
    report_printed = PrintPeople();
    return 0;
  });
  SetPrinterSystem(nullptr);
  EXPECT_EQ(offered, (QStringList{"other", "reports"}));
  EXPECT_EQ(chosen.printer, "other");
  EXPECT_TRUE(chosen.landscape);
  EXPECT_FALSE(chosen.print_to_file);
  EXPECT_TRUE(report_printed);
  std::vector<fs::path> printed = server_.PrintedFiles("other");
  ASSERT_EQ(printed.size(), 1u) << "the job went to the chosen printer";
  ExpectPeopleListPdf(printed[0].string());
  EXPECT_TRUE(server_.PrintedFiles("reports").empty());
}

}  // namespace
}  // namespace norvane::ui
