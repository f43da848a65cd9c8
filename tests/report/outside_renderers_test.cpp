// Page files as outside programs see them: wmf2svg (libwmf) and LibreOffice
// render the engine's pages, and the text each renders is the text the
// report printed, where our player puts it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "report/page_file_player.h"
#include "tests/report/outside_programs.h"
#include "tests/report/people_list.h"
#include "tests/report/report_fixture.h"

namespace norvane::report {
namespace {

namespace fs = std::filesystem;
using testing::DrawnPage;
using testing::HasProgram;
using testing::Output;
using testing::ReadBytes;
using testing::ReadText;
using testing::PeopleList;
using testing::TestHost;

// A text as a renderer placed it, in the renderer's own units: the left
// edge and the top or baseline.
struct Placed {
  std::string text;
  double x, y;
};

// Our player's texts of a page, in the sheet's device units, with their
// line's height; `words` splits them into words (each at its text's left
// edge: only a text's first word is compared by position).
struct OurText {
  Placed placed;
  double line;
  bool first;
};
std::vector<OurText> OurTexts(const fs::path& page, const SheetGeometry& sheet, bool words) {
  DrawnPage played;
  std::string error;
  PlayTarget target = TargetFor(sheet);
  EXPECT_TRUE(PlayPageFile(ReadBytes(page), played, target, {}, error)) << error;
  std::vector<OurText> texts;
  for (const DrawOp& op : played.ops) {
    if (op.kind != OpKind::kText) continue;
    double x = op.x1 + target.offset_x, y = op.y1 + target.offset_y, line = op.y2 - op.y1;
    if (!words) {
      texts.push_back({{op.text, x, y}, line, true});
      continue;
    }
    std::istringstream split(op.text);
    std::string word;
    for (bool first = true; split >> word; first = false) texts.push_back({{word, x, y}, line, first});
  }
  return texts;
}

const Placed* Find(const std::vector<Placed>& placed, const std::string& text) {
  auto found = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.text == text; });
  return found == placed.end() ? nullptr : &*found;
}

// Checks a renderer's texts against ours: the same texts, and each of ours
// where the renderer put it. The renderer's units and origin are its own:
// they are fitted on the title (top left), "Page" (top right) and "Listed:"
// (bottom left). A renderer's y is the text's top or its baseline: either
// lies within our line.
void ExpectSameTexts(const std::vector<OurText>& ours, const std::vector<Placed>& theirs, const std::string& renderer) {
  std::vector<Placed> our_placed;
  for (const OurText& text : ours) our_placed.push_back(text.placed);
  std::string left = ours.front().placed.text;
  const Placed *our_left = Find(our_placed, left), *their_left = Find(theirs, left);
  const Placed *our_right = Find(our_placed, "Page"), *their_right = Find(theirs, "Page");
  const Placed *our_bottom = Find(our_placed, "Listed:"), *their_bottom = Find(theirs, "Listed:");
  ASSERT_TRUE(their_left && their_right && their_bottom) << renderer << " lacks the title, Page or Listed:";
  double scale_x = (their_right->x - their_left->x) / (our_right->x - our_left->x);
  double scale_y = (their_bottom->y - their_left->y) / (our_bottom->y - our_left->y);
  std::vector<std::string> our_words, their_words;
  for (const OurText& text : ours) {
    our_words.push_back(text.placed.text);
    if (!text.first) continue;
    double x = their_left->x + (text.placed.x - our_left->x) * scale_x;
    double y = their_left->y + (text.placed.y - our_left->y) * scale_y;
    double line = text.line * std::abs(scale_y);
    auto match = std::find_if(theirs.begin(), theirs.end(), [&](const Placed& their) {
      return their.text == text.placed.text && std::abs(their.x - x) < line / 2 && std::abs(their.y - y) < line;
    });
    EXPECT_NE(match, theirs.end()) << renderer << " has no \"" << text.placed.text << "\" near " << x << ", " << y;
  }
  for (const Placed& their : theirs) their_words.push_back(their.text);
  std::sort(our_words.begin(), our_words.end());
  std::sort(their_words.begin(), their_words.end());
  EXPECT_EQ(their_words, our_words) << renderer << " renders other texts than the report printed";
}

class OutsideRenderers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept after the run, to be looked at; one folder per test, as tests run side by side.
    dir_ = fs::path(NORVANE_TEST_BINARY_DIR) / "page_files" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Report report(list_.def(), host_);
    report.SetPageNamer([this](int page) { return (dir_ / ("people" + std::to_string(page) + ".wmf")).string(); });
    report.SetPreviewQueue(&pages_);
    ASSERT_TRUE(report.Open());
    list_.PrintAll(report, testing::SomePeople(40));
    report.Close();
    ASSERT_EQ(pages_.size(), 2u);
  }

  PeopleList list_;
  TestHost host_;
  fs::path dir_;
  std::vector<std::string> pages_;
};

TEST_F(OutsideRenderers, Wmf2svgDrawsOurTextsWhereOurPlayerDoes) {
  if (!HasProgram("wmf2svg")) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  for (const std::string& page : pages_) {
    SCOPED_TRACE(page);
    fs::path svg = fs::path(page).replace_extension(".svg");
    ASSERT_TRUE(Output("wmf2svg -o '" + svg.string() + "' '" + page + "' 2>&1"));
    std::string drawn = ReadText(svg);
    std::vector<Placed> theirs;
    std::regex text(R"re(<text[^>]*matrix\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)\)"\s*>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(drawn.begin(), drawn.end(), text); it != std::sregex_iterator(); ++it)
      theirs.push_back({(*it)[3].str(), std::stod((*it)[1]), std::stod((*it)[2])});
    ExpectSameTexts(OurTexts(page, host_.sheet, false), theirs, "wmf2svg");
  }
}

TEST_F(OutsideRenderers, LibreOfficeDrawsOurTextsWhereOurPlayerDoes) {
  if (!HasProgram("soffice") || !HasProgram("pdftotext"))
    GTEST_SKIP() << "soffice (libreoffice-draw-nogui) or pdftotext (poppler-utils) is not installed";
  // One run converts every page; a profile of its own keeps it apart from
  // any LibreOffice the user has open.
  std::string files;
  for (const std::string& page : pages_) files += " '" + page + "'";
  std::string profile = "-env:UserInstallation=file://" + (dir_ / "profile").string();
  ASSERT_TRUE(Output("soffice " + profile + " --headless --convert-to pdf --outdir '" + (dir_ / "lo").string() + "'" +
                     files + " 2>&1"));
  ASSERT_TRUE(Output("soffice " + profile + " --headless --convert-to png --outdir '" + (dir_ / "lo").string() +
                     "' '" + pages_[0] + "' 2>&1"));
  EXPECT_GT(fs::file_size(dir_ / "lo" / "people1.png"), 2000u);
  for (const std::string& page : pages_) {
    SCOPED_TRACE(page);
    fs::path pdf = dir_ / "lo" / fs::path(page).filename().replace_extension(".pdf");
    std::optional<std::string> boxes = Output("pdftotext -bbox '" + pdf.string() + "' -");
    ASSERT_TRUE(boxes) << "no PDF from LibreOffice for " << page;
    std::vector<Placed> theirs;
    std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(boxes->begin(), boxes->end(), word); it != std::sregex_iterator(); ++it)
      theirs.push_back({(*it)[3].str(), std::stod((*it)[1]), std::stod((*it)[2])});
    ExpectSameTexts(OurTexts(page, host_.sheet, true), theirs, "LibreOffice");
  }
}

}  // namespace
}  // namespace norvane::report
