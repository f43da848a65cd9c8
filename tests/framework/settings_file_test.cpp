/*
 * Checks that settings written to the INI file come back unchanged, covering the section
 * catalogue, queues of rows and window placement. The fixture points XDG_CONFIG_HOME at a new
 * directory, so that the tests can compare the raw text of the file as well as the values read
 * back. The catalogue is kept in memory between init and kill, so it must be killed before the
 * file is read or opened by a second object. Window placement is different: save_window has
 * written it by the time it returns.
 */
#include "framework/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "ui/ini.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

namespace fs = std::filesystem;

// A settings file in a fresh configuration directory.
class SettingsFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // This depends on dir_ being declared first: its path is needed here, and the variable is put
  // back before the directory is removed.
  testing::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};

  fs::path file() const { return dir_.path() / "config" / "norvane" / "norvane.INI"; }
  std::string text() const { return testing::ReadFile(file()); }
};

TEST_F(SettingsFileTest, CatalogueIsWrittenOnKillAndReadBackByInit) {
  SettingsFile settings;
  settings.init("norvane.INI");
  EXPECT_FALSE(fs::exists(file()));
  settings.catalogue_section(SettingsFile::section_name("Browsepeople", "Smiths", "Query"));
  settings.catalogue_section(SettingsFile::section_name("Browsepeople", "A$B", "Query"));
  settings.catalogue_section("ExcelExportWindow$Last$$Filter");
  // A section name joins family, item and type with "$" and "$$", and a "$" inside the item is
  // written as "$$$". This name equals the one built for "Smiths" above, so it adds no second
  // entry.
  settings.catalogue_section("Browsepeople$Smiths$$Query");  // already there
  settings.kill();

  // The first key holds the number of entries. They are written in sorted order, which puts
  // "A$$$B" before "Smiths" although it was catalogued later.
  EXPECT_EQ(text(),
            "[Sectors]\n"
            "__Dont_Touch_Me__=3\n"
            "__Dont_Touch_Me___1=Browsepeople,A$$$B,Query\n"
            "__Dont_Touch_Me___2=Browsepeople,Smiths,Query\n"
            "__Dont_Touch_Me___3=ExcelExportWindow,Last,Filter\n");

  SettingsFile again;
  again.init("norvane.INI");
  std::vector<SettingsFile::Sector> found;
  again.find_sections("Browsepeople", "", "Query", found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].ITEM, "A$B");
  EXPECT_EQ(found[1].ITEM, "Smiths");
  // An empty argument matches everything, and the item is given in its plain form. The vector is
  // refilled rather than appended to, hence one result after the earlier two.
  again.find_sections("", "A$B", "", found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(SettingsFile::section_name(found[0].FAMILY, found[0].ITEM, found[0].TYPE), "Browsepeople$A$$$B$$Query");
  again.uncatalogue_section("Browsepeople$A$$$B$$Query");
  again.find_sections("", "", "", found);
  EXPECT_EQ(found.size(), 2u);
  again.kill();
}

TEST_F(SettingsFileTest, QueuesRoundTripEveryValueAndWritePlainOnesAsTheyAre) {
  struct Row {
    std::string name, text;
  };
  SettingsFile settings;
  settings.init("norvane.INI");
  // The awkward cases are separators inside a value, a backslash right before a comma, a trailing
  // comma and an empty name.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"PEO:LastName", "Smith"}, {"PEO:FirstName", "Ann,Bob"}, {"a\\b", "c\\,d,"}, {"", ","}};
  std::vector<Row> rows;
  for (const auto& [name, text] : values) rows.push_back({name, text});
  // The member pointers fix the column order: name is field 1 and text is field 2 of the keys
  // Query_1, Query_2 and so on.
  settings.update_queue("Browsepeople$Smiths$$Query", "Query", rows, &Row::name, &Row::text);
  std::vector<Row> back;
  settings.fetch_queue("Browsepeople$Smiths$$Query", "Query", back, &Row::name, &Row::text);
  ASSERT_EQ(back.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(back[i].name, values[i].first);
    EXPECT_EQ(back[i].text, values[i].second);
  }
  EXPECT_EQ(settings.fetch("Browsepeople$Smiths$$Query", "Query_1"), "PEO:LastName,Smith");
  // The comma inside the text is escaped with a backslash, so splitting the line still gives two
  // fields and field 3 is empty.
  EXPECT_EQ(settings.fetch("Browsepeople$Smiths$$Query", "Query_2"), "PEO:FirstName,Ann\\,Bob");
  EXPECT_EQ(settings.fetch_field("Browsepeople$Smiths$$Query", "Query_2", 3), "");
  EXPECT_EQ(settings.fetch("Nowhere", "Nothing"), "");
  EXPECT_EQ(settings.fetch_required("Nowhere", "Nothing"), "---Unknown---");
  std::vector<Row> none;
  settings.fetch_queue("Nowhere", "Query", none, &Row::name);
  EXPECT_TRUE(none.empty());
}

// The first object lives in its own block, so the second can learn of the sections only from the
// file.
TEST_F(SettingsFileTest, ACommaInACataloguedItemSurvivesClosingAndOpening) {
  {
    SettingsFile settings;
    settings.init("norvane.INI");
    settings.catalogue_section(SettingsFile::section_name("Browsepeople", "Smith, Jones", "Query"));
    settings.catalogue_section(SettingsFile::section_name("Browsepeople", "plain", "Query"));
    settings.kill();
  }
  SettingsFile settings;
  settings.init("norvane.INI");
  std::vector<SettingsFile::Sector> found;
  settings.find_sections("Browsepeople", "", "Query", found);
  EXPECT_EQ(found, (std::vector<SettingsFile::Sector>{{"Browsepeople", "Smith, Jones", "Query"},
                                                      {"Browsepeople", "plain", "Query"}}));
  // An item without a comma is stored with no escaping.
  EXPECT_EQ(settings.fetch("Sectors", "__Dont_Touch_Me___2"), "Browsepeople,plain,Query");
}

ui::WindowDef Resizable() {
  ui::WindowDef def;
  def.caption = "Browse";
  def.x = 10, def.y = 20, def.width = 200, def.height = 100;
  def.resize = true;
  return def;
}

TEST_F(SettingsFileTest, WindowStateIsSavedAndRestoredByTheRules) {
  ui::HeadlessBackend backend;
  // The results are copied out of the body so that they can be compared after the program has
  // ended.
  std::string normal_saved, maximized_saved;
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false, untouched_kept = false;
  testing::RunAsProgram(backend, [&] {
    SettingsFile settings;
    settings.init("norvane.INI");
    ui::Window& window = ui::OpenWindow(Resizable());
    window.x = 30, window.y = 40, window.width = 300, window.height = 150;
    settings.save_window("Browsepeople", window);
    normal_saved = text();
    // The new x is there to be ignored: a maximised window must leave XPos at 30.
    window.x = 0, window.maximized = true;
    settings.save_window("Browsepeople", window);
    maximized_saved = text();

    ui::Window& reopened = ui::OpenWindow(Resizable());
    // The reopened window gets the normal position and size as well as the maximised state.
    settings.restore_window("Browsepeople", reopened);
    x = reopened.x, y = reopened.y, width = reopened.width, height = reopened.height;
    maximized = reopened.maximized;

    // No section exists for this name, so the window keeps the placement of its definition.
    ui::Window& never_saved = ui::OpenWindow(Resizable());
    settings.restore_window("Updatepeople", never_saved);
    untouched_kept = never_saved.x == 10 && never_saved.y == 20 && never_saved.width == 200;
  });
  EXPECT_EQ(normal_saved, "[Browsepeople]\nMaximize=No\nXPos=30\nYPos=40\nHeight=150\nWidth=300\n");
  // Maximised: only "Maximize" changes; the normal position stays for the next opening.
  EXPECT_EQ(maximized_saved, "[Browsepeople]\nMaximize=Yes\nXPos=30\nYPos=40\nHeight=150\nWidth=300\n");
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 150);
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(untouched_kept);
}

TEST_F(SettingsFileTest, FixedSizeWindowsKeepTheirSizeAndIconisedOnesWriteNothing) {
  ui::HeadlessBackend backend;
  testing::RunAsProgram(backend, [&] {
    SettingsFile settings;
    settings.init("norvane.INI");
    ui::WindowDef def = Resizable();
    def.resize = false;
    ui::Window& window = ui::OpenWindow(def);
    window.iconized = true;
    settings.save_window("Main", window);
    EXPECT_FALSE(fs::exists(file()));
    window.iconized = false;
    settings.save_window("Main", window);
  });
  // Height and Width are missing because the window cannot be resized.
  EXPECT_EQ(text(), "[Main]\nMaximize=No\nXPos=10\nYPos=20\n");
}

}  // namespace
}  // namespace norvane::framework
