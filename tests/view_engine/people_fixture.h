#pragma once
// People files for the view tests: the people record and keys of the
// application (a group of Id LONG, FirstName and LastName STRING(30), Gender
// STRING(1); KeyId unique, optional and case-insensitive on Id,
// KeyLastName with duplicates and case-insensitive on LastName), stored by
// the record store in a temporary directory and filled with generated
// people (tools/people). The fields are bound for expressions under their labels, and a
// counting driver entry in front of the store counts the record reads.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "drivers/error_state.h"
#include "drivers/people_record.h"
#include "platform/file.h"
#include "platform/text_rules.h"
#include "store/keelbase_driver.h"
#include "tests/platform/temp_dir.h"
#include "tools/people/people_generator.h"
#include "expr/binding.h"
#include "text/locale.h"
#include "views/view_declaration.h"
#include "views/view_driver.h"

namespace norvane::views::testing {

using drivers::Operation;

struct Person {
  std::int32_t id = 0;
  std::string first, last, gender;
};

using ScratchDirectory = platform::testing::TempDir;

// The number of files in a directory.
inline std::size_t EntriesIn(const ScratchDirectory& directory) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(directory.path()),
                    std::filesystem::directory_iterator()));
}

using platform::testing::TemporaryDirectoryOverride;

// Calls of each operation on each file that reached the store through CountingEntry.
inline std::map<const drivers::FileDeclaration*, std::map<Operation, int>>& AllOperationCounts() {
  static std::map<const drivers::FileDeclaration*, std::map<Operation, int>> counts;
  return counts;
}
inline std::map<Operation, int>& OperationCounts(const drivers::FileDeclaration& file) {
  return AllOperationCounts()[&file];
}
// Sequential record reads of the file: NEXT and PREVIOUS.
inline int StoreReads(const drivers::FileDeclaration& file) {
  return OperationCounts(file)[Operation::kNEXT] + OperationCounts(file)[Operation::kPREVIOUS];
}

inline std::int32_t CountingEntry(Operation operation, drivers::FileDeclaration& file,
                                  drivers::DriverCall& call) {
  ++OperationCounts(file)[operation];
  return store::KeelbaseEntry(operation, file, call);
}

inline void SetText(char* field, std::size_t size, const std::string& text) {
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

inline std::string Clip(const char* field, std::size_t size) {
  return std::string(platform::TrimRight(std::string_view(field, size)));
}

// Calls one operation of a driver entry; the error it posted is error().
inline std::int32_t Call(drivers::FileDeclaration& file, Operation operation,
                         std::vector<std::int64_t> numbers = {},
                         std::vector<std::string> texts = {}, std::string* text = nullptr,
                         const drivers::KeyDeclaration* key = nullptr) {
  drivers::DriverCall call;
  call.key = key;
  call.numbers = std::move(numbers);
  call.texts = std::move(texts);
  const std::int32_t result = file.driver(operation, file, call);
  if (text) *text = call.text;
  return result;
}
inline int error() { return drivers::CurrentError().code; }

class PeopleFile {
 public:
  explicit PeopleFile(const std::string& path) : name_(path) {
    drivers::DeclarePeopleFile(file_, record_);
    file_.driver = CountingEntry;
    file_.name = drivers::Text(name_.c_str());
  }
  ~PeopleFile() {
    if (file_.state) Call(file_, Operation::kDESTROY);
  }

  // Creates the file with `people`, appended in their order in stream mode
  // with the keys built at the end, and leaves it open for reading and
  // writing by this declaration only: the store then keeps its pages
  // between operations instead of checking for other writers at each one.
  void Create(const std::vector<Person>& people) {
    Call(file_, Operation::kCREATE);
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kOPEN, {platform::kReadWriteDenyWrite});
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kSTREAM);
    for (const Person& person : people) {
      Fill(person);
      Call(file_, Operation::kAPPEND);
      ASSERT_EQ(error(), 0) << person.id;
    }
    Call(file_, Operation::kBUILDfile);
    ASSERT_EQ(error(), 0);
    Call(file_, Operation::kFLUSH);
    ASSERT_EQ(error(), 0);
  }

  void Fill(const Person& person) {
    std::memcpy(record_, &person.id, 4);
    SetText(record_ + drivers::kPeopleFirstNameOffset, drivers::kPeopleNameSize, person.first);
    SetText(record_ + drivers::kPeopleLastNameOffset, drivers::kPeopleNameSize, person.last);
    SetText(record_ + drivers::kPeopleGenderOffset, drivers::kPeopleGenderSize, person.gender);
  }
  Person Current() const {
    Person person;
    std::memcpy(&person.id, record_, 4);
    person.first = Clip(record_ + drivers::kPeopleFirstNameOffset, drivers::kPeopleNameSize);
    person.last = Clip(record_ + drivers::kPeopleLastNameOffset, drivers::kPeopleNameSize);
    person.gender = Clip(record_ + drivers::kPeopleGenderOffset, drivers::kPeopleGenderSize);
    return person;
  }

  // Binds PEO:Id, PEO:FirstName, PEO:LastName and PEO:Gender.
  void BindFields() {
    BIND("PEO:Id", ValueRef(VarType::kLong, record_, 4));
    BIND("PEO:FirstName", ValueRef(VarType::kString, record_ + drivers::kPeopleFirstNameOffset, drivers::kPeopleNameSize));
    BIND("PEO:LastName", ValueRef(VarType::kString, record_ + drivers::kPeopleLastNameOffset, drivers::kPeopleNameSize));
    BIND("PEO:Gender", ValueRef(VarType::kString, record_ + drivers::kPeopleGenderOffset, drivers::kPeopleGenderSize));
  }

  drivers::FileDeclaration& file() { return file_; }
  drivers::KeyDeclaration& key(int index) { return file_.keys[index]; }

 private:
  std::string name_;
  drivers::FileDeclaration file_;
  char record_[drivers::kPeopleRecordSize] = {};
};

// `count` generated people with identifiers 1..count, added in a shuffled
// order, so that record order, identifier order and name order all differ.
// Last names repeat, the common ones often; first names repeat within a
// last name.
inline std::vector<Person> GeneratePeople(int count, unsigned seed) {
  people::PeopleGenerator generator(seed);
  std::vector<Person> people;
  people.reserve(static_cast<std::size_t>(count));
  for (std::int32_t id = 1; id <= count; ++id) {
    people::Person person = generator.Next(id);
    people.push_back({id, std::move(person.first_name), std::move(person.last_name),
                      std::move(person.gender)});
  }
  std::shuffle(people.begin(), people.end(), std::mt19937(seed));
  return people;
}

// The view of the people file alone.
inline ViewDeclaration PeopleView(PeopleFile& people) {
  ViewDeclaration declaration;
  declaration.primary.file = &people.file();
  return declaration;
}

// Clean expression and locale state for each test.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocale();
    ReleaseScopes();
    AllOperationCounts().clear();
  }
  void TearDown() override { ReleaseScopes(); }
};

}  // namespace norvane::views::testing
