/*
 * Checks where an INI file is placed and how entries are written and read back. The fixture points
 * XDG_CONFIG_HOME at a temporary directory before each test and puts the old setting back
 * afterwards, so the bare file name resolves inside that directory. The tests then go through
 * PutIniEntry and GetIniEntry, and look at or create the file itself where its exact text matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support.h"
#include "ui/ini.h"

namespace norvane::ui {
namespace {

// Binary mode keeps line ends as they are on disk. A file that can't be opened gives empty text.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class IniStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv() below may invalidate the pointer from getenv(). had_
    // tells a variable that was unset from one that was set but empty.
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::path File() const { return dir_.path() / "norvane" / "norvane.INI"; }

  testing::TempDir dir_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(IniStore, AFileNameWithoutDirectoryLivesInTheConfigurationDirectory) {
  EXPECT_EQ(IniPath("norvane.INI"), File().string());
  // A name that includes a directory isn't moved to the configuration directory; its backslashes
  // just become slashes.
  EXPECT_EQ(IniPath(".\\settings\\x.ini"), "./settings/x.ini");
  // Without XDG_CONFIG_HOME the path is built from HOME and ".config".
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(IniPath("norvane.INI"), "/home/someone/.config/norvane/norvane.INI");
}

TEST_F(IniStore, WritesSectionsAndEntriesInPlaceAndReadsThemBackWithoutRegardToCase) {
  EXPECT_EQ(GetIniEntry("Browsepeople", "XPos", "none", "norvane.INI"), "none");
  ASSERT_TRUE(PutIniEntry("Browsepeople", "Maximize", "No", "norvane.INI"));
  ASSERT_TRUE(PutIniEntry("Browsepeople", "XPos", "10", "norvane.INI"));
  ASSERT_TRUE(PutIniEntry("Sectors", "__Dont_Touch_Me__", "1", "norvane.INI"));
  ASSERT_TRUE(PutIniEntry("Sectors", "__Dont_Touch_Me___1", "Browsepeople,Smiths,Query", "norvane.INI"));
  // Matches the existing section and entry despite the case. The line keeps its place but takes
  // the new spelling, "xpos=12", while the section header stays as first written.
  ASSERT_TRUE(PutIniEntry("browsepeople", "xpos", "12", "norvane.INI"));
  // A new entry goes to the end of its own section, ahead of the blank line and [Sectors], not to
  // the end of the file.
  ASSERT_TRUE(PutIniEntry("Browsepeople", "YPos", "7", "norvane.INI"));

  EXPECT_EQ(ReadAll(File()),
            "[Browsepeople]\n"
            "Maximize=No\n"
            "xpos=12\n"
            "YPos=7\n"
            "\n"
            "[Sectors]\n"
            "__Dont_Touch_Me__=1\n"
            "__Dont_Touch_Me___1=Browsepeople,Smiths,Query\n");
  EXPECT_EQ(GetIniEntry("BROWSEPEOPLE", "XPos", "", "norvane.INI"), "12");
  EXPECT_EQ(GetIniEntry("Sectors", "__Dont_Touch_Me___1", "", "norvane.INI"), "Browsepeople,Smiths,Query");
  EXPECT_EQ(GetIniEntry("Sectors", "Missing", "---Unknown---", "norvane.INI"), "---Unknown---");
}

TEST_F(IniStore, ReadsFilesWrittenByHandWithBlanksCommentsAndCarriageReturns) {
  std::filesystem::create_directories(File().parent_path());
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read. Blanks around section, key and value are dropped, and only the first
  // equals sign splits, so Text gives "a=b".
  std::ofstream(File(), std::ios::binary) << "; settings\r\n[ Main ]\r\n Width = 400 \r\nText=a=b\r\n";
  EXPECT_EQ(GetIniEntry("Main", "Width", "", "norvane.INI"), "400");
  EXPECT_EQ(GetIniEntry("Main", "Text", "", "norvane.INI"), "a=b");
  ASSERT_TRUE(PutIniEntry("Main", "Height", "240", "norvane.INI"));
  EXPECT_EQ(GetIniEntry("Main", "Height", "", "norvane.INI"), "240");
  EXPECT_EQ(GetIniEntry("Main", "Width", "", "norvane.INI"), "400");
}

}  // namespace
}  // namespace norvane::ui
