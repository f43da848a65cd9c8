// The popup menu: item names, the menu text the runtime receives, the
// choice the runtime's number resolves to, and items that mimic buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/popup_menu.h"
#include "tests/framework/test_support.h"
#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

using testing::RunAsProgram;

TEST(PopupMenu, NamesItemsUniquelyAndReadsTheirMarks) {
  ui::HeadlessBackend backend;
  RunAsProgram(backend, [] {
    PopupMenu menu;
    menu.init();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&Insert", "Insert"}, {"-", "Separator"}, {"-", "Separator1"}, {"~+&Zoom in", "Zoomin"},
        // A text without letters or digits still gives a name that can be chosen.
        {"...", "Item"},      {"&Insert", "Insert1"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(menu.add_item(text), name) << text;
    EXPECT_EQ(menu.menu_text(), "|&Insert|-|-|~+&Zoom in|...|&Insert");
    EXPECT_EQ(menu.resolve(3), "Item");
    menu.kill();
  });
}

TEST(PopupMenu, SubmenuTitlesAndEmptyItemsAreNotCountedWhenResolving) {
  ui::HeadlessBackend backend;
  RunAsProgram(backend, [] {
    PopupMenu menu;
    menu.init();
    menu.add_item("Open");
    menu.add_item("Recent");
    menu.add_item("Recent", "", "One", 2);
    menu.add_item("One", "", "Two", 0);
    menu.add_item("Two", "", "Close", 1);
    EXPECT_EQ(menu.menu_text(), "|Open|Recent{One|Two}Close");
    const std::vector<std::pair<int, std::string>> choices = {{0, ""}, {1, "Open"}, {3, "Two"}, {4, "Close"}, {5, ""}};
    for (const auto& [n, name] : choices) EXPECT_EQ(menu.resolve(n), name) << n;
    // An item whose text is empty is left out of the menu and of the count alike.
    menu.add_item("Open", "Blank", "", 1);
    EXPECT_EQ(menu.menu_text(), "|Open|Recent{One|Two}Close");
    EXPECT_EQ(menu.resolve(2), "One");
    menu.kill();

    // The same menu from a menu text, its marks read into the items.
    PopupMenu parsed;
    parsed.init();
    parsed.add_item("Open");
    parsed.add_submenu("Open", "Recent  ", "One|~Two  ");
    parsed.add_menu("Two", "}Close");
    EXPECT_EQ(parsed.menu_text(), "|Open|Recent{One|~Two}Close");
    EXPECT_EQ(parsed.resolve(4), "Close");
    parsed.kill();
  });
}

TEST(PopupMenu, MimickingItemsFollowTheirButtonAndPressIt) {
  ui::HeadlessBackend backend;
  backend.QueueAnswer("&Print");
  RunAsProgram(backend, [] {
    ui::WindowDef def;
    def.caption = "Owner";
    ui::ControlDef& print = def.Add(ui::ControlType::kButton, 8, "&Print");
    print.icon = "PRINT.ICO";
    def.Add(ui::ControlType::kButton, 9).disabled = true;
    ui::Window& window = ui::OpenWindow(def);
    PopupMenu menu;
    menu.init();
    menu.add_item_mimic("&Print", 8, "!&Print");
    menu.add_item_mimic("&Query", 9, "!&Query");
    menu.add_item("Nothing");
    EXPECT_EQ(menu.menu_text(), "|[31848(~PRINT.ICO)]&Print|~[]&Query|[]Nothing");
    EXPECT_EQ(menu.ask(), "Print");
    ui::EventLoop loop(window);
    int accepted = 0;
    while (accepted == 0 && loop.Next()) {
      accepted = ui::AcceptedControl();
      loop.EndTurn(1);
    }
    EXPECT_EQ(accepted, 8);
    menu.kill();
    ui::CloseWindow(window);
  });
}

}  // namespace
}  // namespace norvane::framework
