#pragma once
// The people file as the data dictionary declares it for the store: a
// 65-byte record (Id LONG, FirstName STRING(30), LastName STRING(30), Gender
// STRING(1)) inside the record's group, the unique optional key on the id and
// the key with duplicates on the last name, both without regard to case. The
// labels are those the file stores ("PEO:ID", "PEO:KEYLASTNAME"), so every
// program that declares the file this way can open what another wrote.

#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/declaration.h"

namespace norvane::people {

inline constexpr std::size_t kPeopleRecordSize = 65;
inline constexpr std::size_t kNameSize = 30;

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
