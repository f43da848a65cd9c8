#pragma once
// The class library's managers over real store files: the people file of the
// data dictionary in a fresh temporary directory that is the current one
// while a test body runs as the program on the headless window system. The
// error manager records every message it presents and answers questions
// from a script, so a test sees exactly which messages a call raised.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/dictionary.h"
#include "drivers/error_state.h"
#include "framework/error_manager.h"
#include "framework/file_statement.h"
#include "tests/framework/test_support.h"
#include "ui/dialogs.h"

namespace norvane::framework::testing {

struct Shown {
  std::string title;
  std::string text;
};

class RecordingErrors : public ErrorManager {
 public:
  std::vector<Shown> shown;
  std::deque<int> answers;  // buttons pressed on questions in turn; then the default
  // Runs when a message with this title is shown, before it is answered.
  std::string hook_title;
  std::function<void()> hook;

  int message_box(std::string_view text, std::string_view title, ui::BoxIcon, int buttons, int default_button,
                  int) override {
    shown.push_back({std::string(title), std::string(text)});
    if (hook && title == hook_title) hook();
    if (answers.empty() || buttons == ui::button::kOk) return default_button;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // A fatal message is recorded instead of ending the test program.
  int take_fatal() override {
    shown.push_back({"fatal", filled_text()});
    return level::kFatal;
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const Shown& message : shown) result.push_back(message.title);
    return result;
  }
};

inline void SetText(char* field, std::size_t size, std::string_view text) {
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

inline std::string Clip(const char* field, std::size_t size) {
  std::string text(field, size);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline void SetPerson(std::int32_t id, std::string_view first, std::string_view last, std::string_view gender = "F") {
  app::PEO.Id = id;
  SetText(app::PEO.FirstName, sizeof app::PEO.FirstName, first);
  SetText(app::PEO.LastName, sizeof app::PEO.LastName, last);
  SetText(app::PEO.Gender, sizeof app::PEO.Gender, gender);
}

inline std::string LastName() { return Clip(app::PEO.LastName, sizeof app::PEO.LastName); }

// The number a driver statement answers.
inline std::int32_t Answer(drivers::FileDeclaration& file, drivers::Operation operation,
                           const drivers::KeyDeclaration* key = nullptr) {
  std::int32_t result = 0;
  RunStatement(file, FileStatement{operation, key}, &result);
  return result;
}

// A second declaration of the people file: another station's view of it.
struct OtherStation {
  app::PeopleRecord record{};
  drivers::FileDeclaration file;
  OtherStation() {
    const drivers::FileDeclaration& people = app::PeopleFile();
    file.driver = people.driver;
    file.name = people.name;
    file.attributes = people.attributes;
    file.record_length = people.record_length;
    file.fields = people.fields;
    file.keys = people.keys;
    file.record = reinterpret_cast<char*>(&record);
    EXPECT_EQ(RunStatement(file, FileStatement{drivers::Operation::kOPEN, nullptr, {0x42}}), 0);
  }
  ~OtherStation() { RunStatement(file, drivers::Operation::kDESTROY); }
  void read_first() {
    RunWithKey(file, drivers::Operation::kSETkey, file.keys[1]);
    EXPECT_EQ(RunStatement(file, drivers::Operation::kNEXT), 0);
  }
};

class DataTest : public ::testing::Test {
 protected:
  // Runs `body` as the program with the dictionary set up, in the test's
  // directory, while the headless window system runs `script`.
  void RunProgram(const std::function<void()>& body, const std::string& script = {}) {
    ui::HeadlessBackend backend(script);
    RunAsProgram(backend, [&] {
      InDirectory here(dir_.path());
      errors.init();
      errors.set_procedure_name("Test");
      app::SetUpDictionary(errors);
      body();
      app::TearDownDictionary();
      errors.clear_procedure_name();
      errors.kill();
    });
  }
  FileManager& people() { return *app::PeopleManager(); }
  RelationManager& relation() { return *app::PeopleRelation(); }

  // Adds people with the given last names through the managers; their ids are 1, 2, ...
  void AddPeople(const std::vector<std::string>& last_names) {
    for (const std::string& last : last_names) {
      people().prime_record();
      SetPerson(app::PEO.Id, "First", last);
      ASSERT_EQ(people().insert(), 0) << last;
    }
  }

  // The last names in the order of `key`.
  std::vector<std::string> InKeyOrder(const drivers::KeyDeclaration& key) {
    std::vector<std::string> names;
    RunWithKey(app::PeopleFile(), drivers::Operation::kSETkey, key);
    while (people().next() == 0) names.push_back(LastName());
    return names;
  }

  TempDir dir_;
  RecordingErrors errors;
};

}  // namespace norvane::framework::testing
