/*
 * Converts people to and from the fixed positions of a people record, and ties a file declaration
 * with its own buffer to the store driver. Storing and loading use the same offsets and sizes, so
 * a change to one must be made in the other.
 */
#include "tools/people/people_file.h"

#include <algorithm>
#include <cstring>

#include "drivers/driver.h"
#include "platform/text_rules.h"
#include "store/keelbase_driver.h"

namespace norvane::people {
namespace {

using drivers::kPeopleFirstNameOffset;
using drivers::kPeopleGenderOffset;
using drivers::kPeopleGenderSize;
using drivers::kPeopleIdOffset;
using drivers::kPeopleLastNameOffset;

void StoreText(char* at, std::size_t size, const std::string& text) {
  // Blanks go in first, so "Ann" in 5 bytes ends in two of them and nothing of a longer earlier
  // text remains. No NUL is written.
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

std::string LoadText(const char* at, std::size_t size) {
  return std::string(platform::TrimRight(std::string_view(at, size)));
}

}  // namespace

void StorePerson(const Person& person, char* record) {
  // Copied bytewise, since the offset need not be aligned for an integer.
  std::memcpy(record + kPeopleIdOffset, &person.id, sizeof person.id);
  StoreText(record + kPeopleFirstNameOffset, kNameSize, person.first_name);
  StoreText(record + kPeopleLastNameOffset, kNameSize, person.last_name);
  StoreText(record + kPeopleGenderOffset, kPeopleGenderSize, person.gender);
}

Person LoadPerson(const char* record) {
  Person person;
  std::memcpy(&person.id, record + kPeopleIdOffset, sizeof person.id);
  person.first_name = LoadText(record + kPeopleFirstNameOffset, kNameSize);
  person.last_name = LoadText(record + kPeopleLastNameOffset, kNameSize);
  person.gender = LoadText(record + kPeopleGenderOffset, kPeopleGenderSize);
  return person;
}

PeopleFile::PeopleFile(std::string name) : name_(std::move(name)) {
  drivers::DeclarePeopleFile(file_, record_);
  file_.driver = &store::KeelbaseEntry;
  file_.name = drivers::Text(name_.c_str());
  // Replaces the zero bytes of the new buffer with id 0 and blank texts.
  StorePerson(Person{}, record_);
}

PeopleFile::~PeopleFile() {
  // Without driver state there is nothing to release.
  if (!file_.state) return;
  drivers::DriverCall call;
  file_.driver(drivers::Operation::kDESTROY, file_, call);
}

}  // namespace norvane::people
