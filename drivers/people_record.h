#pragma once
// The people file's record and declaration, the one the program's data
// dictionary, the tools, the tests and the benchmarks all declare: a 65-byte
// record (Id LONG, FirstName STRING(30), LastName STRING(30), Gender
// STRING(1)) inside the record's group, the unique optional key on the id
// and the key with duplicates on the last name, both without regard to case.
// The store names fields and keys by their labels in upper case, so every
// program that declares the file this way can open what another wrote.

#include <cstddef>
#include <cstdint>

#include "drivers/declaration.h"

namespace norvane::drivers {

#pragma pack(push, 1)
// The people record buffer in storage order.
struct PeopleRecord {
  std::int32_t Id;
  char FirstName[30];
  char LastName[30];
  char Gender[1];
};
#pragma pack(pop)

inline constexpr std::size_t kPeopleRecordSize = sizeof(PeopleRecord);
static_assert(kPeopleRecordSize == 65);
inline constexpr std::size_t kPeopleIdOffset = offsetof(PeopleRecord, Id);
inline constexpr std::size_t kPeopleFirstNameOffset = offsetof(PeopleRecord, FirstName);
inline constexpr std::size_t kPeopleLastNameOffset = offsetof(PeopleRecord, LastName);
inline constexpr std::size_t kPeopleGenderOffset = offsetof(PeopleRecord, Gender);
inline constexpr std::size_t kPeopleNameSize = sizeof(PeopleRecord::FirstName);
inline constexpr std::size_t kPeopleGenderSize = sizeof(PeopleRecord::Gender);

// Declares the people file's record, fields and keys on `file`, with
// `record` (kPeopleRecordSize bytes) as its record buffer; it may be
// created when missing. The caller binds the driver and the name.
void DeclarePeopleFile(FileDeclaration& file, char* record);

}  // namespace norvane::drivers
