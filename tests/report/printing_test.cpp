// Opening, printing and closing a report on the printing host: the errors
// of the statements, the lazily started job, and what happens without a
// printer or when the printer refuses the job.

#include <gtest/gtest.h>

#include "drivers/error_state.h"
#include "report/report.h"
#include "report/report_errors.h"
#include "tests/report/people_list.h"
#include "tests/report/report_fixture.h"

namespace norvane::report {
namespace {

using testing::PeopleList;
using testing::TestHost;

TEST(ReportStatements, PostTheirErrors) {
  PeopleList list;
  TestHost host;
  Report report(list.def(), host);
  // The report has not been opened yet, so there is no page to end.
  EXPECT_FALSE(report.EndPage());
  EXPECT_EQ(drivers::CurrentError().code, kEndPageNotReport);
  EXPECT_EQ(drivers::CurrentError().text, "ENDPAGE must only be called for reports");
  ASSERT_TRUE(report.Open());
  // The refused second Open leaves the report open, as the next check relies on an open report.
  EXPECT_FALSE(report.Open());
  EXPECT_EQ(drivers::CurrentError().code, kReportAlreadyOpen);
  EXPECT_EQ(drivers::CurrentError().text, "Report is already open");
  // The list defines one detail band, with index 0, so 7 names none.
  EXPECT_FALSE(report.Print(7));
  EXPECT_EQ(drivers::CurrentError().code, kPrintNotReport);
  EXPECT_EQ(drivers::CurrentError().text, "PRINT must only be called for reports");

  TestHost broken;
  broken.printer = TestHost::Printer::kBroken;
  Report unopened(list.def(), broken);
  EXPECT_FALSE(unopened.Open());
  EXPECT_EQ(drivers::CurrentError().code, kPrinterDeviceError);
  // The message joins a fixed beginning with the reason given by the host.
  EXPECT_EQ(drivers::CurrentError().text, "Unexpected error opening printer device: the printer driver is missing");
}

TEST(ReportStatements, BreaksNestedBeyondTenLevelsAreRefused) {
  ReportDef def;
  // Makes eleven breaks, each the child of the one before; the first gets the parent -1, which
  // means none.
  for (int level = 0; level < kMaxBreakLevels + 1; ++level) def.breaks.push_back(BreakDef{"", level - 1, {}, {}, {}});
  // The detail belongs to the innermost break, index 10, and so sits eleven levels deep.
  def.details.push_back(DetailDef{BandDef{}, kMaxBreakLevels});
  TestHost host;
  Report report(def, host);
  EXPECT_FALSE(report.Open());
  EXPECT_EQ(drivers::CurrentError().code, kGroupsTooDeep);
  def.breaks.pop_back();
  def.details[0].group = kMaxBreakLevels - 1;
  // The same report can be opened after the refusal and sees the shortened definition, so it works
  // on the caller's definition and not on a copy made when it was constructed.
  EXPECT_TRUE(report.Open()) << "ten levels are fine";
}

TEST(ReportPrinting, TheJobStartsWithTheFirstPageAndEndsWithClose) {
  PeopleList list;
  list.def().paper = Paper::kCustom;
  // Thousandths of an inch: 8500 are 8.5 inches or 215.9 mm, and 11000 are 11 inches or 279.4 mm.
  list.def().paper_width = 8500, list.def().paper_height = 11000;
  list.def().landscape = true;
  TestHost host;
  {
    Report report(list.def(), host);
    ASSERT_TRUE(report.Open());
    EXPECT_EQ(host.printed.jobs_started, 0);
  }
  EXPECT_EQ(host.printed.jobs_started, 0) << "a report that prints no band sends nothing";
  ASSERT_EQ(host.papers.size(), 1u);
  EXPECT_EQ(host.papers[0].width, 2159);  // tenths of a millimetre
  EXPECT_EQ(host.papers[0].height, 2794);
  // Landscape is passed on as a flag; width and height are not swapped for it.
  EXPECT_TRUE(host.papers[0].landscape);

  Report report(list.def(), host);
  ASSERT_TRUE(report.Open());
  list.PrintAll(report, testing::SomePeople(40));
  report.Close();
  EXPECT_EQ(host.printed.jobs_started, 1);
  // Both pages belong to a single job, which Close ends.
  EXPECT_EQ(host.printed.jobs_ended, 1);
  EXPECT_EQ(host.printed.document, "People list");
  EXPECT_EQ(host.printed.pages.size(), 2u);
  EXPECT_TRUE(host.offers.empty());
}

TEST(ReportPrinting, WithoutAPrinterTheUserIsToldAndMayPrintToPdf) {
  struct Case {
    TestHost::Printer printer;
    // The host takes one answer per offer. Once they are used up the user counts as having
    // declined, so an empty list declines the first offer.
    std::vector<std::string> answers;  // the PDF files chosen
    std::vector<std::string> told;
    size_t pdf_pages;
  };
  const std::string kNoPrinter = "No printer is available.";
  // The reason in brackets comes from the host and is added to the fixed text.
  const std::string kRefused = "The printer refused the print job. (queue stopped)";
  const Case kCases[] = {
      {TestHost::Printer::kNone, {}, {kNoPrinter}, 0},
      {TestHost::Printer::kNone, {"people.pdf"}, {kNoPrinter}, 2},
      {TestHost::Printer::kRefusing, {}, {kRefused}, 0},
      {TestHost::Printer::kRefusing, {"people.pdf"}, {kRefused}, 2},
      {TestHost::Printer::kNone,
       {"/unwritable/people.pdf", "people.pdf"},
       {kNoPrinter, "The PDF file /unwritable/people.pdf cannot be written."},
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.told[0] + " answered with " + std::to_string(c.answers.size()) + " files");
    PeopleList list;
    TestHost host;
    host.printer = c.printer;
    host.pdf_answers = c.answers;
    Report report(list.def(), host);
    ASSERT_TRUE(report.Open());
    list.PrintAll(report, testing::SomePeople(40));
    report.Close();
    // A PDF file that cannot be written leads to a further offer with that file's error as its
    // reason, so the last case has two entries.
    EXPECT_EQ(host.offers, c.told) << "asked on the first page, until a file is written or the user declines";
    EXPECT_TRUE(host.printed.pages.empty());
    // After a late switch to PDF the file still holds the whole report, both pages of it, and not
    // just those after the switch.
    EXPECT_EQ(host.pdf.pages.size(), c.pdf_pages);
    EXPECT_EQ(report.failed(), c.pdf_pages == 0);
  }
}

// A job that fails only at its end is told once and counts as not printed.
// Printed from the preview's page files, which still exist then, it may go
// to a PDF file instead; printed page by page, the reason is told plainly.
TEST(ReportPrinting, AJobFailingAtItsEndIsTold) {
  struct Case {
    const char* name;
    TestHost::Printer printer;
    bool from_preview;
    std::vector<std::string> answers;  // the PDF files chosen
    // Offers are messages that let the user choose a PDF file; failures are plain messages without
    // a choice.
    std::vector<std::string> offers, failures;
    int pdf_jobs_ended;
  };
  const std::string kNoPrinter = "No printer is available.";
  const std::string kRejected = "The printer refused the print job. (job rejected)";
  const std::string kUnfinished = "The PDF file /unfinished/people.pdf cannot be written.";
  const Case kCases[] = {
      {"printed page by page", TestHost::Printer::kFailingAtEnd, false, {}, {}, {kRejected}, 0},
      {"PDF file instead of no printer", TestHost::Printer::kNone, false, {"/unfinished/people.pdf"}, {kNoPrinter},
       {kUnfinished}, 0},
      {"preview declined", TestHost::Printer::kFailingAtEnd, true, {}, {kRejected}, {}, 0},
      {"preview to a PDF file", TestHost::Printer::kFailingAtEnd, true, {"people.pdf"}, {kRejected}, {}, 1},
      {"preview to a PDF file failing too", TestHost::Printer::kFailingAtEnd, true,
       {"/unfinished/people.pdf", "people.pdf"}, {kRejected, kUnfinished}, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PeopleList list;
    TestHost host;
    host.printer = c.printer;
    host.pdf_answers = c.answers;
    // Declared before the report, which keeps a pointer to it and is destroyed first.
    std::vector<std::string> preview;
    Report report(list.def(), host);
    // Pages are collected as files first, and flushing makes Close print them. That is why the
    // whole report can be played again into a PDF file when the printer's job fails.
    if (c.from_preview) report.SetPreviewQueue(&preview), report.SetFlushPreview(true);
    ASSERT_TRUE(report.Open());
    list.PrintAll(report, testing::SomePeople(40));
    report.Close();
    EXPECT_EQ(host.offers, c.offers);
    EXPECT_EQ(host.failures, c.failures);
    // A job that fails at its end is not counted as ended, so this stays 0 for every case, with or
    // without a printer.
    EXPECT_EQ(host.printed.jobs_ended, 0);
    EXPECT_EQ(host.pdf.jobs_ended, c.pdf_jobs_ended);
    EXPECT_EQ(report.failed(), c.pdf_jobs_ended == 0) << "printed only when the PDF file was written";
    // The title has exactly 20 characters, so this shows that the PDF starts with the first page.
    if (c.pdf_jobs_ended > 0) EXPECT_EQ(host.pdf.Texts().substr(0, 20), "People by identifier");
    EXPECT_TRUE(preview.empty()) << "the page files are deleted at the end";
  }
}

TEST(ReportPrinting, PagesMeasuredOnTheScreenAreScaledToThePdf) {
  PeopleList list;
  TestHost host;
  host.printer = TestHost::Printer::kNone;
  host.pdf_answers = {"people.pdf"};
  Report report(list.def(), host);
  ASSERT_TRUE(report.Open());
  // Without a printer the pages are laid out at the screen's 96 dots per inch, before it is known
  // whether a PDF file will be chosen.
  EXPECT_EQ(report.geometry().dpi_x, 96);
  list.PrintAll(report, testing::SomePeople(1));
  report.Close();
  ASSERT_EQ(host.pdf.pages.size(), 1u);
  // The title is the first control of the header and therefore the first operation on the page.
  const DrawOp& title = host.pdf.pages[0].ops.front();
  ASSERT_EQ(title.text, "People by identifier");
  // Laid out at 96 dots per inch, half an inch into a printable area that
  // starts 20 and 30 pixels into the sheet; the PDF's sheet is three times
  // as many dots.
  EXPECT_EQ(title.x1, (48 + 20) * 3);
  // The header starts 500 thousandths of an inch down, which is 48 dots at 96 per inch: (48 + 30)
  // * 3 = 234.
  EXPECT_EQ(title.y1, (48 + 30) * 3);
  // The division is done in whole numbers before scaling: 14 * 96 / 72 gives 18, and 18 * 3 is 54.
  // Multiplying by 3 first would give 56, so the order matters here.
  EXPECT_EQ(title.font.height, 14 * 96 / 72 * 3);
}

}  // namespace
}  // namespace norvane::report
