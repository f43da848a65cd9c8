// keel import beside the running application: the program on the headless
// window system browses the people file, paging and switching between its
// orders, while a keel process imports into the same file; afterwards the
// browse shows the imported people.

#include <chrono>
#include <thread>

#include "tests/app/running_program.h"
#include "tests/keel/keel_fixture.h"

namespace norvane::keel::testing {
namespace {

namespace fs = std::filesystem;
using app::testing::Quoted;
using app::testing::RunningProgram;

// The imported ids run from 1000 to 1000 + 20000 - 1 = 20999, above the 30 generated people, so in
// id order the last row of the browse changes from a generated person to the last imported one.
constexpr int kImported = 20000;
constexpr int kFirstImportedId = 1000;

// Three marker files order the two processes. The session creates `ready` once the browse shows
// row 1, then waits for `importing` and later for `done`, both of which the test writes. The
// hundred rounds of paging and tab switching lie between those two waits, so they run beside the
// import.
std::string Session(const fs::path& ready, const fs::path& importing, const fs::path& done) {
  std::string script =
      "wait window \"Application\"\n"
      "menu \"&Browse\" \"Browse the people file\"\n"
      "wait window \"Browse the people File\"\n"
      "expect row 1 1 1 \"1\"\n"
      "signal " + Quoted(ready.string()) + "\n"
      "wait file " + Quoted(importing.string()) + "\n";
  // Reading the file while the import runs.
  for (int i = 0; i < 100; ++i)
    script += "key End 1\nkey PgUp 1\nkey Home 1\nkey PgDn 1\ntab 5 2\nkey End 1\ntab 5 1\n";
  // Waiting for `done` before the last reads makes their result certain: the import process has
  // ended by then, so End has to reach id 20999.
  script += "wait file " + Quoted(done.string()) + "\n"
            "key Home 1\n"
            "expect row 1 1 1 \"1\"\n"
            "key End 1\n"
            "expect row 1 9 1 \"" + std::to_string(kFirstImportedId + kImported - 1) + "\"\n"
            "expect row 1 9 3 \"Imported\"\n"
            "close\n"
            "wait closed \"Browse the people File\"\n"
            "menu \"&File\" \"E&xit\"\n"
            "wait closed \"Application\"\n";
  return script;
}

TEST_F(KeelTest, AnImportWhileTheApplicationBrowsesTheFile) {
  KeelOk({"gen-people", "PEOPLE", "30"});
  std::string input;
  for (int i = 0; i < kImported; ++i)
    input += std::to_string(kFirstImportedId + i) + ",\"Person " + std::to_string(i) + "\",\"Imported\",\"F\"\n";
  WriteWholeFile(Path("people.csv"), input);
  const fs::path ready = Path("browsing"), importing = Path("importing"), done = Path("imported");
  WriteWholeFile(Path("session.txt"), Session(ready, importing, done));

  // The marker paths are already in the script, so the program needs nothing more from the test
  // than the two files written below.
  RunningProgram program(directory_, {{"NORVANE_HEADLESS_SCRIPT", Path("session.txt").string()},
                                      {"XDG_CONFIG_HOME", Path("config").string()}});
  ASSERT_TRUE(program.started());
  // The wait has a deadline, so a program that never opens its browse fails the test with its
  // output instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + app::testing::kPatience;
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(ready)) << program.output();

  // Start returns while keel is still running. Releasing the session right after it, and not after
  // Wait, is what makes the browsing overlap the import.
  const Started started = Start({"import", "PEOPLE", "people.csv"});
  WriteWholeFile(importing, "");
  const KeelRun import = Wait(started);
  EXPECT_EQ(import.status, 0) << import.out << import.err;
  EXPECT_NE(import.out.find(": " + std::to_string(kImported) + " records added\n"), std::string::npos)
      << import.out;
  WriteWholeFile(done, "");
  EXPECT_EQ(program.Wait(), 0) << program.output();
  KeelOk({"check", "PEOPLE"});
}

}  // namespace
}  // namespace norvane::keel::testing
