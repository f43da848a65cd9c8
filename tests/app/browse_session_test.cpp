// The browse people window as a person works it: the built program on the
// headless window system, driven by scripts, on a file of 30 generated
// people. Two programs at once share one file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/people_session.h"
#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using framework::testing::TempDir;
using testing::kCloseAll;
using testing::kOpenBrowse;
using testing::RunningProgram;

// The generated people by identifier: 1 Jessica Nelson, 2 Shirley Miller,
// 3 George Nelson, 4 Daniel James, ... 10 Angela Ellis, 11 Benjamin Lewis,
// 12 Danielle Berry, ... 30 Jacqueline Olson. By last name: Austin, Barnes,
// Bennett, Berry, Campbell, Cox, Ellis, Ellis, Fisher, ...
void WritePeople(const fs::path& dir) {
  // The tool that makes the people is taken from the build tree, so it must be built before these
  // tests run.
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  const std::string command = keel + " gen-people " + (dir / "PEOPLE.KBF").string() + " 30 > /dev/null";
  // The status is 0 only when the shell ran the tool and the tool itself ended with 0. The ASSERT
  // form needs a function that returns void.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Puts the opening steps before `body`, so a script starts with the browse already on the screen.
// Programs that share a folder need different values of `name`, or one script would overwrite the
// other.
RunningProgram Start(const fs::path& dir, const std::string& name, const std::string& body) {
  // The stream is a temporary, closed at the end of this statement, so the script is completely
  // written before the program starts.
  std::ofstream(dir / name) << kOpenBrowse << body;
  // The settings folder lies inside the test's own folder, so the user's settings neither affect
  // the run nor are changed by it.
  return RunningProgram(dir, {{"NORVANE_HEADLESS_SCRIPT", (dir / name).string()},
                              {"XDG_CONFIG_HOME", (dir / "config").string()}});
}

// One script run by one program on a fresh file. The name appears in the trace of a failure.
struct Session {
  const char* name;
  const char* script;  // after the browse has opened
};

// Steps build on the ones before them, so moving one changes what later ones see. In a row check
// the last two numbers are row and column: 1 identifier, 2 first name, 3 last name. Example: once
// record 3 is deleted, the nine rows show 1, 2 and 4 to 10. Row 9 is then Angela (10), who becomes
// Dan, and Down scrolls her to row 8 while Benjamin (11) opens in row 9. An answer may stand
// before the step that asks for it, as with the context menu.
const Session kSessions[] = {
    {"identifier order: scrolling, paging, the ends, the thumb and the step locator", R"(
expect rows 1 9
expect row 1 1 1 "1"
expect row 1 1 3 "Nelson"
expect selected 1 1
expect enabled "&Print"
expect enabled "&Query"
key Down 1
expect selected 1 2
key PgDn 1
expect row 1 1 1 "10"
expect selected 1 2
key End 1
expect row 1 9 1 "30"
expect selected 1 9
expect thumb 1 100
key Down 1
expect row 1 9 1 "30"
key Home 1
expect row 1 1 1 "1"
expect thumb 1 1
drag 1 100
expect row 1 9 1 "30"
drag 1 0
expect row 1 1 1 "1"
drag 1 50
expect row 1 1 1 "15"
expect thumb 1 48
key Home 1
key 5 1
expect selected 1 2
expect row 1 2 1 "5"
press 3009
expect selected 1 3
expect row 1 3 1 "6"
)"},
    {"last-name order and the filter locator narrowing and widening", R"(
tab 5 2
expect row 1 1 3 "Nelson"
expect row 1 1 2 "Jessica"
key Home 1
expect row 1 1 3 "Austin"
expect row 1 2 3 "Barnes"
key N 1
key E 1
expect rows 1 6
key L 1
expect rows 1 3
expect row 1 1 3 "Nelson"
expect row 1 3 3 "Nelson"
key Backspace 1
expect rows 1 6
key Backspace 1
key Backspace 1
expect rows 1 9
expect row 1 1 3 "Austin"
tab 5 1
key Home 1
expect row 1 1 1 "1"
expect row 1 2 1 "2"
)"},
    {"edit in place: change with Tab, Shift+Tab and Enter; insert abandoned with Esc, then saved after message 35",
     R"(
row 1 2
press "&Change"
expect editor 1 1 "2"
key Tab
expect editor 1 2 "Shirley"
typein "Shirl"
key Tab
expect editor 1 3 "Miller"
key Shift+Tab
expect editor 1 2 "Shirl"
key Enter
expect noeditor
expect row 1 2 2 "Shirl"
key Insert 1
expect editor 1 1 "31"
key Tab
typein "Ann"
key Esc
expect noeditor
expect row 1 3 1 "3"
key Insert 1
expect editor 1 1 "31"
key Tab
typein "Zed"
key Tab
typein "Zulu"
key Tab
typein "M"
key Tab
expect message "Do you want to save the changes to this record?"
answer "Yes"
wait idle
expect noeditor
key End 1
expect row 1 9 1 "31"
expect row 1 9 3 "Zulu"
row 1 9
press "&Change"
key Tab
typein "Zoe"
key Tab
key Tab
key Tab
answer "Cancel"
wait idle
expect editor 1 1 "31"
key Esc
expect noeditor
expect row 1 9 2 "Zed"
)"},
    {"the context menu deletes; Down saves the row and opens the next in the same column", R"(
answer "&Delete"
row 1 3 right
wait idle
expect message "Are you sure you want to delete the highlighted record?"
answer "Yes"
wait idle
expect row 1 3 1 "4"
row 1 9
press "&Change"
key Tab
typein "Dan"
key Down
wait idle
expect editor 1 2 "Benjamin"
expect row 1 8 2 "Dan"
expect row 1 9 1 "11"
key Esc
expect noeditor
)"},
    {"clicking another control ends the row first; a click moves the editor; Up opens the previous record", R"(
row 1 2
press "&Change"
key Tab
typein "Shy"
press "Close"
wait closed "Browse the people File"
menu "&Browse" "Browse the people file"
wait window "Browse the people File"
expect row 1 2 2 "Shy"
row 1 3
press "&Change"
expect editor 1 1 "3"
row 1 3 left 3
expect editor 1 3 "Nelson"
key Up
wait idle
expect editor 1 3 "Miller"
key Esc
expect noeditor
)"},
    {"the toolbox follows the browse's buttons, presses them, and closes with the browse", R"(
press "&Toolbox"
wait window "Browse Actions"
expect tip 1 "Insert"
expect tip 2 "Change"
press 3
wait idle
expect message "Are you sure you want to delete the highlighted record?"
answer "No"
wait idle
activate "Browse the people File"
expect row 1 1 1 "1"
)"},
    {"a second browse window works on its own", R"(
key End 1
menu "&Browse" "Browse the people file"
wait idle
expect row 1 1 1 "1"
tab 5 2
expect row 1 1 3 "Nelson"
activate "Browse the people File"
close
wait idle
expect row 1 1 3 "Nelson"
)"},
};

TEST(BrowseSession, ScriptsOfThePeopleBrowse) {
  for (const Session& session : kSessions) {
    SCOPED_TRACE(session.name);
    // A new folder and file for each session, because several scripts change, add or delete people
    // and the next one counts on the generated 30. Declared before the program, it is destroyed
    // after it.
    TempDir dir;
    WritePeople(dir.path());
    // The closing steps follow the script, so the program comes to its end by itself and Wait can
    // return.
    RunningProgram program = Start(dir.path(), "session.txt", std::string(session.script) + kCloseAll);
    // A program that did not start ends the whole test, while a wrong exit code below is recorded
    // and the remaining sessions still run.
    ASSERT_TRUE(program.started());
    // The program's output is added to the failure, to help find the step that went wrong.
    EXPECT_EQ(program.Wait(), 0) << program.output();
  }
}

// Two programs on one file, each waiting for the other's signal (a file in
// their common directory).
struct TwoSessions {
  // The scripts take turns: each `wait file` in one needs a `signal` of the same name in the
  // other. A name that does not match leaves its program waiting.
  const char* name;
  const char* first;
  const char* second;
};

// The signals fix the order that matters. In the first pair the first program has George on row 3
// before the second deletes him, so its Change meets a record that is gone; the reload then shows
// 4 on row 3 and Jess on row 1. In the second pair the first signals only once its editor is open.
// It therefore holds the record as it was before "Theirs" was saved, and its own "Mine" must be
// refused.
const TwoSessions kTwoPrograms[] = {
    {"what one changes and deletes the other sees at its next reload; a record gone under a browse is reported",
     R"(
expect row 1 3 2 "George"
signal "first-ready"
wait file "second-done"
row 1 3
press "&Change"
wait idle
expect message "Error: (Record Not Found (35)) attempting to access a record from the people file.  Returning to previous window."
answer OK
wait idle
expect row 1 3 1 "4"
expect row 1 1 2 "Jess"
)",
     R"(
wait file "first-ready"
row 1 1
press "&Change"
key Tab
typein "Jess"
key Enter
wait idle
row 1 3
answer Yes
press "&Delete"
wait idle
expect row 1 3 1 "4"
signal "second-done"
)"},
    {"a record the other saves while a row is edited is refused, the row stays open, Esc shows the other's version",
     R"(
press "&Change"
key Tab
signal "first-editing"
wait file "second-saved"
typein "Mine"
key Enter
wait idle
expect message "This record was changed by another station."
answer OK
wait idle
expect editor 1 1 "1"
key Esc
expect row 1 1 2 "Theirs"
)",
     R"(
wait file "first-editing"
press "&Change"
key Tab
typein "Theirs"
key Enter
wait idle
expect row 1 1 2 "Theirs"
signal "second-saved"
)"},
};

TEST(BrowseSession, TwoProgramsShareTheFile) {
  for (const TwoSessions& sessions : kTwoPrograms) {
    SCOPED_TRACE(sessions.name);
    TempDir dir;
    WritePeople(dir.path());
    RunningProgram first = Start(dir.path(), "first.txt", std::string(sessions.first) + kCloseAll);
    ASSERT_TRUE(first.started());
    // Started before the first is waited for: each script stops at a signal from the other, so
    // running them one after the other would never finish.
    RunningProgram second = Start(dir.path(), "second.txt", std::string(sessions.second) + kCloseAll);
    ASSERT_TRUE(second.started());
    // Both exit codes are checked even when one is wrong, since a failure in one program often
    // shows its cause in the other's output.
    EXPECT_EQ(second.Wait(), 0) << second.output();
    EXPECT_EQ(first.Wait(), 0) << first.output();
  }
}

}  // namespace
}  // namespace norvane::app
