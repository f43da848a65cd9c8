// The record request of a form: insert, change and delete through the
// primary file's relation manager, with the questions asked on closing.
// The people live in memory here; the file and relation managers of the
// store implement the same interfaces.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "framework/error_manager.h"
#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "test_support.h"

namespace norvane::framework {
namespace {

constexpr int kName = 1, kOk = 10;
using Person = std::array<std::string, 2>;  // identifier, name

// One object plays both roles: file() returns the object itself, so the form's buffer and its
// relation calls meet here. Updates and deletes are only logged and leave the records as they are,
// so the tests judge them by the calls.
class MemoryPeople final : public FormFile, public FormRelation {
 public:
  Person buffer;
  std::vector<Person> records;
  std::vector<std::string> calls;
  std::vector<int> update_results;  // answered in turn, then 0

  int use_file(int) override { return 0; }
  // Numbers start at 1, which leaves 0 free for restore_buffer to hand back as "no saved copy".
  unsigned save_buffer() override {
    saved_[next_id_] = buffer;
    return next_id_++;
  }
  // The copy is dropped whether or not it is restored, so a number serves once. A form that ends
  // properly therefore leaves saved_buffers() at 0.
  void restore_buffer(unsigned& id, bool restore) override {
    if (restore) buffer = saved_[id];
    saved_.erase(id);
    id = 0;
  }
  bool equal_buffer(unsigned id) override { return saved_[id] == buffer; }
  int insert() override {
    records.push_back(buffer);
    calls.push_back("insert " + buffer[1]);
    return 0;
  }
  // The new identifier is one more than the record count: with Ann and Bob stored, the next person
  // gets "3" and an empty name.
  int prime_auto_inc() override {
    buffer = {std::to_string(records.size() + 1), ""};
    return 0;
  }
  // The position is the one-based number of the last record stored, whatever the buffer holds, and
  // reget subtracts the one again.
  std::string position() override { return std::to_string(records.size()); }
  int reget(const std::string& position) override {
    buffer = records.at(std::stoul(position) - 1);
    return 0;
  }
  FormFile& file() override { return *this; }
  void save_link_values() override {}
  int delete_record(bool ask) override {
    calls.push_back(ask ? "delete asking" : "delete");
    return 0;
  }
  int update(bool) override {
    calls.push_back("update " + buffer[1]);
    if (update_results.empty()) return 0;
    int result = update_results.front();
    update_results.erase(update_results.begin());
    return result;
  }
  int cancel_auto_inc() override {
    calls.push_back("cancel insert");
    return 0;
  }
  size_t saved_buffers() const { return saved_.size(); }

 private:
  std::map<unsigned, Person> saved_;
  unsigned next_id_ = 1;
};

// A form over the people: one entry for the name and an OK button.
class PersonForm final : public WindowController {
 public:
  PersonForm(MemoryPeople& people, ErrorManager& errors, int request) : people_(people) {
    REQUEST = static_cast<std::uint8_t>(request);
    ERRORS = &errors;
    PRIMARY = &people;
  }
  // The tests change these before run; init passes them to the controller once the base init has
  // succeeded.
  std::uint8_t insert_action = 2, cancel_action = 3;
  ToolbarDispatcher* toolbar = nullptr;
  std::int32_t navigation = 0;

  int init() override {
    if (int result = WindowController::init()) return result;
    INSERTACTION = insert_action;
    CANCELACTION = cancel_action;
    ui::WindowDef def;
    def.caption = "Person";
    // The entry edits the file's buffer directly through name_, so typing a name is what makes
    // equal_buffer report a difference from the saved copy.
    def.Add(ui::ControlType::kEntry, kName).use = &name_;
    def.Add(ui::ControlType::kButton, kOk, "OK");
    open_window(def);
    OPENED = 1;
    OKCONTROL = kOk;
    FIRSTFIELD = kName;
    // The comma joins both assignments under the condition, so a form without a toolbar gets no
    // VCRREQUEST either.
    if (toolbar) set_toolbar(*toolbar), VCRREQUEST = &navigation;
    return prime_update();
  }

 private:
  MemoryPeople& people_;
  // This must stay below people_, because members are initialised in the order of declaration and
  // this one uses it.
  ui::TextVariable name_{people_.buffer[1]};
};

struct Outcome {
  int response = 0;
  std::vector<std::string> questions;  // captions of the boxes shown, with the answers given
};

Outcome RunForm(PersonForm& form, const std::string& script, const std::vector<std::string>& answers = {}) {
  ui::HeadlessBackend backend(script);
  // Answers are queued before the program starts, as a box may appear while the form is still
  // running; the boxes shown are collected once it has ended.
  for (const std::string& answer : answers) backend.QueueAnswer(answer);
  Outcome outcome;
  testing::RunAsProgram(backend, [&] { outcome.response = form.run(); });
  for (const ui::DialogRecord& box : backend.dialogs()) outcome.questions.push_back(box.caption + ":" + box.answer);
  return outcome;
}

class RecordRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors_.DEFAULTCATEGORY = "APX";
    static const std::string& table = BuiltInMessageTable();
    errors_.add_errors(table);
    people_.records = {{"1", "Ann"}};
  }
  ErrorManager errors_;
  MemoryPeople people_;
};

// Starting from Ann, Bob becomes the second record and the form is primed with "3". Cyd becomes
// the third and it is primed with "4". Closing cancels that unused insert and brings back the last
// record, so the buffer ends as "3", "Cyd". Nothing was typed into the last blank form, so no
// question is asked.
TEST_F(RecordRequestTest, AddAnotherInsertsOnEveryOkAndEndsOnTheLastRecordAdded) {
  people_.buffer = {"2", ""};  // primed by the caller
  PersonForm form(people_, errors_, 1);
  form.insert_action = 3;
  Outcome outcome = RunForm(form, R"(
wait window "Person"
type 1 "Bob"
press OK
wait idle
expect text 1 ""
type 1 "Cyd"
press OK
wait idle
close
)");
  EXPECT_EQ(outcome.response, 1);
  EXPECT_EQ(people_.calls, (std::vector<std::string>{"insert Bob", "insert Cyd", "cancel insert"}));
  EXPECT_EQ(people_.buffer, (Person{"3", "Cyd"}));
  EXPECT_TRUE(outcome.questions.empty());
  EXPECT_EQ(people_.saved_buffers(), 0u);  // kill discarded the saved copy
}

TEST_F(RecordRequestTest, InsertAskingRecordAddedCompletesOnNo) {
  people_.buffer = {"2", ""};
  PersonForm form(people_, errors_, 1);
  form.insert_action = 4;
  // The question is answered from the script here, not from the queue, and No ends the form with
  // its insert counted as completed.
  Outcome outcome = RunForm(form, "wait window \"Person\"\ntype 1 \"Bob\"\npress OK\nanswer No\n");
  EXPECT_EQ(outcome.response, 1);
  EXPECT_EQ(outcome.questions, std::vector<std::string>{"Record Added:No"});
}

TEST_F(RecordRequestTest, OkOnAnUnchangedChangeFormAnswersByToolbar) {
  for (bool with_toolbar : {false, true}) {
    // A new set of people for both passes keeps the calls and the buffer of one from reaching the
    // other.
    MemoryPeople people;
    people.buffer = {"1", "Ann"};
    ToolbarDispatcher dispatcher;
    PersonForm form(people, errors_, 2);
    if (with_toolbar) form.toolbar = &dispatcher;
    Outcome outcome = RunForm(form, "wait window \"Person\"\npress OK\n");
    // Nothing is written in either case: the form reports 2, as when changes are dropped, but 1
    // once it has a toolbar.
    EXPECT_EQ(outcome.response, with_toolbar ? 1 : 2);
    EXPECT_TRUE(people.calls.empty());
    EXPECT_TRUE(outcome.questions.empty());
  }
}

struct CloseCase {
  const char* name;
  int cancel_action;
  std::vector<std::string> answers;
  int response;
  std::vector<std::string> questions;
  std::vector<std::string> calls;
};

TEST_F(RecordRequestTest, ClosingAChangedFormFollowsTheCancelAction) {
  const CloseCase cases[] = {
      {"offer and ask, Yes saves", 3, {"Yes"}, 1, {"Save Record:Yes"}, {"update Bob"}},
      {"offer and ask, No drops", 3, {"No"}, 2, {"Save Record:No"}, {}},
      {"offer and ask, Cancel stays", 3, {"Cancel", "No"}, 2, {"Save Record:Cancel", "Save Record:No"}, {}},
      {"offer without asking saves", 1, {}, 1, {}, {"update Bob"}},
      {"no offer, declining stays", 2, {"No", "Yes"}, 2,
       {"Changes will be lost!:No", "Changes will be lost!:Yes"}, {}},
      {"no cancel action closes", 0, {}, 2, {}, {}},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPeople people;
    people.buffer = {"1", "Ann"};
    PersonForm form(people, errors_, 2);
    form.cancel_action = static_cast<std::uint8_t>(c.cancel_action);
    // A second close for the cases that stay open after the first.
    std::string script = "wait window \"Person\"\ntype 1 \"Bob\"\nclose\nwait idle\n";
    // Two expected questions mean that the first close was refused. In the other cases the form
    // has already gone, and a second close would have no window.
    if (c.questions.size() > 1) script += "close\n";
    Outcome outcome = RunForm(form, script, c.answers);
    EXPECT_EQ(outcome.response, c.response);
    EXPECT_EQ(outcome.questions, c.questions);
    EXPECT_EQ(people.calls, c.calls);
  }
}

TEST_F(RecordRequestTest, AFailedUpdateIsRetriedOnYes) {
  people_.buffer = {"1", "Ann"};
  // Only the first update fails; with the list used up the retry returns 0. Both calls carry
  // "Bob", so the typed name survives the failure.
  people_.update_results = {level::kUser};
  PersonForm form(people_, errors_, 2);
  Outcome outcome = RunForm(form, "wait window \"Person\"\ntype 1 \"Bob\"\npress OK\n", {"Yes"});
  EXPECT_EQ(outcome.response, 1);
  EXPECT_EQ(outcome.questions, std::vector<std::string>{"Record Update Error:Yes"});
  EXPECT_EQ(people_.calls, (std::vector<std::string>{"update Bob", "update Bob"}));
}

TEST_F(RecordRequestTest, DeleteWithConfirmationIsTheWholeRequest) {
  people_.buffer = {"1", "Ann"};
  PersonForm form(people_, errors_, 3);
  // The form does not open on the deleted record, so nothing can delete it twice.
  Outcome outcome = RunForm(form, "wait idle\n");
  EXPECT_EQ(people_.calls, std::vector<std::string>{"delete asking"});
  EXPECT_EQ(outcome.response, 1);
}

}  // namespace
}  // namespace norvane::framework
