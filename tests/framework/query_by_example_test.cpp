// Query by example without its window: the filter built from the query
// texts, and the saved-query items it puts on a context menu.

#include <gtest/gtest.h>

#include <optional>

#include "framework/error_manager.h"
#include "framework/popup_menu.h"
#include "framework/query_by_example.h"
#include "framework/settings_file.h"
#include "tests/framework/test_support.h"
#include "ui/dialogs.h"
#include "ui/headless/headless_backend.h"

namespace norvane::framework {
namespace {

// A lone ">" or "<" gains an equals sign, so the limit itself matches. "=>" is put in the usual
// order and "<=>" loses its equals sign, while "><" comes back as it was given.
TEST(QueryOperator, IsNormalisedAsTheTextAsks) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "="}, {"=", "="}, {"==", "="}, {">", ">="}, {"<", "<="}, {"=>", ">="}, {"<>", "<>"}, {"><", "><"},
      {"<=>", "<>"}, {"~", "~="},
  };
  for (const auto& [given, normalised] : cases) EXPECT_EQ(NormalisedOperator(given), normalised) << given;
}

TEST(QueryFilter, EachFieldKindGivesItsTerm) {
  struct Case {
    const char* name;
    const char* picture;
    const char* text;
    const char* filter;
  };
  // UPPER in the field's name puts the value in capitals, and "^" asks for the same on a plain
  // field. A trailing star compares a prefix of the text's length, so "Smi*" takes three
  // characters; a leading star searches anywhere. Quotes inside a value are doubled to keep the
  // filter's string literal whole. A numeric picture leaves the value unquoted, turns an empty one
  // into 0, and searches the formatted number.
  const Case cases[] = {
      {"UPPER(PEO:LastName)", "S50", "=Smith", "(UPPER(PEO:LASTNAME) = 'SMITH')"},
      {"UPPER(PEO:LastName)", "S50", "Smith", "(UPPER(PEO:LASTNAME) = 'SMITH')"},
      {"UPPER(PEO:LastName)", "S50", ">sm", "(UPPER(PEO:LASTNAME) >= 'SM')"},
      {"UPPER(PEO:LastName)", "S50", "Smi*", "SUB(UPPER(PEO:LASTNAME),1,3) = 'SMI'"},
      {"UPPER(PEO:LastName)", "S50", "*mit", "INSTRING('MIT',UPPER(PEO:LASTNAME),1,1) <> 0"},
      {"UPPER(PEO:LastName)", "S50", "*", "INSTRING('',UPPER(PEO:LASTNAME),1,1) <> 0"},
      {"UPPER(PEO:LastName)", "S50", "=O'Brien", "(UPPER(PEO:LASTNAME) = 'O''BRIEN')"},
      {"PEO:LastName", "@s30", "=Smith", "(PEO:LASTNAME = 'Smith')"},
      {"PEO:LastName", "@s30", "<>^smith", "(UPPER(PEO:LASTNAME) <> 'SMITH')"},
      {"PEO:LastName", "@s30", "*^mit", "INSTRING('MIT',UPPER(PEO:LASTNAME),1,1) <> 0"},
      {"PEO:Id", "@N10", ">=5", "(PEO:ID >= 5)"},
      {"PEO:Id", "@N10", "<>", "(PEO:ID <> 0)"},
      {"PEO:Id", "@N10", "*3", "INSTRING('3',UPPER(FORMAT(PEO:ID,@N10)),1,1) <> 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QueryByExample query;
    query.add_item(c.name, "Field", c.picture, false);
    // The name is read back from FIELDS because the query is addressed by the name as stored, not
    // as it was passed to add_item.
    query.set_query(query.FIELDS[0].NAME, "", "", c.text, true, true, false);
    EXPECT_EQ(query.get_filter(), c.filter);
  }
}

TEST(QueryFilter, FieldsJoinInOrderAndClearedOnesAddNothing) {
  QueryByExample query;
  query.add_item("UPPER(PEO:FirstName)", "First Name", "@S50", false);
  query.add_item("UPPER(PEO:LastName)", "Last Name", "s50", false);
  query.add_item("UPPER(PEO:Gender)", "Gender", "@s1", false);
  EXPECT_EQ(query.get_filter(), "");
  // Gender is set before the first name, yet its term comes second: terms follow the order of
  // add_item, not of set_query.
  query.set_query("UPPER(PEO:GENDER)", "", "", "=m", true, true, false);
  query.set_query("UPPER(PEO:FIRSTNAME)", "", "", "a*", true, true, false);
  EXPECT_EQ(query.get_filter(), "SUB(UPPER(PEO:FIRSTNAME),1,1) = 'A' AND (UPPER(PEO:GENDER) = 'M')");
  query.clear_query("UPPER(PEO:FIRSTNAME)");
  EXPECT_EQ(query.get_filter(), "(UPPER(PEO:GENDER) = 'M')");
  query.clear_queries();
  EXPECT_EQ(query.get_filter(), "");
}

// The menu's entry with the text, as the window system reads the menu text.
std::optional<ui::MenuEntry> Item(PopupMenu& popup, std::string_view text) {
  for (const ui::MenuEntry& entry : ui::ParseMenuText(popup.menu_text()))
    if (entry.text == text) return entry;
  return std::nullopt;
}

TEST(SavedQueries, NamesWithTheMenuTextsCharactersShowAsLookAlikesAndStayApart) {
  // The directory is declared first so that it is destroyed last, after the environment and the
  // current directory have been put back.
  testing::TempDir dir;
  testing::InDirectory in_dir{dir.path()};
  testing::ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  ui::HeadlessBackend backend;
  testing::RunAsProgram(backend, [&] {
    SettingsFile settings;
    settings.init("norvane.INI");
    ErrorManager errors;
    QueryByExample query;
    query.init(nullptr, "Browsepeople", &settings, errors);
    query.add_item("UPPER(PEO:LastName)", "Last Name", "s50", false);
    query.QKSUPPORT = 1;
    query.QKICON = "QkLoad.ico";
    PopupMenu popup;
    popup.init();

    query.set_query("UPPER(PEO:LASTNAME)", "", "", "=moore", true, true, false);
    // "tsMRU" is saved like the others, but list_queries leaves it out.
    for (const char* name : {"a|b{c}", "~x", "tsMRU"}) query.save_query(name);
    EXPECT_EQ(query.list_queries(), (std::vector<std::string>{"a|b{c}", "~x"}));
    query.add_menu_items(popup, 9);
    ASSERT_TRUE(Item(popup, "View"));
    // The bar and the braces are part of the menu text's own syntax, so the entry shows 0xA6 and
    // parentheses instead. The literal is split because "b" is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    ASSERT_TRUE(Item(popup, "a\xA6" "b(c)"));
    EXPECT_EQ(Item(popup, "a\xA6" "b(c)")->depth, 2);
    // The leading space keeps the tilde from being the entry's first character, and the entry
    // stays enabled.
    ASSERT_TRUE(Item(popup, " ~x"));
    EXPECT_FALSE(Item(popup, " ~x")->disabled);
    ASSERT_TRUE(Item(popup, "C&lear"));
    EXPECT_EQ(Item(popup, "C&lear")->depth, 1);
    // POPUPLIST keeps the real name, as the text shown on the menu would not find the saved query.
    EXPECT_EQ(query.POPUPLIST.front().QUERYNAME, "a|b{c}");

    // Clearing first proves that the text comes from the saved query and not from the earlier
    // set_query.
    query.clear_queries();
    query.load_query("a|b{c}");
    EXPECT_EQ(query.FIELDS[0].QUERYSTRING, "=moore");

    // Once every saved query is gone the submenu says so.
    query.delete_query("a|b{c}");
    query.delete_query("~x");
    // Adding the items again to the same popup replaces the earlier submenu, so " ~x" must be
    // gone.
    query.add_menu_items(popup, 9);
    ASSERT_TRUE(Item(popup, "Empty"));
    EXPECT_TRUE(Item(popup, "Empty")->disabled);
    EXPECT_FALSE(Item(popup, " ~x"));
    EXPECT_TRUE(Item(popup, "C&lear"));
    popup.kill();
    query.kill();
    settings.kill();
  });
}

}  // namespace
}  // namespace norvane::framework
