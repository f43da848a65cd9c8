/*
 * Checks how texts are exchanged for their replacements, from single words up to the texts of an
 * open window. Each test builds its own translator and calls init before adding replacements,
 * singly or from a packed table, for translate to look up. Looking up plain texts needs no window
 * system, so only the window test runs as a headless program. The last test works the other way
 * and reads back what kill wrote.
 */
#include "framework/translator.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

TEST(Translator, ExpandsNamesAndReplacements) {
  Translator translator;
  translator.init();
  translator.add_translation("Cancel", "Abbrechen");
  translator.add_translation("Loop", "%Loop%");
  translator.add_translation("Greeting", "Hello %Who%!");
  translator.add_translation("Who", "World");
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%Cancel%", "Abbrechen"}, {"Cancel", "Abbrechen"}, {"100%%", "100%"},
      {"Greeting", "Hello World!"}, {"50% off", "50% off"}, {"   ", "   "},
      {"Loop", "Loop"},  // a text naming itself stops nesting and is kept
      {"Unknown", "Unknown"},
  };
  // A replacement is expanded again: Greeting gives "Hello %Who%!", and then Who gives World. A
  // doubled percent sign becomes one, while the single one in "50% off" stays.
  for (const Case& c : cases) EXPECT_EQ(translator.translate(c.text), c.expected) << c.text;

  Translator plain;
  plain.init();
  EXPECT_EQ(plain.translate("%Cancel%"), "Cancel");  // built in without a replacement
  EXPECT_EQ(plain.QUEUE.size(), 70u);
}

TEST(Translator, LoadsPackedTables) {
  Translator translator;
  translator.init();
  // The explicit length keeps the zero byte, at which a plain C string would end. Below, each
  // length byte has its own literal, because in "\x04Fine" the F would be read as part of the hex
  // escape.
  std::string table("\x02\x00", 2);
  table += "\x02" "OK" "\x04" "Fine" "\x04" "Exit" "\x05" "Leave";
  translator.add_translations(table);
  EXPECT_EQ(translator.translate("OK"), "Fine");
  EXPECT_EQ(translator.translate("Exit"), "Leave");
}

TEST(Translator, TranslatesTheTextsOfAWindowByControlType) {
  ui::HeadlessBackend backend;
  std::string caption, button, button_tip, prompt_tip, item, heading;
  testing::RunAsProgram(backend, [&] {
    Translator translator;
    translator.init();
    translator.add_translation("Window", "Fenster");
    translator.add_translation("&Save", "&Sichern");
    translator.add_translation("Saves", "Sichert");
    translator.add_translation("Name", "Vorname");
    ui::WindowDef def;
    def.caption = "Window";
    ui::ControlDef& save = def.Add(ui::ControlType::kButton, 1, "&Save");
    save.tip = "Saves";
    def.Add(ui::ControlType::kPrompt, 2, "Name").tip = "Saves";  // a prompt's tip is not translated
    def.Add(ui::ControlType::kMenu, -1, "&Save");
    // Only the heading between the tildes is looked up, so Name becomes Vorname as the heading of
    // column 1.
    def.Add(ui::ControlType::kList, 3).format = "40L~Name~@s20@";
    ui::Window& window = ui::OpenWindow(def);
    translator.translate_window(window);
    caption = window.caption;
    button = window.Find(1)->text;
    button_tip = window.Find(1)->tip;
    prompt_tip = window.Find(2)->tip;
    item = window.Find(-1)->text;
    heading = ui::GetProperty(3, ui::prop::kColumnHeading, 1);
  });
  EXPECT_EQ(caption, "Fenster");
  EXPECT_EQ(button, "&Sichern");
  EXPECT_EQ(button_tip, "Sichert");
  EXPECT_EQ(prompt_tip, "Saves");
  EXPECT_EQ(item, "&Sichern");
  EXPECT_EQ(heading, "Vorname");
}

TEST(Translator, KillWritesTheTextsWithoutReplacementToTheExtractionFile) {
  testing::TempDir dir;
  Translator translator;
  translator.init();
  translator.QUEUE.clear();  // only the texts met below
  translator.EXTRACTTEXT = (dir.path() / "people.trn").string();
  translator.add_translation("Done", "Fertig");
  // Close has no replacement, so it is written with an empty one and counted in USHORT(1); Done
  // has one and is left out.
  translator.translate("Close");
  translator.translate("Done");
  translator.kill();
  EXPECT_EQ(testing::ReadFile(dir.path() / "people.trn"),
            "people GROUP\n"
            "Items      USHORT(1)\n"
            "           PSTRING('Close')\n"
            "           PSTRING('')\n"
            "   END\n");
}

}  // namespace
}  // namespace norvane::framework
