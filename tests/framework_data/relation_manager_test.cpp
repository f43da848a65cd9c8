// The relation manager: the delete and update modes of a parent's relations
// (cascade, clear, restrict), the transaction that frames the change, the
// questions of a delete, and an update that meets another station's change.

#include <gtest/gtest.h>

#include "org_fixture.h"

namespace norvane::framework::testing {
namespace {

using drivers::Operation;
namespace mode = relation_mode;

constexpr int kYes = 2, kNo = 4;
const std::string kDeleteRestricted = "Referential Integrity Delete Error";
const std::string kUpdateRestricted = "Referential Integrity Update Error";
const std::string kDeleteError = "Record Delete Error";

// Runs each body between set_up and tear_down on freshly filled files; org outlives the cases of a
// loop, so its managers must be ended before the next set_up.
class RelationTest : public DataTest {
 protected:
  void RunOrg(int staff_update, int staff_delete, int budget_delete, bool use_logout,
              const std::function<void()>& body) {
    RunProgram([&] {
      org.set_up(errors, staff_update, staff_delete, budget_delete, use_logout);
      org.fill();
      body();
      org.tear_down();
    });
  }
  // Opens the file for itself, so callers may have closed it, and uses try_fetch so that a missing
  // department shows no message that would upset the expected titles. It overwrites the id in the
  // department's buffer.
  bool DeptExists(std::int32_t id) {
    org.dept.relation.open();
    org.dept.record.id = id;
    const bool found = org.dept.manager.try_fetch(org.dept.file.keys[0]) == 0;
    org.dept.relation.close();
    return found;
  }
  OrgDictionary org;
};

struct DeleteCase {
  const char* name;
  int staff_delete, budget_delete;
  bool use_logout;
  int result;
  std::vector<std::string> staff;
  std::vector<std::string> titles;
};

TEST_F(RelationTest, DeletingADepartmentFollowsTheDeleteModes) {
  const std::vector<std::string> untouched{"11:1", "12:1", "21:2"};
  // Department 1 has staff 11 and 12 and a budget. The staff relation was added first, so in the
  // last two cases 11 and 12 are already deleted when the budget's restrict refuses: the
  // transaction brings them back, and without it only 21:2 is left although department 1 still
  // exists.
  const DeleteCase cases[] = {
      {"cascade deletes the staff", mode::kCascade, mode::kNone, true, 0, {"21:2"}, {}},
      {"clear unlinks the staff", mode::kClear, mode::kNone, true, 0, {"11:0", "12:0", "21:2"}, {}},
      {"restrict refuses", mode::kRestrict, mode::kNone, true, 5, untouched, {kDeleteRestricted, kDeleteError}},
      {"a later restrict rolls the cascade back", mode::kCascade, mode::kRestrict, true, 5, untouched,
       {kDeleteRestricted, kDeleteError}},
      {"without a transaction the cascade stays", mode::kCascade, mode::kRestrict, false, 5, {"21:2"},
       {kDeleteRestricted, kDeleteError}},
  };
  for (const DeleteCase& test : cases) {
    SCOPED_TRACE(test.name);
    errors.shown.clear();
    // Used up by the refused cases alone; a successful delete asks nothing here.
    errors.answers = {kNo};  // do not try the delete again
    // Old files would still hold department 2, and fill's insert of it would fail as a duplicate
    // of DEP:KeyId.
    std::filesystem::remove_all(dir_.path() / "");
    std::filesystem::create_directories(dir_.path());
    RunOrg(mode::kNone, test.staff_delete, test.budget_delete, test.use_logout, [&] {
      org.dept.relation.open();
      org.fetch_dept(1);
      EXPECT_EQ(org.dept.relation.delete_record(false), test.result);
      org.dept.relation.close();
      EXPECT_EQ(org.staff_rows(), test.staff);
      EXPECT_EQ(DeptExists(1), test.result != 0);
      EXPECT_TRUE(DeptExists(2));
    });
    EXPECT_EQ(errors.titles(), test.titles);
  }
}

struct UpdateCase {
  const char* name;
  int staff_update;
  int result;
  std::vector<std::string> staff;
  std::int32_t id_after;  // the department's number in its buffer afterwards
  std::vector<std::string> titles;
};

TEST_F(RelationTest, RenumberingADepartmentFollowsTheUpdateModes) {
  // No answers are queued for these cases, since a refused update reports the restriction and asks
  // no question; the refusal also puts number 1 back in the buffer.
  const UpdateCase cases[] = {
      {"cascade carries the staff along", mode::kCascade, 0, {"11:7", "12:7", "21:2"}, 7, {}},
      {"clear unlinks the staff", mode::kClear, 0, {"11:0", "12:0", "21:2"}, 7, {}},
      {"restrict refuses and rolls back", mode::kRestrict, 5, {"11:1", "12:1", "21:2"}, 1, {kUpdateRestricted}},
  };
  for (const UpdateCase& test : cases) {
    SCOPED_TRACE(test.name);
    errors.shown.clear();
    std::filesystem::remove_all(dir_.path() / "");
    std::filesystem::create_directories(dir_.path());
    RunOrg(test.staff_update, mode::kNone, mode::kNone, true, [&] {
      org.dept.relation.open();
      org.fetch_dept(1);
      // The old number 1 must be saved before it is overwritten: it is how update knows which
      // staff belonged to the department.
      org.dept.relation.save_link_values();
      org.dept.record.id = 7;
      EXPECT_EQ(org.dept.relation.update(false), test.result);
      EXPECT_EQ(org.dept.record.id, test.id_after);
      org.dept.relation.close();
      EXPECT_EQ(org.staff_rows(), test.staff);
      EXPECT_EQ(DeptExists(7), test.result == 0);
      EXPECT_EQ(DeptExists(1), test.result != 0);
    });
    EXPECT_EQ(errors.titles(), test.titles);
  }
}

TEST_F(RelationTest, ADeleteAsksOnceAndNoDeletesNothing) {
  errors.answers = {kNo};
  RunOrg(mode::kNone, mode::kCascade, mode::kNone, true, [&] {
    org.dept.relation.open();
    org.fetch_dept(1);
    // A No gives 5 like a failed delete, but the only title shown is the question, so 5 does not
    // mean that an error was reported.
    EXPECT_EQ(org.dept.relation.delete_record(true), 5);
    org.dept.relation.close();
    EXPECT_TRUE(DeptExists(1));
  });
  EXPECT_EQ(errors.titles(), std::vector<std::string>{"Confirm Delete"});
}

TEST_F(DataTest, AnUpdateMeetingAnotherStationsChangeShowsTheirVersion) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams"});
    // WATCH precedes the read, so that the update can notice that the record has changed since it
    // was read.
    framework::RunStatement(app::PeopleFile(), Operation::kWATCH);
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    ASSERT_EQ(people().next(), 0);
    {
      OtherStation other;
      other.read_first();
      SetText(other.record.LastName, sizeof other.record.LastName, "Theirs");
      ASSERT_EQ(framework::RunStatement(other.file, Operation::kPUT), 0);
    }
    SetPerson(1, "First", "Mine");
    // The update is refused and the buffer takes the stored record, so Theirs replaces Mine in it.
    EXPECT_EQ(relation().update(true), 5);
    EXPECT_EQ(LastName(), "Theirs");
    relation().close();
  });
  ASSERT_EQ(errors.titles(), std::vector<std::string>{"Record Was Not Updated"});
  EXPECT_NE(errors.shown[0].text.find("Use the Ditto Button"), std::string::npos);  // message 7
}

TEST_F(DataTest, AFailedDeleteIsTriedAgainOnYes) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams", "Brown"});
    OtherStation other;
    // HOLD comes before the read, because it is the record read next that gets held.
    framework::RunStatement(other.file, Operation::kHOLDfile);
    other.read_first();  // holds record 1
    errors.answers = {kYes};
    errors.hook_title = kDeleteError;
    // The hook runs as the retry question appears and frees the record, so the first attempt fails
    // and the one after Yes succeeds.
    errors.hook = [&] { framework::RunStatement(other.file, Operation::kRELEASE); };
    app::PEO.Id = 1;
    ASSERT_EQ(people().fetch(app::PeopleKeyId()), 0);
    EXPECT_EQ(relation().delete_record(false), 0);
    EXPECT_EQ(InKeyOrder(app::PeopleKeyId()), std::vector<std::string>{"Brown"});
    relation().close();
  });
  EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Record was not deleted", kDeleteError}));
}

}  // namespace
}  // namespace norvane::framework::testing

namespace norvane::framework::testing {
namespace {

TEST_F(RelationTest, AutoNumberingOfALaterComponentCountsWithinItsGroup) {
  RunOrg(relation_mode::kNone, relation_mode::kNone, relation_mode::kNone, true, [&] {
    FileManager& staff = org.staff.manager;
    staff.KEYS[1].AUTOINC = 1;  // STA:KeyDept numbers the staff of a department
    staff.HASAUTOINC = 1;
    org.staff.relation.open();
    // The next number is one above the highest in the same department: 12 in department 1 gives
    // 13, 21 in department 2 gives 22, and department 3 has no staff and starts at 1.
    for (auto [dept, expected] : {std::pair{1, 13}, std::pair{2, 22}, std::pair{3, 1}}) {
      org.staff.record = StaffRecord{0, dept, {}};
      // Passing true keeps the department already in the buffer, which selects the group to
      // number; a plain prime_record blanks the record.
      EXPECT_EQ(staff.prime_record(true), 0);
      EXPECT_EQ(org.staff.record.id, expected) << "department " << dept;
      EXPECT_EQ(org.staff.record.dept, dept);
      EXPECT_EQ(staff.insert(), 0);
    }
    org.staff.relation.close();
    EXPECT_EQ(org.staff_rows(), (std::vector<std::string>{"1:3", "11:1", "12:1", "13:1", "21:2", "22:2"}));
  });
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(DataTest, AHeldRecordMetWhileReadingIsReported) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams", "Brown"});
    OtherStation other;
    framework::RunStatement(other.file, Operation::kHOLDfile);
    other.read_first();  // holds Adams
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    // A plain fetch of a record held elsewhere succeeds, as the delete test above shows. Asking
    // for a hold of its own is what makes this read fail with 5 and a message.
    framework::RunStatement(app::PeopleFile(), FileStatement{Operation::kHOLDfilesec, nullptr, {0}});
    EXPECT_EQ(people().next(), 5);
    relation().close();
  });
  ASSERT_EQ(errors.titles(), std::vector<std::string>{"Record not read"});
  EXPECT_EQ(errors.shown[0].text, "A record held by another station was encountered reading from the people file.");
}

}  // namespace
}  // namespace norvane::framework::testing
