// The update people form, which nothing in the program calls (the browse
// edits in place): a small test procedure calls it with each request on the
// real people file, and a headless script works it as a person would. What
// the file holds afterwards is read by the keel tool.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/dictionary.h"
#include "app/program.h"
#include "app/update_people.h"
#include "framework/hand_over.h"
#include "tests/framework/test_support.h"

namespace norvane::app {
namespace {

using framework::testing::InDirectory;
using framework::testing::ScopedEnv;
using framework::testing::TempDir;
namespace request = framework::request;

// The records of PEOPLE.KBF in record order, as the keel tool dumps them.
std::vector<std::string> StoredPeople() {
  const std::string command = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel dump PEOPLE.KBF";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe))
    if (line[0] != '#') lines.emplace_back(line, std::string(line).find('\n'));
  pclose(pipe);
  return lines;
}

const std::vector<std::string> kPeople = {R"(1,"Jessica","Nelson","F")", R"(2,"Shirley","Miller","F")",
                                          R"(3,"George","Nelson","M")"};

class UpdateFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
    ASSERT_EQ(std::system((keel + " gen-people PEOPLE.KBF 3 > /dev/null").c_str()), 0);
    ASSERT_EQ(StoredPeople(), kPeople);
  }

  // The test procedure: calls the form with `request` on person `id` (none
  // for an insert) while the script works it; answers the form's response.
  int RunForm(int request, int id, const std::string& script) {
    ui::HeadlessBackend backend(script);
    int response = 0;
    framework::testing::RunAsProgram(backend, [&] {
      StartUp();
      PeopleRelation()->open();
      // As a browse does before it calls its update procedure: an insert
      // gets a primed record, the other requests the record they work on.
      if (request == request::kInsert) {
        PeopleManager()->prime_record();
      } else {
        PEO.Id = id;
        PeopleManager()->fetch(PeopleKeyId());
      }
      framework::GlobalRequest() = static_cast<std::uint8_t>(request);
      RunUpdatePeople();
      response = framework::GlobalResponse();
      PeopleRelation()->close();
      ShutDown();
    });
    return response;
  }

  TempDir dir_;
  InDirectory in_dir_{dir_.path()};
  ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
};

TEST_F(UpdateFormTest, EachRequestDoesItsRecordWork) {
  struct Case {
    const char* name;
    int request, id;
    const char* script;
    int response;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"insert", request::kInsert, 0, R"(
wait window "Adding a people Record"
expect text 4 "4"
type 6 "Zoe"
type 8 "Quinn"
type 10 "F"
press "OK"
wait closed "Adding a people Record"
)",
       1, {kPeople[0], kPeople[1], kPeople[2], R"(4,"Zoe","Quinn","F")"}},
      {"an insert cancelled removes the record numbered at priming", request::kInsert, 0, R"(
wait window "Adding a people Record"
expect text 4 "4"
press "Cancel"
wait closed "Adding a people Record"
)",
       2, kPeople},
      {"change", request::kChange, 2, R"(
wait window "Changing a people Record"
expect text 4 "2"
expect text 6 "Shirley"
expect text 8 "Miller"
expect text 10 "F"
type 8 "Mills"
press "OK"
wait closed "Changing a people Record"
)",
       1, {kPeople[0], R"(2,"Shirley","Mills","F")", kPeople[2]}},
      {"view: OK closes and nothing is written", request::kView, 3, R"(
wait window "View Record"
expect text 8 "Nelson"
type 8 "Other"
press "OK"
wait closed "View Record"
)",
       2, kPeople},
      // The delete is the whole request: no form opens on the deleted record.
      {"delete confirmed", request::kDelete, 2, "answer Yes\nwait idle\nexpect no window \"Update the people File\"\n",
       1, {kPeople[0], kPeople[2]}},
      {"delete refused", request::kDelete, 2, "answer No\nwait idle\n", 2, kPeople},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("PEOPLE.KBF");
    SetUp();
    EXPECT_EQ(RunForm(c.request, c.id, c.script), c.response);
    EXPECT_EQ(StoredPeople(), c.stored);
  }
}

TEST_F(UpdateFormTest, TheHistoryKeyRecallsTheValuesOfTheLastCompletedForm) {
  RunForm(request::kChange, 2, R"(
wait window "Changing a people Record"
press "OK"
wait closed "Changing a people Record"
)");
  RunForm(request::kChange, 3, R"(
wait window "Changing a people Record"
expect text 6 "George"
focus 6
key 734 6
expect text 6 "Shirley"
focus 10
key 734 10
expect text 10 "F"
press "OK"
wait closed "Changing a people Record"
)");
  EXPECT_EQ(StoredPeople(), (std::vector<std::string>{kPeople[0], kPeople[1], R"(3,"Shirley","Nelson","F")"}));
}

}  // namespace
}  // namespace norvane::app
