// How printed bands land on pages: every keep, break, split, renumbering
// and side-by-side rule, and the footer's values, as a table of cases. Each
// case prints a sequence of labelled detail bands and compares the texts of
// every page: the header shows the page number, a band its label, the
// footer (where a case has one) the count of details printed so far.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "report/report.h"
#include "tests/report/report_fixture.h"

namespace norvane::report {
namespace {

using testing::TestHost;

// Device units are pixels here: the body is 100 wide and 100 tall, a
// band 30 tall unless a case says otherwise.
struct Layout {
  // The definition's lambdas capture this layout's address, so a layout must stay where it was
  // made and outlive the report that uses it.
  ReportDef def;
  // Fields and break variables read the label when they are evaluated, so one definition serves
  // every print of a case.
  std::string label;
  int count = 0;

  Layout() {
    def.name = "Cases";
    def.units = Units::kPixels;
    // The body runs from y 100 to 200. The header above it and the footer at 250 lie outside, so
    // they take no room from the bands.
    def.body_x = 50, def.body_y = 100, def.body_width = 100, def.body_height = 100;
    BandDef& header = def.header.emplace();
    header.x = 50, header.y = 50, header.height = 20;
    header.Add(ReportControlKind::kPageNumber, 0, 0, 30, 20).picture = "@N3";
  }
  // A detail band named `name` showing the label.
  BandDef& Detail(const std::string& name, int height = 30, int group = -1) {
    DetailDef& detail = def.details.emplace_back();
    detail.band.name = name;
    detail.band.height = height;
    // The group is an index into def.breaks as Break returns it; -1 puts the band in no group.
    detail.group = group;
    ReportControl& field = detail.band.Add(ReportControlKind::kField, 0, 0, 30, 20);
    field.picture = "@S10";
    field.value = [this] { return label; };
    return detail.band;
  }
  void Footer() {
    BandDef& footer = def.footer.emplace();
    footer.x = 50, footer.y = 250, footer.height = 20;
    ReportControl& total = footer.Add(ReportControlKind::kField, 0, 0, 30, 20);
    total.picture = "@N3";
    // The value follows the count, which the test raises before each Print. When a4 starts a new
    // page the count is already 4, yet the footer of the page it leaves must show 3.
    total.value = [this] { return std::to_string(count); };
  }
  // A break on the first letter of the label, with a header "h" and footer "f".
  int Break(int parent = -1) {
    BreakDef& level = def.breaks.emplace_back();
    level.parent = parent;
    // With a1, a2, b3 the value goes from a to b at the third print. The header, a1 and a2 fill 90
    // of the 100 pixels, so the footer for a opens page 2, followed by the header for b and b3.
    level.variable = [this] { return label.substr(0, 1); };
    BandDef& header = level.header.emplace();
    header.height = 30;
    // Binds the group header to the band after it, so it is never left alone at the foot of a
    // page.
    header.with_next = 1;
    header.Add(ReportControlKind::kString, 0, 0, 30, 20, "h");
    BandDef& footer = level.footer.emplace();
    footer.height = 30;
    footer.Add(ReportControlKind::kString, 0, 0, 30, 20, "f");
    // The index serves as a detail's group or as the parent of a further break.
    return static_cast<int>(def.breaks.size()) - 1;
  }
};

// Compares just the first letter of the band names and returns the first match, so the bands of a
// case need different first letters. Without a match the result is -1.
int DetailNamed(const ReportDef& def, char name) {
  for (size_t i = 0; i < def.details.size(); ++i)
    if (def.details[i].band.name[0] == name) return static_cast<int>(i);
  return -1;
}

struct PlacementCase {
  const char* rule;
  std::function<void(Layout&)> define;
  // Labels to print; a label's first letter names the detail band.
  std::vector<std::string> prints;
  // The texts expected in drawing order, separated by spaces, with a bar between pages. A page
  // with a header starts with its number.
  const char* pages;
};

// Three bands of 30 fit the body of 100 and leave 10 over, so in the first case a4 moves to page
// 2. In the second, k3 would still fit page 1, but a4 would not, and k3 must go with it.
const PlacementCase kCases[] = {
    {"bands flow down the body and start a new page when it is full",
     [](Layout& l) { l.Detail("a"); }, {"a1", "a2", "a3", "a4"}, "1 a1 a2 a3 | 2 a4"},
    {"with-next 1 never ends a page between a band and the next",
     [](Layout& l) { l.Detail("a"); l.Detail("k").with_next = 1; },
     {"a1", "a2", "k3", "a4", "a5"}, "1 a1 a2 | 2 k3 a4 a5"},
    {"bands kept together beyond a whole page fill the page as far as they go",
     [](Layout& l) { l.Detail("k").with_next = 1; },
     {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"}, "1 k1 k2 k3 | 2 k4 k5 k6 | 3 k7 k8"},
    {"with-prior 1 binds a band to the one before it",
     [](Layout& l) { l.Detail("a"); l.Detail("p").with_prior = 1; },
     {"a1", "a2", "a3", "p4"}, "1 a1 a2 | 2 a3 p4"},
    {"with-prior binds even when the pending list is long enough to be placed",
     [](Layout& l) { l.Detail("a"); l.Detail("p").with_prior = 1; },
     {"a1", "a2", "a3", "a4", "a5", "a6", "p7"}, "1 a1 a2 a3 | 2 a4 a5 | 3 a6 p7"},
    {"an alone band takes a page of its own, without form and header",
     [](Layout& l) { l.Detail("a"); l.Detail("s").alone = true; },
     {"a1", "s2", "a3"}, "1 a1 | s2 | 3 a3"},
    {"page-before 1 restarts the numbering at 1",
     [](Layout& l) { l.Detail("a"); l.Detail("b").page_before = 1; },
     {"a1", "a2", "b3", "a4", "a5"}, "1 a1 a2 | 1 b3 a4 a5"},
    {"page-after 0 ends the page, page-after 7 also numbers the next",
     [](Layout& l) { l.Detail("a"); l.Detail("z").page_after = 0; l.Detail("y").page_after = 7; },
     {"z1", "y2", "a3"}, "1 z1 | 2 y2 | 7 a3"},
    {"bands narrower than half the body print side by side",
     [](Layout& l) { l.Detail("n").width = 45; },
     {"n1", "n2", "n3", "n4", "n5", "n6", "n7"}, "1 n1 n2 n3 n4 n5 n6 | 2 n7"},
    {"a splittable band taller than the room left continues on the next page",
     [](Layout& l) {
       BandDef& tall = l.Detail("t", 150);
       // Each text is 20 tall. The one at 60 ends at 80 and fits the body of 100; the one at 90
       // would end at 110, so the band is divided before it and no text is cut through.
       for (int y : {30, 60, 90, 120}) tall.Add(ReportControlKind::kString, 0, y, 30, 20, "t" + std::to_string(y));
     },
     {"t1"}, "1 t1 t30 t60 | 2 t90 t120"},
    {"a band that must not split moves whole to the next page",
     [](Layout& l) {
       l.Detail("a");
       // After a1 there are 70 pixels left, too few for 90. If the band were split, its label
       // would stay on page 1 and only u60 would move on.
       BandDef& tall = l.Detail("u", 90);
       tall.not_splittable = true;
       tall.Add(ReportControlKind::kString, 0, 60, 30, 20, "u60");
     },
     {"a1", "u2"}, "1 a1 | 2 u2 u60"},
    {"an absolute band stands where it is declared and does not move the others",
     [](Layout& l) {
       l.Detail("a");
       BandDef& fixed = l.Detail("x", 10);
       fixed.absolute = true;
       // This position is outside the body, and the band uses up none of its height: a3 follows a1
       // directly, and x2 comes last in the page's texts.
       fixed.x = 300, fixed.y = 300;
     },
     {"a1", "x2", "a3"}, "1 a1 a3 x2"},
    {"the footer shows the count as of the last band on its page",
     [](Layout& l) { l.Detail("a"); l.Footer(); },
     {"a1", "a2", "a3", "a4"}, "1 a1 a2 a3 3 | 2 a4 4"},
    {"a zero-size band brings the footer up to date and prints nothing",
     [](Layout& l) { l.Detail("a"); l.Detail("o", 0); l.Footer(); },
     {"a1", "o2", "o3"}, "1 a1 3"},
    {"group breaks print headers and footers when the break value changes",
     [](Layout& l) { int group = l.Break(); l.Detail("a", 30, group); l.Detail("b", 30, group); },
     {"a1", "a2", "b3"}, "1 h a1 a2 | 2 f h b3 | 3 f"},
    {"nested breaks close inner levels before outer ones",
     [](Layout& l) {
       int outer = l.Break();
       int inner = l.Break(outer);
       // The inner break follows the second letter instead. From a2 to b2 that letter stays the
       // same, but the outer value changes, so both levels close and open again.
       l.def.breaks[inner].variable = [&l] { return l.label.substr(1, 1); };
       // The thirteen bands expected here need 13 * 30 = 390 pixels, so with this height they fit
       // one page and no page break mixes with the group breaks.
       l.def.body_height = 400;
       l.Detail("a", 30, inner);
       l.Detail("b", 30, inner);
     },
     {"a1", "a2", "b2"}, "1 h h a1 f h a2 f f h h b2 f f"},
    {"a splittable band that cannot shrink still ends: drawn whole on a page of its own",
     [](Layout& l) {
       BandDef& tall = l.Detail("w", 300);
       // The box is 250 tall and fits no page of 100, so moving it on would never help. Page 1
       // gets the label, and the rest is drawn on page 2 although it runs beyond the body.
       tall.Add(ReportControlKind::kBox, 0, 20, 90, 250);
       tall.Add(ReportControlKind::kString, 0, 280, 30, 20, "w280");
     },
     {"w1"}, "1 w1 | 2 w280"},
};

TEST(Placement, EveryRuleOfTheTable) {
  for (const PlacementCase& c : kCases) {
    SCOPED_TRACE(c.rule);
    // Declared before the report, so it is destroyed after it; the report reads the definition and
    // its lambdas until then.
    Layout layout;
    c.define(layout);
    TestHost host;
    Report report(layout.def, host);
    ASSERT_TRUE(report.Open());
    for (const std::string& label : c.prints) {
      // Label and count are set before Print, because the band's field, the break variables and
      // the footer take their values from them during the call.
      layout.label = label;
      ++layout.count;
      ASSERT_TRUE(report.Print(DetailNamed(layout.def, label[0])));
    }
    // Brings out the last page and the footers of groups still open, which the expected texts
    // include.
    report.Close();
    EXPECT_EQ(host.printed.Texts(), c.pages);
  }
}

}  // namespace
}  // namespace norvane::report
