#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dictionary.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::ReadFile;
using framework::testing::RunAsProgram;
using framework::testing::ScopedEnv;
using framework::testing::TempDir;

// Which global objects are ready, in start-up order.
std::vector<bool> Ready() {
  return {
      !GlobalErrors().ERRORS.empty(),
      PeopleManager() != nullptr,
      !GlobalTranslator().QUEUE.empty(),
      GlobalFuzzyMatcher().NOCASE == 1,
      !GlobalSettings().FILENAME.empty(),
  };
}

TEST(StartUp, CreatesTheGlobalObjectsInOrderAndReleasesThemInReverse) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  ui::HeadlessBackend backend;
  std::vector<std::vector<bool>> after_start, after_stop;
  std::string settings_when_errors_die = "unset";
  RunAsProgram(backend, [&] {
    const std::vector<GlobalStep>& steps = GlobalSteps();
    for (const GlobalStep& step : steps) {
      step.start();
      after_start.push_back(Ready());
    }
    EXPECT_EQ(GlobalSettings().FILENAME, "norvane.INI");
    EXPECT_EQ(GlobalFuzzyMatcher().WORDONLY, 0);
    EXPECT_EQ(GlobalErrors().DEFAULTCATEGORY, "APX");
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      if (std::string(step->name) == "error manager")
        settings_when_errors_die = ReadFile(dir.path() / "norvane" / "norvane.INI");
      step->stop();
      std::vector<bool> ready = Ready();
      ready[4] = fs::exists(dir.path() / "norvane" / "norvane.INI");  // the settings manager's kill writes its file
      after_stop.push_back(ready);
    }
  });
  using Flags = std::vector<bool>;
  // The error manager first; each later step adds exactly its own object.
  EXPECT_EQ(after_start[0], (Flags{true, false, false, false, false}));
  EXPECT_EQ(after_start[1], (Flags{true, true, false, false, false}));
  EXPECT_EQ(after_start[2], (Flags{true, true, true, false, false}));
  EXPECT_EQ(after_start[3], (Flags{true, true, true, true, false}));
  EXPECT_EQ(after_start[4], (Flags{true, true, true, true, true}));
  ASSERT_EQ(after_start.size(), 7u);
  ASSERT_EQ(after_stop.size(), 7u);
  // Shutdown: pending settings, dragging, then the settings file written,
  // then the fuzzy matcher, the translator, the data dictionary and last
  // the error manager.
  EXPECT_EQ(after_stop[1], (Flags{true, true, true, true, false}));
  EXPECT_EQ(after_stop[2], (Flags{true, true, true, true, true}));
  EXPECT_EQ(after_stop[3], (Flags{true, true, true, false, true}));
  EXPECT_EQ(after_stop[4], (Flags{true, true, false, false, true}));
  EXPECT_EQ(after_stop[5], (Flags{true, false, false, false, true}));
  EXPECT_EQ(after_stop[6], (Flags{false, false, false, false, true}));
  EXPECT_EQ(settings_when_errors_die, "[Sectors]\n__Dont_Touch_Me__=0\n");
}

TEST(StartUp, MainRoutineRunsTheFrameUntilTheUserClosesIt) {
  // The frame's state from an earlier run (none, normal, maximised) is
  // restored when it opens and saved again when it closes.
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {nullptr, "[Main]\nMaximize=No\nXPos=-1\nYPos=-1\nHeight=240\nWidth=400\n"},
      {"[Main]\nMaximize=No\nXPos=10\nYPos=20\nHeight=300\nWidth=500\n",
       "[Main]\nMaximize=No\nXPos=10\nYPos=20\nHeight=300\nWidth=500\n"},
      // Closed maximised: only Maximize is written, the normal place stays.
      {"[Main]\nMaximize=Yes\nXPos=10\nYPos=20\nHeight=300\nWidth=500\n",
       "[Main]\nMaximize=Yes\nXPos=10\nYPos=20\nHeight=300\nWidth=500\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    if (c.before) {
      fs::create_directories(dir.path() / "norvane");
      std::ofstream(dir.path() / "norvane" / "norvane.INI") << c.before;
    }
    ui::HeadlessBackend backend(R"(
wait window "Application"
expect caption "Application"
menu "&File" "E&xit"
wait closed "Application"
)");
    RunAsProgram(backend, [] { MainRoutine(ProgramCommands()); });
    EXPECT_TRUE(GlobalErrors().ERRORS.empty());
    EXPECT_TRUE(GlobalTranslator().QUEUE.empty());
    EXPECT_EQ(ReadFile(dir.path() / "norvane" / "norvane.INI"),
              std::string(c.after) + "\n[Sectors]\n__Dont_Touch_Me__=0\n");
  }
}

}  // namespace
}  // namespace norvane::app
