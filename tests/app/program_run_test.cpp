// The program itself, as a person starts it: the built binary in a process
// of its own, on the headless window system driven by a script file, and on
// Qt's offscreen platform closed by a termination signal as a desktop
// session closes it.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/help.h"
#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"

// Starts the built program as a separate process and judges it from outside, by its exit code, its
// output and the files it leaves. The scripted tests write session.txt into a fresh folder, start
// a RunningProgram whose environment names the script and a configuration folder beside it, and
// wait for its end. The text "session.txt:" in the output marks a script line that failed. The
// desktop test has no script: PhotographAndTerminate waits for the program's picture, ends it by
// signal and collects the exit code, twice over the same settings file, so that the second run
// starts from what that file says.
extern char** environ;

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::ReadFile;
using framework::testing::TempDir;
using testing::kPatience;
using testing::Quoted;
using testing::RunningProgram;
using Clock = std::chrono::steady_clock;

// The settings file as the settings manager leaves it after the frame
// closed at the place and size the headless window system gives it.
constexpr const char* kSettingsAfterARun =
    "[Main]\nMaximize=No\nXPos=-1\nYPos=-1\nHeight=240\nWidth=400\n\n[Sectors]\n__Dont_Touch_Me__=0\n";

TEST(ProgramRun, AScriptedSessionUsesTheFramesMenusAndEndsCleanly) {
  struct Case {
    const char* name;
    const char* closing;  // the script's last lines
  };
  // Both ways of closing must leave the same settings file behind.
  const Case cases[] = {
      {"File - Exit", "menu \"&File\" \"E&xit\"\n"},
      {"the frame's close", "close\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: in a shared one the second case could find the settings file of
    // the first and pass without writing any.
    TempDir dir;
    // The expected help texts come from the program's own functions, so rewording them doesn't
    // break the script. Each message is checked before it is answered, while its box is still
    // open.
    std::ofstream(dir.path() / "session.txt")
        << "wait window \"Application\"\n"
           "expect caption \"Application\"\n"
           "expect enabled \"Browse the people file\"\n"
           "expect enabled \"New Style Report\"\n"
           "expect enabled \"Print by PEO:KeyLastName key\"\n"
           "expect enabled \"&Excel Export\"\n"
           "expect enabled \"&Print Setup ...\"\n"
           "expect enabled \"E&xit\"\n"
           "expect enabled \"T&ile\"\n"
           "expect tip 3001 \"Insert a New Record\"\n"
           "menu \"&Help\" \"&Contents\"\n"
           "expect message " << Quoted(HelpContents()) << "\n"
           "answer OK\n"
           "menu \"&Help\" \"&Search for Help On...\"\n"
           "expect message " << Quoted(HelpSearch()) << "\n"
           "answer OK\n"
           "menu \"&Help\" \"&How to Use Help\"\n"
           "expect message " << Quoted(HelpOnHelp()) << "\n"
           "answer OK\n"
           "menu \"&Window\" \"T&ile\"\n"
           "menu \"&Window\" \"&Cascade\"\n"
           "expect caption \"Application\"\n"
        << c.closing << "wait closed \"Application\"\n";
    RunningProgram program(dir.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir.path() / "session.txt").string()},
                                        {"XDG_CONFIG_HOME", (dir.path() / "config").string()}});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.Wait(), 0) << program.output();
    EXPECT_EQ(program.output().find("session.txt:"), std::string::npos) << program.output();
    EXPECT_EQ(ReadFile(dir.path() / "config" / "norvane" / "norvane.INI"), kSettingsAfterARun);
  }
}

TEST(ProgramRun, PrintSetupChoosesPrintingToAFileAndAsksForItsName) {
  TempDir dir;
  // The first visit goes through both dialogs, since choosing "Print to file" brings up the one
  // that asks for the name. The second visit must start at "Print Setup" again, and Cancel must
  // lead straight back to the frame without asking for a name.
  std::ofstream(dir.path() / "session.txt") << "wait window \"Application\"\n"
                                               "menu \"&File\" \"&Print Setup ...\"\n"
                                               "expect dialog \"Print Setup\"\n"
                                               "answer \"Print to file\"\n"
                                               "expect dialog \"Print To File...\"\n"
                                               "answer \"people.pdf\"\n"
                                               "menu \"&File\" \"&Print Setup ...\"\n"
                                               "expect dialog \"Print Setup\"\n"
                                               "answer Cancel\n"
                                               "expect caption \"Application\"\n"
                                               "menu \"&File\" \"E&xit\"\n"
                                               "wait closed \"Application\"\n";
  RunningProgram program(dir.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir.path() / "session.txt").string()},
                                      {"XDG_CONFIG_HOME", (dir.path() / "config").string()}});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();
  EXPECT_EQ(program.output().find("session.txt:"), std::string::npos) << program.output();
}

TEST(ProgramRun, ADataFolderThatCannotBeMadeIsShownInAMessageBox) {
  // A desktop start has no terminal: the reason must reach the person.
  TempDir dir;
  // A plain file can't hold a folder, so making share/norvane fails whatever rights the person
  // running the test has.
  std::ofstream(dir.path() / "share") << "a file where the folder's parent should be";
  const std::string folder = (dir.path() / "share" / "norvane").string();
  // The script waits for no frame, because the box comes up while the program is starting. The
  // answer is ready before the dialog is checked.
  std::ofstream(dir.path() / "session.txt") << "answer OK\nexpect dialog \"Norvane\"\n";
  RunningProgram program(dir.path(),
                         {{"NORVANE_HEADLESS_SCRIPT", (dir.path() / "session.txt").string()},
                          {"XDG_DATA_HOME", (dir.path() / "share").string()},
                          {"XDG_CONFIG_HOME", (dir.path() / "config").string()}},
                         {"--data-folder"});
  ASSERT_TRUE(program.started());
  // Exit code 2 sets this failure apart from a failed script line, which gives 1.
  EXPECT_EQ(program.Wait(), 2) << program.output();
  // The text looked for ends at the colon: the reason that follows is left open.
  EXPECT_NE(program.output().find("norvane: Cannot work in the data folder " + folder + ": "), std::string::npos)
      << program.output();
  EXPECT_EQ(program.output().find("session.txt:"), std::string::npos) << program.output();
  // The frame writes its settings when it closes, so a missing file shows that the run never got
  // that far.
  EXPECT_FALSE(fs::exists(dir.path() / "config" / "norvane" / "norvane.INI"));
}

TEST(ProgramRun, AFailingScriptLineIsReportedAndTheProgramIsClosedDown) {
  TempDir dir;
  // The second line is meant to fail, as the frame's caption is "Application".
  std::ofstream(dir.path() / "session.txt") << "wait window \"Application\"\nexpect caption \"Someone else\"\n";
  RunningProgram program(dir.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir.path() / "session.txt").string()},
                                      {"XDG_CONFIG_HOME", (dir.path() / "config").string()}});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 1);
  // The report names the script file and the line, counted from 1, then what was expected and what
  // was found.
  EXPECT_NE(program.output().find("session.txt:2: expected caption \"Someone else\", found \"Application\""),
            std::string::npos)
      << program.output();
  // Closed down, the frame still kept its state.
  EXPECT_EQ(ReadFile(dir.path() / "config" / "norvane" / "norvane.INI"), kSettingsAfterARun);
}

// Runs the program on Qt's offscreen platform until it has saved its
// picture at `shot`, then ends it with SIGTERM; answers its exit code.
int PhotographAndTerminate(const fs::path& dir, const fs::path& shot) {
  // The wait below takes the file's existence as the sign that the window has been shown. A
  // picture left by an earlier run would end it at once, and the first picture is indeed kept in
  // the build folder between runs.
  fs::remove(shot);
  RunningProgram program(dir, {{"QT_QPA_PLATFORM", "offscreen"},
                               {"NORVANE_SCREENSHOT", shot.string()},
                               {"XDG_CONFIG_HOME", (dir / "config").string()}});
  // A value that is not 0, so the caller's check fails without a process to signal or wait for.
  if (!program.started()) return -3;
  auto deadline = Clock::now() + kPatience;
  while (!fs::exists(shot) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A missing picture is recorded without leaving the function, so the program is still ended and
  // waited for.
  EXPECT_TRUE(fs::exists(shot)) << program.output();
  // The program has to take the signal as a request to close: the code expected below is 0, and
  // the caller then finds the settings written.
  program.Signal(SIGTERM);
  int code = program.Wait();
  EXPECT_EQ(code, 0) << program.output();
  return code;
}

TEST(ProgramRun, OnTheDesktopTheFrameIsShownPhotographedAndClosedByATerminationSignal) {
  TempDir dir;
  // This picture goes to the build folder and outlasts the test; the larger one is made in the
  // temporary folder.
  fs::path shot = fs::path(NORVANE_TEST_BINARY_DIR) / "norvane_frame.png";
  fs::path settings_file = dir.path() / "config" / "norvane" / "norvane.INI";
  ASSERT_EQ(PhotographAndTerminate(dir.path(), shot), 0);
  QImage picture(QString::fromStdString(shot.string()));
  // Just lower limits are set here, in pixels. The second run is measured against this picture
  // instead of a fixed size.
  EXPECT_GT(picture.width(), 400);
  EXPECT_GT(picture.height(), 200);
  std::string settings = ReadFile(settings_file);
  // The search stops at "XPos=" and takes up again at the height, so the position the window was
  // given is left open while its size is not.
  EXPECT_NE(settings.find("[Main]\nMaximize=No\nXPos="), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nHeight=240\nWidth=400\n"), std::string::npos) << settings;

  // The next run opens the frame at the size the settings file keeps.
  std::ofstream(settings_file) << "[Main]\nMaximize=No\nXPos=0\nYPos=0\nHeight=300\nWidth=500\n";
  fs::path larger_shot = dir.path() / "larger.png";
  ASSERT_EQ(PhotographAndTerminate(dir.path(), larger_shot), 0);
  QImage larger(QString::fromStdString(larger_shot.string()));
  // The stored size grows from 400 by 240 to 500 by 300, a factor of 1.25 both ways, and the
  // picture must grow by more than 1.2, which leaves a little room for parts that don't scale. A
  // first picture 600 wide would need more than 720, where full growth gives 750.
  EXPECT_GT(larger.width(), picture.width() * 6 / 5);
  EXPECT_GT(larger.height(), picture.height() * 6 / 5);
  settings = ReadFile(settings_file);
  // The size read at the start must be written back unchanged at the close, not replaced by the
  // 400 by 240 of the first run.
  EXPECT_NE(settings.find("\nHeight=300\nWidth=500\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace norvane::app
