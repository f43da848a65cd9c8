// Our PDF writer read back by poppler: pdfinfo must see the pages and their
// sizes without a complaint, pdftotext the texts (escaped characters and
// ANSI letters too) in their places, and pdftoppm the lines and rectangles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/report/outside_programs.h"
#include "tests/ui/support.h"
#include "ui/pdf_document.h"

namespace norvane::ui {
namespace {

namespace fs = std::filesystem;
using report::testing::HasPoppler;
using report::testing::Output;

struct TestPage {
  double width, height;
  std::vector<std::string> texts;  // one per line, from the top
};

// Writes the pages, each text on a line of its own, 12 points a line.
void WritePdf(const fs::path& file, const std::vector<TestPage>& pages) {
  PdfDocument pdf;
  ASSERT_TRUE(pdf.Open(file.string()));
  for (const TestPage& page : pages) {
    pdf.StartPage(page.width, page.height);
    double top = 36;
    for (const std::string& text : page.texts) {
      pdf.Text(36, top, PdfFont{10, top > 48, top > 60, 0x000080}, text);
      top += 12;
    }
    pdf.EndPage();
  }
  ASSERT_TRUE(pdf.Close());
}

// What a poppler tool writes to its standard error about the file.
std::string Complaints(const std::string& command, const fs::path& file) {
  return Output(command + " '" + file.string() + "' 2>&1 >/dev/null").value_or("the tool failed");
}

TEST(PdfDocument, PopplerReadsThePagesTheirSizesAndTexts) {
  if (!HasPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    const char* name;
    std::vector<TestPage> pages;
    std::vector<std::string> sizes;             // pdfinfo's "W x H" of each page
    std::vector<std::vector<std::string>> text;  // pdftotext's lines of each page, in UTF-8
  };
  const std::vector<Case> cases = {
      {"one A4 page", {{595.28, 841.89, {"Page 1"}}}, {"595.28 x 841.89"}, {{"Page 1"}}},
      {"characters that need escaping and ANSI letters",
       {{612, 792, {"(a) b\\c) (", "M\xFCller \xC6r\xF8 caf\xE9", "\x80 5 \x93quoted\x94"}}},
       {"612 x 792"},
       {{"(a) b\\c) (", "Müller Ærø café", "€ 5 “quoted”"}}},
      {"several pages of different sizes",
       {{842, 595, {"Landscape", "first"}}, {595, 842, {"Portrait"}}, {300, 200, {"Small"}}},
       {"842 x 595", "595 x 842", "300 x 200"},
       {{"Landscape", "first"}, {"Portrait"}, {"Small"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path file = dir.path() / "test.pdf";
    WritePdf(file, c.pages);
    EXPECT_EQ(Complaints("pdfinfo", file), "");
    EXPECT_EQ(Complaints("pdftotext", file), "");
    const std::string info =
        Output("pdfinfo -f 1 -l " + std::to_string(c.pages.size()) + " '" + file.string() + "'").value_or("");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(c.pages.size()) + "\n"))) << info;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      EXPECT_TRUE(std::regex_search(info, std::regex("Page\\s+" + std::to_string(i + 1) + " size:\\s+" + c.sizes[i])))
          << info;
    // pdftotext ends each page with a form feed.
    std::stringstream text(Output("pdftotext -layout '" + file.string() + "' -").value_or(""));
    std::vector<std::vector<std::string>> pages;
    for (std::string page; std::getline(text, page, '\f');) {
      std::vector<std::string> lines;
      std::stringstream page_lines(page);
      for (std::string line; std::getline(page_lines, line);) {
        line = std::regex_replace(line, std::regex("^\\s+|\\s+$"), "");
        if (!line.empty()) lines.push_back(std::regex_replace(line, std::regex("\\s+"), " "));
      }
      pages.push_back(lines);
    }
    EXPECT_EQ(pages, c.text);
  }
}

// A text stands where it is placed: pdftotext's word box starts at its x,
// and lies in its line box (6/5 em from the top given), near the top.
TEST(PdfDocument, ATextStandsWhereItIsPlaced) {
  if (!HasPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  testing::TempDir dir;
  const fs::path file = dir.path() / "placed.pdf";
  PdfDocument pdf;
  ASSERT_TRUE(pdf.Open(file.string()));
  pdf.StartPage(400, 300);
  pdf.Text(100, 200, PdfFont{20}, "Here");
  ASSERT_TRUE(pdf.Close());
  const std::string boxes = Output("pdftotext -bbox '" + file.string() + "' -").value_or("");
  std::smatch word;
  ASSERT_TRUE(std::regex_search(
      boxes, word, std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Here<)re")))
      << boxes;
  EXPECT_NEAR(std::stod(word[1]), 100, 0.5);
  EXPECT_GE(std::stod(word[2]), 200);
  EXPECT_LE(std::stod(word[2]), 205);
  EXPECT_LE(std::stod(word[3]), 224);
}

// The grey level of a pixel of a page rendered at one pixel a point
// (binary PGM).
class Rendered {
 public:
  explicit Rendered(const fs::path& pdf) {
    const fs::path picture = pdf.parent_path() / "page";
    if (!Output("pdftoppm -gray -r 72 -singlefile '" + pdf.string() + "' '" + picture.string() + "'")) return;
    std::ifstream in(picture.string() + ".pgm", std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> width_ >> height_ >> max;
    in.get();
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    in.read(pixels_.data(), static_cast<std::streamsize>(pixels_.size()));
  }
  int width() const { return width_; }
  int At(int x, int y) const { return static_cast<unsigned char>(pixels_[static_cast<std::size_t>(y) * width_ + x]); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<char> pixels_;
};

TEST(PdfDocument, LinesAndRectanglesAreDrawnWherePlaced) {
  if (!HasPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  testing::TempDir dir;
  const fs::path file = dir.path() / "shapes.pdf";
  PdfDocument pdf;
  ASSERT_TRUE(pdf.Open(file.string()));
  pdf.StartPage(300, 200);
  const PdfColor black = 0;
  const PdfPen pen{2, 0};
  pdf.Rectangle(20, 20, 60, 40, nullptr, &black);  // filled: 20..80 across, 20..60 down
  pdf.Rectangle(150, 20, 100, 100, &pen, nullptr);  // outlined only
  pdf.Line(20, 150, 280, 150, pen);
  ASSERT_TRUE(pdf.Close());
  Rendered page(file);
  ASSERT_EQ(page.width(), 300);
  struct Point {
    int x, y;
    bool dark;
  };
  for (const Point& p : {Point{50, 40, true}, Point{90, 40, false}, Point{50, 70, false}, Point{150, 70, true},
                         Point{200, 70, false}, Point{200, 20, true}, Point{100, 150, true}, Point{100, 160, false}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(page.At(p.x, p.y) < 128, p.dark);
  }
}

TEST(PdfDocument, AFileThatCannotBeCreatedIsTold) {
  PdfDocument pdf;
  EXPECT_FALSE(pdf.Open("/nonexistent-directory/report.pdf"));
  EXPECT_FALSE(pdf.Close());
}

}  // namespace
}  // namespace norvane::ui
