/*
 * Lets a test build three linked files, fill them with known rows and read the result back.
 * Constructing OrgDictionary declares the files; set_up then prepares the file managers, the
 * relation managers over them and the links, and has to run before fill, fetch_dept or staff_rows.
 * Each file shares one record buffer with its driver: inserts take their values from it, and
 * fetches and reads leave theirs in it. tear_down ends the managers, after which set_up can run
 * again.
 */
#pragma once
// A small dictionary of three related store files for the relation and view
// managers: departments, their staff (found through a key on the department
// and the staff number) and their budgets (a key on the department).

#include <cstdint>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "framework/file_manager.h"
#include "framework/relation_manager.h"
#include "store/keelbase_driver.h"

namespace norvane::framework::testing {

#pragma pack(push, 1)
// Byte packing keeps the members at the offsets declared for the driver: here id at 0 and name at
// 4, 16 bytes in all.
struct DeptRecord {
  std::int32_t id;
  char name[12];
};
struct StaffRecord {
  std::int32_t id;
  std::int32_t dept;
  char name[12];
};
struct BudgetRecord {
  std::int32_t dept;
  std::int32_t amount;
};
#pragma pack(pop)

// One store file of the dictionary with its managers.
template <typename Record>
struct OrgFile {
  Record record{};
  drivers::FileDeclaration file;
  FileManager manager;
  RelationManager relation;

  void declare(const char* name, std::vector<drivers::FieldDeclaration> fields,
               std::vector<drivers::KeyDeclaration> keys) {
    file.driver = store::KeelbaseEntry;
    file.name = drivers::Text(name);
    file.attributes = drivers::kDeclCreate;
    file.record_length = sizeof(Record);
    // The group spanning the whole record goes in front, so key components count from it: 1 is the
    // group, 2 the first field. Its last value is the number of fields before the insertion, 2 for
    // DEP.
    fields.insert(fields.begin(), drivers::FieldDeclaration{drivers::FieldType::kGroup, 0, sizeof(Record),
                                                            std::string(name) + ":Record", "", "", {},
                                                            static_cast<std::uint16_t>(fields.size())});
    file.fields = std::move(fields);
    file.keys = std::move(keys);
    // The driver works directly on this object's record, so an OrgFile must stay where it is once
    // declared.
    file.record = reinterpret_cast<char*>(&record);
  }
  // These numbers leave the group out: STA:Dept is field 2 here but component 3 in a key.
  views::ValueRef field(int number) { return manager.FIELDS[number]; }
};

struct OrgDictionary {
  OrgFile<DeptRecord> dept;
  OrgFile<StaffRecord> staff;
  OrgFile<BudgetRecord> budget;

  OrgDictionary() {
    using drivers::FieldDeclaration;
    using drivers::FieldType;
    dept.declare("DEP", {FieldDeclaration{FieldType::kLong, 0, 4, "DEP:Id", "", "", {}},
                         FieldDeclaration{FieldType::kString, 4, 12, "DEP:Name", "", "", {}}},
                 {drivers::KeyDeclaration{"DEP:KeyId", "", 0, {2}}});
    // KeyDept sorts by department and then by staff number, so the staff of one department lie
    // together.
    staff.declare("STA",
                  {FieldDeclaration{FieldType::kLong, 0, 4, "STA:Id", "", "", {}},
                   FieldDeclaration{FieldType::kLong, 4, 4, "STA:Dept", "", "", {}},
                   FieldDeclaration{FieldType::kString, 8, 12, "STA:Name", "", "", {}}},
                  {drivers::KeyDeclaration{"STA:KeyId", "", 0, {2}},
                   drivers::KeyDeclaration{"STA:KeyDept", "", drivers::kKeyDeclDup, {3, 2}}});
    budget.declare("BUD",
                   {FieldDeclaration{FieldType::kLong, 0, 4, "BUD:Dept", "", "", {}},
                    FieldDeclaration{FieldType::kLong, 4, 4, "BUD:Amount", "", "", {}}},
                   {drivers::KeyDeclaration{"BUD:KeyDept", "", drivers::kKeyDeclDup, {2}}});
  }

  // Sets up the managers; the department relates to its staff and budgets
  // with the given modes.
  void set_up(ErrorManager& errors, int staff_update, int staff_delete, int budget_delete, bool use_logout) {
    set_up_file(dept, errors, "departments", "DEP:KeyId");
    set_up_file(staff, errors, "staff", "STA:KeyId");
    staff.manager.add_key(staff.file.keys[1], "STA:KeyDept", false);
    set_up_file(budget, errors, "budgets", "BUD:KeyDept");
    // All three relation managers are initialised before any relation is added, because the
    // relations refer to each other's managers.
    dept.relation.init(dept.manager, use_logout);
    staff.relation.init(staff.manager, use_logout);
    budget.relation.init(budget.manager, use_logout);
    dept.relation.add_relation(staff.relation, staff_update, staff_delete, &staff.file.keys[1]);
    // add_link names no relation, so it must follow the add_relation it belongs to.
    dept.relation.add_link(dept.field(1), staff.field(2));
    dept.relation.add_relation(budget.relation, relation_mode::kNone, budget_delete, &budget.file.keys[0]);
    dept.relation.add_link(dept.field(1), budget.field(1));
    staff.relation.add_relation(dept.relation, relation_mode::kNone, relation_mode::kNone, nullptr);
    staff.relation.add_link(staff.field(2), dept.field(1));
  }

  void tear_down() {
    for (RelationManager* relation : {&dept.relation, &staff.relation, &budget.relation}) {
      // The file manager goes first, while the relation manager can still lead to it through ME.
      relation->ME->kill();
      relation->kill();
    }
  }

  // Fills the files: departments 1 and 2; staff 11, 12 in 1 and 21 in 2; a budget for 1.
  void fill() {
    dept.relation.open();
    staff.relation.open();
    budget.relation.open();
    for (auto [id, name] : {std::pair{1, "Sales"}, std::pair{2, "Stores"}}) {
      dept.record = DeptRecord{id, {}};
      SetText(dept.record.name, sizeof dept.record.name, name);
      // ASSERT_EQ returns from the enclosing function, which is why fill is void; a failure ends
      // fill and not the test body that called it.
      ASSERT_EQ(dept.manager.insert(), 0);
    }
    for (auto [id, in] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{21, 2}}) {
      staff.record = StaffRecord{id, in, {}};
      SetText(staff.record.name, sizeof staff.record.name, "Name" + std::to_string(id));
      ASSERT_EQ(staff.manager.insert(), 0);
    }
    budget.record = BudgetRecord{1, 500};
    ASSERT_EQ(budget.manager.insert(), 0);
    budget.relation.close();
    staff.relation.close();
    dept.relation.close();
  }

  // "id:department" of every staff record, in staff number order.
  std::vector<std::string> staff_rows() {
    std::vector<std::string> rows;
    staff.relation.open();
    RunWithKey(staff.file, drivers::Operation::kSETkey, staff.file.keys[0]);
    while (staff.manager.try_next() == 0)
      rows.push_back(std::to_string(staff.record.id) + ":" + std::to_string(staff.record.dept));
    staff.relation.close();
    return rows;
  }

  // Makes department `id` the current record of its file.
  void fetch_dept(std::int32_t id) {
    // fetch takes the wanted key value from the record buffer, so the id goes in first.
    dept.record.id = id;
    ASSERT_EQ(dept.manager.fetch(dept.file.keys[0]), 0);
  }

 private:
  template <typename Record>
  static void set_up_file(OrgFile<Record>& file, ErrorManager& errors, const char* name, const char* first_key) {
    file.manager.init(file.file, errors);
    file.manager.FILENAMEVALUE = name;
    file.manager.add_key(file.file.keys[0], first_key, false);
  }
};

}  // namespace norvane::framework::testing
