// List controls: format strings, reading rows from their queue, and the
// events that list input makes.

#include <gtest/gtest.h>

#include <thread>

#include "support.h"
#include "ui/headless/headless_backend.h"
#include "ui/input.h"
#include "ui/list_format.h"
#include "ui/program_state.h"
#include "ui/runtime.h"

namespace norvane::ui {
namespace {

using testing::RowsSource;

TEST(ListFormat, ParsesTheBrowseColumns) {
  auto format = ParseListFormat(
      "44L(2)|M~Id~L(2)@S10@80L(2)|M~First Name~L(2)@S30@80L(2)|M~Last Name~L(2)@S30@28L(2)|M~Gender~L(2)@S1@");
  ASSERT_TRUE(format);
  ASSERT_EQ(format->columns.size(), 4u);
  // The first column is written 44L(2)|M~Id~L(2)@S10@: width 44, left aligned with indent 2, right
  // border, resizable, heading "Id" with its own indent of 2, and a picture that keeps its leading
  // @ but not the closing one.
  const ListColumn& id = format->columns[0];
  EXPECT_EQ(id.width, 44);
  EXPECT_EQ(id.align, Align::kLeft);
  EXPECT_EQ(id.indent, 2);
  EXPECT_TRUE(id.right_border);
  EXPECT_TRUE(id.resizable);
  EXPECT_EQ(id.heading, "Id");
  EXPECT_EQ(id.heading_indent, 2);
  EXPECT_EQ(id.picture, "@S10");
  // Queue fields are counted from 1, and with no icons or explicit numbers each column takes one.
  EXPECT_EQ(id.field, 1);
  EXPECT_EQ(format->columns[3].heading, "Gender");
  EXPECT_EQ(format->columns[3].field, 4);
  EXPECT_EQ(format->columns[1].width, 80);
}

TEST(ListFormat, IconsColoursFieldNumbersAndOtherModifiers) {
  struct Case {
    const char* text;
    // The column index counts from 0, unlike the field numbers, where an icon field of 0 means
    // none. A colour of -1 means none was given.
    int column;
    int field, icon_field, scroll;
    long fg, sbg;
    const char* heading2;
  };
  // In the first text column A uses field 1 and its icon field 2, which moves column B to field 3.
  // In the texts with #4# the column is set to field 4 and the next one continues with 5. The line
  // break in a heading moves "Lines" to heading2.
  const Case cases[] = {
      // An icon column takes the next field for its icon number.
      {"20L~A~I@s5@30R~B~", 1, 3, 0, 0, -1, -1, ""},
      {"20L~A~I@s5@30R~B~", 0, 1, 2, 0, -1, -1, ""},
      {"217L(2)|M~Message~S(255)@s255@42L(2)|M~Category~L(1)@s255@", 0, 1, 0, 255, -1, -1, ""},
      {"30L~Field~E(,,080000005H,080000005H)", 0, 1, 0, 0, -1, 0x80000005L, ""},
      {"30L~Field~E(255,-1,,)", 0, 1, 0, 0, 255, -1, ""},
      {"30C~Two\nLines~#4#20L", 0, 4, 0, 0, -1, -1, "Lines"},
      {"30C~Two\nLines~#4#20L", 1, 5, 0, 0, -1, -1, ""},
      {"10L_FS", 0, 1, 0, 100, -1, -1, ""},
  };
  for (const Case& c : cases) {
    auto format = ParseListFormat(c.text);
    ASSERT_TRUE(format) << c.text;
    // at() throws if fewer columns were parsed than the case expects, rather than reading past the
    // end.
    const ListColumn& column = format->columns.at(c.column);
    EXPECT_EQ(column.field, c.field) << c.text;
    EXPECT_EQ(column.icon_field, c.icon_field) << c.text;
    EXPECT_EQ(column.scroll, c.scroll) << c.text;
    EXPECT_EQ(column.colours.foreground, c.fg) << c.text;
    EXPECT_EQ(column.colours.selected_background, c.sbg) << c.text;
    EXPECT_EQ(column.heading2, c.heading2) << c.text;
  }
  std::string error;
  EXPECT_FALSE(ParseListFormat("20L~unclosed", &error));
  EXPECT_NE(error.find("unclosed"), std::string::npos);
  EXPECT_FALSE(ParseListFormat("20X", &error));
  // Red is the lowest byte, so 0x0000FF has a red part of 255. A value with the high bit set, such
  // as 0x80000005, also resolves to a colour, while -1 yields none.
  EXPECT_EQ(ColourToRgb(0x0000FF)->r, 255);
  EXPECT_EQ(ColourToRgb(0x80000005)->g, 255);
  EXPECT_FALSE(ColourToRgb(-1));
}

// imm decides whether the list moves its own selection on keys or passes them to the program as
// scroll events.
WindowDef BrowseDef(bool imm) {
  WindowDef def;
  def.caption = "Browse";
  ControlDef& list = def.Add(ControlType::kList, 1);
  list.format = "44L(2)|M~Id~L(2)@S10@80L(2)|M~Name~L(2)@S30@";
  list.height = 60;
  list.imm = imm;
  // A shifted key counts as a key of its own, so the right release is listed both with and without
  // Shift.
  list.alert_keys = {key::kRightRelease, key::kRightRelease | key::kShift, key::kInsert};
  return def;
}

struct ListRun {
  std::vector<std::pair<int, int>> events;  // event, key code
  int selected = 0;
  int mouse_row = 0;
};

// Opens the browse over `rows`, then lets `user` act from outside as a
// backend would and records the list's events until the window closes.
template <typename User>
ListRun RunList(bool imm, RowsSource& rows, User user) {
  HeadlessBackend backend;
  ListRun result;
  RunProgram(backend, [&] {
    Window& window = OpenWindow(BrowseDef(imm));
    // The list gets a pointer and reads rows when it needs them, so the rows must outlive the
    // window.
    SetListSource(1, &rows);
    SetNumber(1, prop::kSelected, 1);
    std::thread outside;
    EventLoop loop(window);
    while (loop.Next()) {
      if (CurrentEvent() == event::kOpenWindow) {
        // Started only once the window has reported that it is open. The references it captures
        // stay valid because the program joins the thread before returning.
        outside = std::thread([&window, &user] {
          // Taken before the window is touched from this other thread and held until the close is
          // requested, which comes after all of the user's input.
          auto lock = RunLock();
          user(window);
          input::RequestClose(window);
        });
      }
      // Window events have control 0 and are left out, so the result holds what happened to the
      // list alone.
      if (EventControl() == 1) result.events.emplace_back(CurrentEvent(), Keycode());
      // Read during the close event, while the window and its list still exist.
      if (CurrentEvent() == event::kCloseWindow) {
        result.selected = Choice(1);
        result.mouse_row = static_cast<int>(GetNumber(1, prop::kMouseDownRow));
      }
      if (loop.EndTurn(0)) break;
    }
    // A std::thread that is still joinable when destroyed ends the process, so it is joined on the
    // way out.
    outside.join();
    return 0;
  });
  return result;
}

RowsSource People() { return RowsSource({{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}, {"4", "Di"}}); }

TEST(ListControl, WithoutImmTheListMovesItsOwnSelection) {
  RowsSource rows = People();
  ListRun run = RunList(false, rows, [](Window& window) {
    input::Key(window, 1, key::kDown);
    input::Key(window, 1, key::kEnd);
    input::Key(window, 1, key::kDown);  // already on the last row: nothing
  });
  // Down moves from row 1 to 2 and End to row 4, giving two events with key code 0. The last Down
  // can't move and adds none.
  EXPECT_EQ(run.events, (std::vector<std::pair<int, int>>{{event::kNewSelection, 0}, {event::kNewSelection, 0}}));
  EXPECT_EQ(run.selected, 4);
}

TEST(ListControl, WithImmKeysBecomeScrollEventsAndAlertKeysCarryTheirCode) {
  RowsSource rows = People();
  ListRun run = RunList(true, rows, [](Window& window) {
    input::Key(window, 1, key::kDown);
    input::Key(window, 1, key::kPgUp);
    input::Key(window, 1, key::kInsert);
    input::ClickRow(window, 1, 3, 2, key::kRightPress);
    input::ClickRow(window, 1, 3, 2, key::kRightRelease | key::kShift);
  });
  // Down and PgUp arrive as scroll events and Insert as an alert key. The right press isn't an
  // alert key, so it selects row 3; the shifted release is one and carries 130 + 0x100 = 386, the
  // number ParseKeyName() gives below.
  EXPECT_EQ(run.events, (std::vector<std::pair<int, int>>{{event::kScrollDown, key::kDown},
                                                          {event::kPageUp, key::kPgUp},
                                                          {event::kAlertKey, key::kInsert},
                                                          {event::kNewSelection, key::kRightPress},
                                                          {event::kAlertKey, 130 + 0x100}}));
  EXPECT_EQ(run.selected, 3);
  EXPECT_EQ(run.mouse_row, 3);
  EXPECT_EQ(ParseKeyName("Shift+MouseRightUp"), 386);
  EXPECT_EQ(ParseKeyName("Ctrl+Enter"), key::kCtrlEnter);
}

TEST(ListControl, ScriptReadsCellsFromTheQueueThroughTheColumnPictures) {
  RowsSource rows = People();
  // Each row line gives list, row, column and the expected text behind the column's picture, with
  // rows and columns counted from 1. "1 2 2" is the name in the second row.
  HeadlessBackend backend(
      "wait window \"Browse\"\n"
      "expect rows 1 4\n"
      "expect row 1 2 2 \"@S30:Bob\"\n"
      "expect row 1 4 1 \"@S10:4\"\n"
      "close\n");
  RunProgram(backend, [&] {
    Window& window = OpenWindow(BrowseDef(true));
    SetListSource(1, &rows);
    EventLoop loop(window);
    while (loop.Next()) {
      if (CurrentEvent() == event::kOpenWindow) {
        // The queue changes after it was bound: the list shows the new row.
        rows.rows[1][1] = "Bob";
        // Added and removed within one turn, so the queue is back at four rows, the count the
        // script expects.
        rows.rows.push_back({"5", "Eve"});
        rows.rows.pop_back();
      }
      if (loop.EndTurn(0)) break;
    }
    return 0;
  });
  EXPECT_EQ(backend.failures(), std::vector<std::string>{});
  // The source counts its reads, which shows the cells came from the queue.
  EXPECT_GT(rows.reads, 0);
}

TEST(ContextMenu, MenuTextNumbersItemsSkippingSeparatorsAndSubmenuTitles) {
  // Submenu titles and separators get 0 and don't use up a number, so One follows Open as 2 and
  // Close is 4. The last item is disabled but still counts, as 5. Its leading marks and bracketed
  // icon are stripped from the text and appear as the disabled, check and icon fields.
  std::vector<MenuEntry> entries = ParseMenuText("|Open|Recent{One|Two}Close|-|~+[31848(~INSERT.ICO)]&Insert");
  std::vector<std::pair<std::string, int>> numbered;
  for (const MenuEntry& entry : entries) numbered.emplace_back(entry.text, entry.number);
  EXPECT_EQ(numbered, (std::vector<std::pair<std::string, int>>{
                          {"Open", 1}, {"Recent", 0}, {"One", 2}, {"Two", 3}, {"Close", 4}, {"-", 0}, {"&Insert", 5}}));
  // Depth starts at 1 for the top level; One lies inside the braces at 2, and Close after them is
  // back at 1.
  EXPECT_EQ(entries[2].depth, 2);
  EXPECT_EQ(entries[4].depth, 1);
  EXPECT_TRUE(entries[6].disabled);
  EXPECT_EQ(entries[6].check, 1);
  EXPECT_EQ(entries[6].icon, "INSERT.ICO");
}

}  // namespace
}  // namespace norvane::ui
