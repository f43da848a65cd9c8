#pragma once
// The people file (drivers/people_record.h) bound to the store, and the
// people its records hold.

#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/declaration.h"
#include "drivers/people_record.h"

namespace norvane::people {

using drivers::kPeopleRecordSize;
inline constexpr std::size_t kNameSize = drivers::kPeopleNameSize;

struct Person {
  std::int32_t id = 0;
  std::string first_name;
  std::string last_name;
  std::string gender;  // "M" or "F"

  bool operator==(const Person&) const = default;
};

// Puts `person` into a people record buffer (texts blank-padded, cut to size).
void StorePerson(const Person& person, char* record);
// The person in a people record buffer, texts without trailing blanks.
Person LoadPerson(const char* record);

// A declaration of the people file bound to the store driver, with its own
// record buffer. `name` is the program file name ("PEOPLE", "DATA\PEOPLE.KBF",
// optionally with a table part). Not movable: the declaration refers to the
// name and the buffer.
class PeopleFile {
 public:
  explicit PeopleFile(std::string name);
  ~PeopleFile();
  PeopleFile(const PeopleFile&) = delete;
  PeopleFile& operator=(const PeopleFile&) = delete;

  drivers::FileDeclaration& declaration() { return file_; }
  const drivers::KeyDeclaration& key_id() const { return file_.keys[0]; }
  const drivers::KeyDeclaration& key_last_name() const { return file_.keys[1]; }
  char* record() { return record_; }

 private:
  std::string name_;
  char record_[kPeopleRecordSize] = {};
  drivers::FileDeclaration file_;
};

}  // namespace norvane::people
