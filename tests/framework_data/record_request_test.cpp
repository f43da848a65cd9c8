// The record requests of a form run by the window controller over the real
// people file and its managers: insert, the "add another" cycle, cancelling
// an insert, change with its retries, and delete with its question.

#include <gtest/gtest.h>

#include <optional>

#include "data_fixture.h"
#include "framework/window_controller.h"
#include "ui/variable.h"
#include "ui/window_def.h"

namespace norvane::framework::testing {
namespace {

using drivers::Operation;

constexpr int kIdEntry = 1, kNameEntry = 2, kOk = 10;
constexpr int kYes = 2, kNo = 4;

// A blank-padded field of the record buffer as a control's variable.
class FieldVariable final : public ui::Variable {
 public:
  FieldVariable(char* field, std::size_t size) : field_(field), size_(size) {}
  std::string Display(std::string_view) const override { return Clip(field_, size_); }
  bool Accept(std::string_view text, std::string_view) override {
    SetText(field_, size_, text);
    return true;
  }

 private:
  char* field_;
  std::size_t size_;
};

class IdVariable final : public ui::Variable {
 public:
  std::string Display(std::string_view) const override { return std::to_string(app::PEO.Id); }
  bool Accept(std::string_view text, std::string_view) override {
    app::PEO.Id = std::stoi(std::string(text));
    return true;
  }
};

// The update form of a person: the id, the last name and an OK button.
class PersonForm final : public WindowController {
 public:
  PersonForm(ErrorManager& errors, RelationManager& people, int request, int insert_action, int delete_action) {
    REQUEST = static_cast<std::uint8_t>(request);
    ERRORS = &errors;
    PRIMARY = &people;
    insert_action_ = static_cast<std::uint8_t>(insert_action);
    delete_action_ = static_cast<std::uint8_t>(delete_action);
  }
  int init() override {
    if (int result = WindowController::init()) return result;
    INSERTACTION = insert_action_;
    DELETEACTION = delete_action_;
    static_cast<RelationManager*>(PRIMARY)->open();
    FILESOPENED = 1;
    ui::WindowDef def;
    def.caption = "Person";
    def.Add(ui::ControlType::kEntry, kIdEntry).use = &id_;
    def.Add(ui::ControlType::kEntry, kNameEntry).use = &name_;
    def.Add(ui::ControlType::kButton, kOk, "OK");
    open_window(def);
    OPENED = 1;
    OKCONTROL = kOk;
    FIRSTFIELD = kNameEntry;
    return prime_update();
  }
  int kill() override {
    const int result = WindowController::kill();
    if (FILESOPENED) static_cast<RelationManager*>(PRIMARY)->close();
    FILESOPENED = 0;
    return result;
  }

 private:
  std::uint8_t insert_action_, delete_action_;
  IdVariable id_;
  FieldVariable name_{app::PEO.LastName, sizeof app::PEO.LastName};
};

class RecordRequestTest : public DataTest {
 protected:
  // Adds Adams (1) and Brown (2), then runs a form with the request on the
  // people file's current record (for an insert: a freshly primed one).
  int RunForm(int request, const std::string& script, int insert_action = 2) {
    int response = 0;
    RunProgram(
        [&] {
          relation().open();
          AddPeople({"Adams", "Brown"});
          if (request == 1) {
            people().prime_record();
          } else {
            app::PEO.Id = 1;
            people().fetch(app::PeopleKeyId());
          }
          if (before_run_) before_run_();
          PersonForm form(errors, relation(), request, insert_action, delete_action_);
          response = form.run();
          buffer_ = LastName();
          stored_ = InKeyOrder(app::PeopleKeyId());
          relation().close();
        },
        script);
    return response;
  }
  int delete_action_ = 2;
  std::function<void()> before_run_;
  std::vector<std::string> stored_;
  std::string buffer_;
};

TEST_F(RecordRequestTest, AnInsertWritesThePrimedRecord) {
  EXPECT_EQ(RunForm(1, "wait window \"Person\"\ntype 2 \"Cyd\"\npress OK\n"), 1);
  EXPECT_EQ(stored_, (std::vector<std::string>{"Adams", "Brown", "Cyd"}));
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(RecordRequestTest, AddAnotherInsertsOnEveryOkAndDropsTheLastPrimedRecord) {
  const int response = RunForm(1, R"(
wait window "Person"
type 2 "Cyd"
press OK
wait idle
expect text 1 "4"
type 2 "Dee"
press OK
wait idle
close
)",
                               3);
  EXPECT_EQ(response, 1);
  EXPECT_EQ(stored_, (std::vector<std::string>{"Adams", "Brown", "Cyd", "Dee"}));
  EXPECT_EQ(buffer_, "Dee");  // the caller finds the last record added
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(RecordRequestTest, CancellingAChangedInsertRemovesTheReservedRecord) {
  errors.answers = {kNo};  // do not save
  EXPECT_EQ(RunForm(1, "wait window \"Person\"\ntype 2 \"Cyd\"\nclose\n"), 2);
  EXPECT_EQ(stored_, (std::vector<std::string>{"Adams", "Brown"}));
  EXPECT_EQ(errors.titles(), std::vector<std::string>{"Save Record"});
}

TEST_F(RecordRequestTest, AChangeIsWrittenOnOk) {
  EXPECT_EQ(RunForm(2, "wait window \"Person\"\ntype 2 \"Baker\"\npress OK\n"), 1);
  EXPECT_EQ(stored_, (std::vector<std::string>{"Baker", "Brown"}));
}

TEST_F(RecordRequestTest, AChangeThatFailsIsRetriedThenAbandoned) {
  // The id of Brown makes the change a duplicate: try again, then give up
  // and drop the changes.
  errors.answers = {kYes, kNo, kNo};
  EXPECT_EQ(RunForm(2, "wait window \"Person\"\ntype 1 \"2\"\npress OK\n"), 2);
  EXPECT_EQ(stored_, (std::vector<std::string>{"Adams", "Brown"}));
  EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Record was not updated", "Record Update Error",
                                                       "Record was not updated", "Record Update Error",
                                                       "Save Record"}));
}

TEST_F(RecordRequestTest, ADeleteAsksWhenTheFormStarts) {
  for (int answer : {kNo, kYes}) {
    errors.shown.clear();
    errors.answers = {answer};
    std::filesystem::remove_all(dir_.path() / "");
    std::filesystem::create_directories(dir_.path());
    // The delete is the whole request: the form does not open.
    EXPECT_EQ(RunForm(3, "wait idle\n"), answer == kYes ? 1 : 2);
    const std::vector<std::string> kept = answer == kYes ? std::vector<std::string>{"Brown"}
                                                         : std::vector<std::string>{"Adams", "Brown"};
    EXPECT_EQ(stored_, kept);
    EXPECT_EQ(errors.titles(), std::vector<std::string>{"Confirm Delete"});
  }
}

TEST_F(RecordRequestTest, ADeleteOnCompletionThatFailsAsksAgainAndClosesOnNo) {
  // Another station holds Adams, so every attempt fails: the relation
  // manager's retry question, then the form's own.
  std::optional<OtherStation> other;
  before_run_ = [&] {
    other.emplace();
    RunStatement(other->file, Operation::kHOLDfile);
    other->read_first();
    app::PEO.Id = 1;
    people().fetch(app::PeopleKeyId());
  };
  delete_action_ = 0;
  errors.answers = {kYes, kNo, kNo};
  EXPECT_EQ(RunForm(3, "wait window \"Person\"\npress OK\n"), 2);
  other.reset();
  EXPECT_EQ(stored_, (std::vector<std::string>{"Adams", "Brown"}));
  EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Record was not deleted", "Record Delete Error",
                                                       "Record was not deleted", "Record Delete Error",
                                                       "Record Delete Error"}));
}

TEST_F(RecordRequestTest, ADeleteOnCompletionDeletesWithoutAsking) {
  delete_action_ = 0;
  EXPECT_EQ(RunForm(3, "wait window \"Person\"\npress OK\n"), 1);
  EXPECT_EQ(stored_, std::vector<std::string>{"Brown"});
  EXPECT_TRUE(errors.shown.empty());
}

}  // namespace
}  // namespace norvane::framework::testing
