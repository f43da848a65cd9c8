#include "tools/people/people_file.h"

#include <algorithm>
#include <cstring>

#include "drivers/driver.h"
#include "platform/text_rules.h"
#include "store/keelbase_driver.h"

namespace norvane::people {
namespace {

using drivers::FieldDeclaration;
using drivers::FieldType;

constexpr std::size_t kIdOffset = 0;
constexpr std::size_t kFirstNameOffset = 4;
constexpr std::size_t kLastNameOffset = 34;
constexpr std::size_t kGenderOffset = 64;
constexpr std::size_t kGenderSize = 1;

FieldDeclaration Field(FieldType type, std::uint32_t offset, std::uint32_t size,
                       std::string label, std::string picture, std::uint16_t group_fields = 0) {
  FieldDeclaration field;
  field.type = type;
  field.offset = offset;
  field.size = size;
  field.label = std::move(label);
  field.picture = std::move(picture);
  field.group_fields = group_fields;
  return field;
}

void StoreText(char* at, std::size_t size, const std::string& text) {
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

std::string LoadText(const char* at, std::size_t size) {
  return std::string(platform::TrimRight(std::string_view(at, size)));
}

}  // namespace

void StorePerson(const Person& person, char* record) {
  std::memcpy(record + kIdOffset, &person.id, sizeof person.id);
  StoreText(record + kFirstNameOffset, kNameSize, person.first_name);
  StoreText(record + kLastNameOffset, kNameSize, person.last_name);
  StoreText(record + kGenderOffset, kGenderSize, person.gender);
}

Person LoadPerson(const char* record) {
  Person person;
  std::memcpy(&person.id, record + kIdOffset, sizeof person.id);
  person.first_name = LoadText(record + kFirstNameOffset, kNameSize);
  person.last_name = LoadText(record + kLastNameOffset, kNameSize);
  person.gender = LoadText(record + kGenderOffset, kGenderSize);
  return person;
}

PeopleFile::PeopleFile(std::string name) : name_(std::move(name)) {
  file_.driver = &store::KeelbaseEntry;
  file_.name = drivers::Text(name_.c_str());
  file_.attributes = drivers::kDeclCreate;
  file_.record_length = kPeopleRecordSize;
  file_.record = record_;
  file_.fields = {
      Field(FieldType::kGroup, 0, kPeopleRecordSize, "PEO:RECORD", "", 4),
      Field(FieldType::kLong, kIdOffset, 4, "PEO:ID", "@S10"),
      Field(FieldType::kString, kFirstNameOffset, kNameSize, "PEO:FIRSTNAME", "@s30"),
      Field(FieldType::kString, kLastNameOffset, kNameSize, "PEO:LASTNAME", "@s30"),
      Field(FieldType::kString, kGenderOffset, kGenderSize, "PEO:GENDER", "@S1"),
  };
  // Key components count the fields from 1, the group included.
  file_.keys = {
      drivers::KeyDeclaration{"PEO:KEYID", "", drivers::kKeyDeclOpt | drivers::kKeyDeclNoCase, {2}},
      drivers::KeyDeclaration{"PEO:KEYLASTNAME", "", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {4}},
  };
  StorePerson(Person{}, record_);
}

PeopleFile::~PeopleFile() {
  if (!file_.state) return;
  drivers::DriverCall call;
  file_.driver(drivers::Operation::kDESTROY, file_, call);
}

}  // namespace norvane::people
