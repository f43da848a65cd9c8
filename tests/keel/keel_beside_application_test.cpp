// keel import beside the running application: the program on the headless
// window system has the people file open through its own data dictionary
// and file manager and reads it in last-name order, again and again, while
// a keel process imports into the same file.

#include <algorithm>

#include "tests/framework_data/data_fixture.h"
#include "tests/keel/keel_fixture.h"

namespace norvane::framework::testing {
namespace {

using keel::testing::KeelRun;

class KeelBesideTheApplicationTest : public DataTest {};

TEST_F(KeelBesideTheApplicationTest, AnImportWhileTheApplicationReadsThePeopleFile) {
  constexpr int kImported = 3000;
  std::string input;
  for (int i = 0; i < kImported; ++i)
    input += std::to_string(100 + i) + ",\"Imported\",\"Name" + std::to_string(i % 97) + "\",\"F\"\n";
  keel::testing::WriteWholeFile(dir_.path() / "people.csv", input);

  int passes = 0;
  RunProgram([&] {
    ASSERT_EQ(relation().open(), 0);
    AddPeople({"Adams", "Baker", "Clark"});
    const keel::testing::Started import =
        keel::testing::StartKeel(dir_.path(), {"import", "PEOPLE", "people.csv"});
    do {
      const std::vector<std::string> names = InKeyOrder(app::PeopleKeyLastName());
      ASSERT_TRUE(std::is_sorted(names.begin(), names.end())) << "pass " << passes;
      ASSERT_GE(names.size(), 3u);
      ++passes;
    } while (!keel::testing::KeelEnded(import));
    const KeelRun run = keel::testing::WaitForKeel(import);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(": " + std::to_string(kImported) + " records added\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(InKeyOrder(app::PeopleKeyLastName()).size(), 3u + kImported);
    relation().close();
  });
  EXPECT_TRUE(errors.shown.empty()) << errors.shown.front().title << ": " << errors.shown.front().text;
  EXPECT_GT(passes, 0);
  const KeelRun check = keel::testing::WaitForKeel(keel::testing::StartKeel(dir_.path(), {"check", "PEOPLE"}));
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace norvane::framework::testing
