#include "drivers/people_record.h"

namespace norvane::drivers {

void DeclarePeopleFile(FileDeclaration& file, char* record) {
  constexpr auto kSize = static_cast<std::uint32_t>(kPeopleRecordSize);
  constexpr auto kNameSize = static_cast<std::uint32_t>(kPeopleNameSize);
  file.attributes = kDeclCreate;
  file.record_length = kSize;
  file.record = record;
  // The store keeps a record as a group of its fields.
  file.fields = {
      FieldDeclaration{FieldType::kGroup, 0, kSize, "PEO:Record", "", "", {}, 4},
      FieldDeclaration{FieldType::kLong, kPeopleIdOffset, 4, "PEO:Id", "", "@S10", {}},
      FieldDeclaration{FieldType::kString, kPeopleFirstNameOffset, kNameSize, "PEO:FirstName", "", "@s30", {}},
      FieldDeclaration{FieldType::kString, kPeopleLastNameOffset, kNameSize, "PEO:LastName", "", "@s30", {}},
      FieldDeclaration{FieldType::kString, kPeopleGenderOffset, kPeopleGenderSize, "PEO:Gender", "", "@S1", {}},
  };
  // Key components count the fields from 1, the group included.
  file.keys = {
      KeyDeclaration{"PEO:KeyId", "", kKeyDeclOpt | kKeyDeclNoCase, {2}},
      KeyDeclaration{"PEO:KeyLastName", "", kKeyDeclDup | kKeyDeclNoCase, {4}},
  };
}

}  // namespace norvane::drivers
