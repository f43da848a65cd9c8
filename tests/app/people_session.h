#pragma once
// A scripted session of the built program on a small people file of six:
// 1 Jessica Nelson F (generated), 2 Bob Adams M, 3 Carl Moore M,
// 4 Ann Young F, 5 Dora Clark F, 6 Eve Brown F. The last three are women,
// so a filter for men rejects the records at the end of the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/running_program.h"

namespace norvane::app::testing {

// The script lines that open the people browse from the frame's menu, and
// the ones that close it and end the program.
inline constexpr const char* kOpenBrowse =
    "wait window \"Application\"\n"
    "menu \"&Browse\" \"Browse the people file\"\n"
    "wait window \"Browse the people File\"\n";

inline constexpr const char* kCloseAll =
    "close\n"
    "wait closed \"Browse the people File\"\n"
    "menu \"&File\" \"E&xit\"\n"
    "wait closed \"Application\"\n";

inline void WriteSixPeople(const fs::path& dir) {
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  std::ofstream(dir / "more.csv") << "2,Bob,Adams,M\n3,Carl,Moore,M\n4,Ann,Young,F\n5,Dora,Clark,F\n6,Eve,Brown,F\n";
  const std::string file = (dir / "PEOPLE.KBF").string();
  ASSERT_EQ(std::system((keel + " gen-people " + file + " 1 > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((keel + " import " + file + " " + (dir / "more.csv").string() + " > /dev/null").c_str()), 0);
}

// Runs the program in `dir` on the headless window system with the script;
// every script line must pass and the program must end cleanly.
inline void RunSession(const fs::path& dir, const std::string& script) {
  std::ofstream(dir / "session.txt") << script;
  RunningProgram program(dir, {{"NORVANE_HEADLESS_SCRIPT", (dir / "session.txt").string()},
                               {"XDG_CONFIG_HOME", (dir / "config").string()}});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();
  EXPECT_EQ(program.output().find("session.txt:"), std::string::npos) << program.output();
}

}  // namespace norvane::app::testing
