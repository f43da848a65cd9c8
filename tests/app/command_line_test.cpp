// The program's command line and the folders it works in.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/user_folders.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::InDirectory;
using framework::testing::ScopedEnv;
using framework::testing::TempDir;

TEST(UserFolders, FollowTheXdgVariablesOrTheirDefaultsUnderHome) {
  struct Case {
    const char* xdg_value;  // nullptr: unset
    std::string config, data;
  };
  // An absolute value is used for both folders with the program's name added, so both come out
  // alike. Unset, empty and relative values all fall back to the defaults under HOME, which differ
  // for settings and data.
  const Case cases[] = {
      {"/xdg", "/xdg/norvane", "/xdg/norvane"},
      {nullptr, "/home/someone/.config/norvane", "/home/someone/.local/share/norvane"},
      {"", "/home/someone/.config/norvane", "/home/someone/.local/share/norvane"},
      // A relative value is not a base directory.
      {"relative/dir", "/home/someone/.config/norvane", "/home/someone/.local/share/norvane"},
  };
  // A fixed home makes the expected defaults the same on every machine.
  ScopedEnv home("HOME", "/home/someone");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg_value ? c.xdg_value : "unset");
    ScopedEnv config("XDG_CONFIG_HOME", c.xdg_value ? c.xdg_value : "");
    ScopedEnv data("XDG_DATA_HOME", c.xdg_value ? c.xdg_value : "");
    // The unset case cannot be given as a string, so the variables are first set empty and then
    // removed. That keeps it apart from the third case, where they stay set but empty.
    if (!c.xdg_value) {
      ::unsetenv("XDG_CONFIG_HOME");
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(platform::UserConfigFolder(), c.config);
    EXPECT_EQ(platform::UserDataFolder(), c.data);
  }
}

// What one call decided and wrote. No exit code means that the program goes on to start.
struct Outcome {
  std::optional<int> exit_code;
  std::string out, errors, window_text;
};

// Runs the command line against string streams, so a test can look at both outputs. The current
// directory is the one effect that outlasts the call.
Outcome Apply(const std::vector<std::string>& arguments) {
  std::ostringstream out, errors;
  Outcome outcome;
  StartDecision decision = ApplyCommandLine(arguments, out, errors);
  outcome.exit_code = decision.exit_code;
  outcome.window_text = decision.window_text;
  outcome.out = out.str();
  outcome.errors = errors.str();
  return outcome;
}

TEST(CommandLine, TheDataFolderIsCreatedAndBecomesTheCurrentDirectory) {
  TempDir dir;
  InDirectory start(dir.path());
  // Neither "share" nor "norvane" below it exists yet, so the first call has to create both
  // levels.
  ScopedEnv data("XDG_DATA_HOME", (dir.path() / "share").string());

  Outcome plain = Apply({});
  EXPECT_EQ(plain.exit_code, std::nullopt);
  // Without the argument the program stays in the directory it was started from.
  EXPECT_EQ(fs::current_path(), dir.path());

  Outcome desktop = Apply({"--data-folder"});
  EXPECT_EQ(desktop.exit_code, std::nullopt) << desktop.errors;
  EXPECT_EQ(fs::current_path(), dir.path() / "share" / "norvane");
  // An existing folder is simply entered.
  fs::current_path(dir.path());
  EXPECT_EQ(Apply({"--data-folder"}).exit_code, std::nullopt);
  EXPECT_EQ(fs::current_path(), dir.path() / "share" / "norvane");
}

TEST(CommandLine, HelpWrongArgumentsAndAnUnusableDataFolderEndTheProgram) {
  TempDir dir;
  InDirectory start(dir.path());
  // A plain file in the parent's place makes creating the folder fail whatever rights the user
  // has, which a write-protected folder would not do for root.
  std::ofstream(dir.path() / "share") << "a file where the folder's parent should be";
  ScopedEnv data("XDG_DATA_HOME", (dir.path() / "share").string());

  Outcome help = Apply({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: norvane [--data-folder]"), std::string::npos);

  // The beginning of a valid argument is not taken as its short form.
  Outcome unknown = Apply({"--data"});
  EXPECT_EQ(unknown.exit_code, kExitUsage);
  EXPECT_NE(unknown.errors.find("norvane: unknown argument --data\nusage:"), std::string::npos) << unknown.errors;
  // A valid first argument does not excuse a second one.
  EXPECT_EQ(Apply({"--data-folder", "extra"}).exit_code, kExitUsage);

  // Only the data folder's failure is for a window too: the desktop start
  // has no terminal to show it.
  EXPECT_EQ(unknown.window_text, "");
  Outcome unusable = Apply({"--data-folder"});
  EXPECT_EQ(unusable.exit_code, kExitUsage);
  const std::string reason = "Cannot work in the data folder " + (dir.path() / "share" / "norvane").string() + ": ";
  // Position 0 means the text starts this way. What follows the last colon is left open, and only
  // the error stream puts the program's name in front.
  EXPECT_EQ(unusable.errors.find("norvane: " + reason), 0u) << unusable.errors;
  EXPECT_EQ(unusable.window_text.find(reason), 0u) << unusable.window_text;
  // The failed attempt leaves the current directory as it was.
  EXPECT_EQ(fs::current_path(), dir.path());
}

}  // namespace
}  // namespace norvane::app
