// The program on a people file kept by a database server, chosen by the
// [Data] section of its settings file: the file is moved up with keel
// server-copy, worked through the browse by scripts that must see what they
// would see on the store file, and moved down again unchanged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/running_program.h"
#include "tests/framework/test_support.h"
#include "tests/server/private_server.h"

namespace norvane::server {
namespace {

namespace fs = std::filesystem;
using app::testing::RunningProgram;
using framework::testing::TempDir;

std::string Keel(const std::string& arguments) {
  return std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel " + arguments;
}

int RunKeel(const fs::path& dir, const std::string& arguments) {
  return std::system((Keel(arguments) + " > '" + (dir / "keel.txt").string() + "' 2>&1").c_str());
}

class ServerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    if (!server_.Start(failure)) {
      if (testing::PrivateServer::BinaryDirectory().empty()) GTEST_SKIP() << failure;
      FAIL() << failure;
    }
    // 30 generated people: 1 Jessica Nelson, 2 Shirley Miller, 3 George
    // Nelson, ...; by last name Austin, Barnes, ...
    ASSERT_EQ(RunKeel(dir_.path(), "gen-people '" + Store().string() + "' 30"), 0);
    ASSERT_EQ(RunKeel(dir_.path(), "server-copy '" + Store().string() + "' '" + server_.conninfo() + "'"), 0)
        << framework::testing::ReadFile(dir_.path() / "keel.txt");
    fs::create_directories(dir_.path() / "config" / "norvane");
    std::ofstream(dir_.path() / "config" / "norvane" / "norvane.INI")
        << "[Data]\nDriver=SERVER\nConnection=" << server_.conninfo() << "\n";
    fs::remove(Store());  // the program must not fall back on the store file
  }

  fs::path Store() const { return dir_.path() / "PEOPLE.KBF"; }

  RunningProgram Start(const std::string& script) {
    std::ofstream(dir_.path() / "session.txt") << script;
    return RunningProgram(dir_.path(), {{"NORVANE_HEADLESS_SCRIPT", (dir_.path() / "session.txt").string()},
                                        {"XDG_CONFIG_HOME", (dir_.path() / "config").string()}});
  }

  testing::PrivateServer server_;
  TempDir dir_;
};

const char* const kOpenBrowse =
    "wait window \"Application\"\n"
    "menu \"&Browse\" \"Browse the people file\"\n"
    "wait window \"Browse the people File\"\n";

const char* const kCloseAll =
    "close\n"
    "wait closed \"Browse the people File\"\n"
    "menu \"&File\" \"E&xit\"\n"
    "wait closed \"Application\"\n";

// Paging in identifier order, the last-name order with its filter locator,
// and an insert numbered by the program.
const char* const kSession = R"(
expect rows 1 9
expect row 1 1 1 "1"
expect row 1 1 3 "Nelson"
key PgDn 1
expect row 1 1 1 "10"
key End 1
expect row 1 9 1 "30"
key Home 1
expect row 1 1 1 "1"
tab 5 2
key Home 1
expect row 1 1 3 "Austin"
expect row 1 2 3 "Barnes"
key N 1
key E 1
key L 1
expect rows 1 3
expect row 1 1 3 "Nelson"
key Backspace 1
expect rows 1 6
key Backspace 1
key Backspace 1
expect rows 1 9
expect row 1 1 3 "Austin"
tab 5 1
key Home 1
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
key End 1
expect row 1 9 1 "31"
expect row 1 9 3 "Zulu"
)";

TEST_F(ServerSession, TheBrowseWorksOnTheServerAndTheFileMovesBackWhole) {
  RunningProgram program = Start(std::string(kOpenBrowse) + kSession + kCloseAll);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Wait(), 0) << program.output();

  ASSERT_EQ(RunKeel(dir_.path(), "server-copy '" + Store().string() + "' '" + server_.conninfo() + "' --back"), 0)
      << framework::testing::ReadFile(dir_.path() / "keel.txt");
  EXPECT_NE(framework::testing::ReadFile(dir_.path() / "keel.txt").find("31 records copied"), std::string::npos);
  ASSERT_EQ(RunKeel(dir_.path(), "check '" + Store().string() + "'"), 0);
  ASSERT_EQ(RunKeel(dir_.path(), "dump '" + Store().string() + "' --key PEO:KeyId"), 0);
  const std::string dump = framework::testing::ReadFile(dir_.path() / "keel.txt");
  EXPECT_NE(dump.find("Zulu"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Jessica"), std::string::npos) << dump;
}

}  // namespace
}  // namespace norvane::server
