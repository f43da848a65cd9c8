#pragma once
// The people record of the export tests (Id LONG, FirstName STRING(30),
// LastName STRING(30), Gender STRING(1), 65 bytes) and the export's view of
// its four fields.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/people_record.h"
#include "sheet/export_job.h"
#include "sheet/record_source.h"

namespace norvane::sheet::testing {

using drivers::kPeopleRecordSize;

struct Person {
  std::int32_t id;
  std::string first, last, gender;
};

// Puts `person` into a people record buffer.
inline void StorePerson(const Person& person, char* record) {
  auto text = [](char* at, std::size_t size, const std::string& value) {
    std::memset(at, ' ', size);
    std::memcpy(at, value.data(), std::min(size, value.size()));
  };
  std::memcpy(record, &person.id, 4);
  text(record + 4, 30, person.first);
  text(record + 34, 30, person.last);
  text(record + 64, 1, person.gender);
}

// The four fields as the export window lists them, all ticked, no filters,
// referring to the variables of `record`.
inline std::vector<ExportField> PeopleFields(char* record) {
  using views::ValueRef;
  using views::VarType;
  return {
      {"PEO:Id", "Id", "@S10", true, "", ValueRef(VarType::kLong, record, 4)},
      {"PEO:FirstName", "First Name", "@s30", true, "", ValueRef(VarType::kString, record + 4, 30)},
      {"PEO:LastName", "Last Name", "@s30", true, "", ValueRef(VarType::kString, record + 34, 30)},
      {"PEO:Gender", "Gender", "@S1", true, "", ValueRef(VarType::kString, record + 64, 1)},
  };
}

// People kept in memory, read in the order given into one record buffer.
class PeopleInMemory : public RecordSource {
 public:
  explicit PeopleInMemory(std::vector<Person> people, int fail_at = -1)
      : people_(std::move(people)), fail_at_(fail_at) {}
  int Next() override {
    if (static_cast<int>(next_) == fail_at_) return 30;
    if (next_ >= people_.size()) return kNoMoreRecords;
    StorePerson(people_[next_++], record);
    return 0;
  }
  char record[kPeopleRecordSize] = {};

 private:
  std::vector<Person> people_;
  std::size_t next_ = 0;
  int fail_at_;
};

}  // namespace norvane::sheet::testing
