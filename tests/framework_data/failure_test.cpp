// Failures the store seldom gives, injected in front of its driver entry:
// keys to rebuild at open, a failed create, a failed read, and the recovery
// option sent when an open is refused.

#include <gtest/gtest.h>

#include <utility>

#include "data_fixture.h"
#include "store/keelbase_driver.h"

namespace norvane::framework::testing {
namespace {

using drivers::Operation;

// Errors to give instead of the store's answer, each once, in order.
std::vector<std::pair<Operation, int>>& Injected() {
  // A function-local static gives the driver entry, a plain function without state of its own, and
  // the tests the same list.
  static std::vector<std::pair<Operation, int>> injected;
  return injected;
}
std::vector<std::string>& Sent() {
  static std::vector<std::string> sent;
  return sent;
}

// Gives the first injected error for this operation in place of the store's answer, and the store
// is then not called. Other operations go through unchanged, so a list with kOPEN and kBUILDfile
// strikes each of them once.
std::int32_t InjectingEntry(Operation operation, drivers::FileDeclaration& file, drivers::DriverCall& call) {
  if (operation == Operation::kSEND) Sent().push_back(std::string(call.Text(0)));
  auto& injected = Injected();
  auto found = std::find_if(injected.begin(), injected.end(), [&](const auto& entry) { return entry.first == operation; });
  if (found == injected.end()) return store::KeelbaseEntry(operation, file, call);
  // The number is copied first, because erasing the entry makes the iterator invalid.
  const int error = found->second;
  injected.erase(found);
  drivers::ClearError();
  drivers::PostError(error, "PEOPLE");
  return 0;
}

// One row of the table: the errors to inject, at least one since the test looks at the front, and
// what the first read and the message list must then show.
struct FailureCase {
  const char* name;
  std::vector<std::pair<Operation, int>> injected;
  int result;  // of the first read
  std::vector<std::string> titles;
};

class FailureTest : public DataTest {
 protected:
  void SetUp() override {
    // The file declaration is shared by the whole program, so TearDown has to put the store's
    // entry back and drop errors that no statement used up.
    app::PeopleFile().driver = InjectingEntry;
    Sent().clear();
  }
  void TearDown() override {
    app::PeopleFile().driver = store::KeelbaseEntry;
    Injected().clear();
  }
};

TEST_F(FailureTest, FailuresOfOpeningAndReadingBecomeTheirMessages) {
  const FailureCase cases[] = {
      {"keys to rebuild are rebuilt", {{Operation::kOPEN, 46}}, 5, {"Invalid Key"}},
      {"a failed rebuild is fatal", {{Operation::kOPEN, 46}, {Operation::kBUILDfile, 5}}, 3,
       {"Invalid Key", "fatal"}},
      {"a failed create is fatal", {{Operation::kCREATE, 5}}, 3, {"fatal"}},
      {"a failed read", {{Operation::kNEXT, 5}}, 5, {"Record Retrieval Error"}},
      {"a refused open is tried again after the recovery option", {{Operation::kOPEN, 5}}, 5, {}},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(test.name);
    errors.shown.clear();
    // Each case starts without a people file. All but the create case then make one in a run of
    // their own, since an existing file would never reach kCREATE.
    std::filesystem::remove_all(dir_.path() / "");
    std::filesystem::create_directories(dir_.path());
    if (test.injected.front().first != Operation::kCREATE) {
      RunProgram([&] {
        relation().open();
        relation().close();
      });
    }
    RunProgram([&] {
      relation().ME->open();
      // Set after open and still in time for kOPEN errors, because the store file is opened only
      // by the first read.
      Injected() = test.injected;
      EXPECT_EQ(people().next(), test.result);  // 5: no sequence was set
      relation().ME->close();
    });
    EXPECT_EQ(errors.titles(), test.titles);
  }
  // Sent is not emptied between cases, so this also shows that just the refused open sent the
  // option, and only once.
  EXPECT_EQ(Sent(), std::vector<std::string>{"Recover=10"});
}

TEST_F(FailureTest, TheTryFormOfAReadOnlyAnswersTheLevel) {
  RunProgram([&] {
    relation().open();
    Injected() = {{Operation::kNEXT, 5}};
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    // The same error makes next answer 5 and show a message in the table above; here the caller
    // gets 3, LASTERROR is set and nothing is shown.
    EXPECT_EQ(people().try_next(), 3);
    EXPECT_EQ(people().state().LASTERROR, 1);
    relation().close();
  });
  EXPECT_TRUE(errors.shown.empty());
}

// The option's text depends on the first argument alone; the second, 0 or 3, does not appear in
// it.
TEST_F(FailureTest, QuickScanningIsSentAsADriverOption) {
  RunProgram([&] {
    relation().set_quick_scan(true, 0);
    relation().set_quick_scan(false, 3);
  });
  EXPECT_EQ(Sent(), (std::vector<std::string>{"QUICKSCAN=on", "QUICKSCAN=off"}));
}

}  // namespace
}  // namespace norvane::framework::testing
