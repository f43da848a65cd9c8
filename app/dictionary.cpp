/*
 * Declares the people file for the record store and owns the file and relation managers that serve
 * it. The declaration, the file manager's BUFFER and the global PEO share one piece of memory, so
 * there is a single current record. SetUpDictionary fills both managers and publishes them through
 * two pointers. TearDownDictionary ends them through the relation manager, and each kill sets its
 * own pointer back to null.
 */
#include "app/dictionary.h"

#include <cstring>

#include "store/keelbase_driver.h"

namespace norvane::app {
namespace {

using drivers::FieldDeclaration;
using drivers::FieldType;
using drivers::KeyDeclaration;

constexpr std::uint32_t kRecordLength = sizeof(PeopleRecord);
constexpr const char* kDiskName = "PEOPLE";

framework::FileManager* people_manager = nullptr;
framework::RelationManager* people_relation = nullptr;

// The application's file manager: its kill also clears the global reference.
class PeopleFileManager final : public framework::FileManager {
 public:
  void kill() override {
    FileManager::kill();
    people_manager = nullptr;
  }
};

// The application's relation manager: its kill first kills the file manager.
class PeopleRelationManager final : public framework::RelationManager {
 public:
  void kill() override {
    if (ME) ME->kill();
    RelationManager::kill();
    people_relation = nullptr;
  }
};

PeopleFileManager file_manager;
PeopleRelationManager relation_manager;

// Returns a function-local static, so the reference outlives the call. The fields leave no gaps: 0
// + 4 = 4, 4 + 30 = 34, 34 + 30 = 64 and 64 + 1 = 65, the record length. A change to PeopleRecord
// needs the same change here.
drivers::FileDeclaration& BuildPeopleFile() {
  static drivers::FileDeclaration file;
  file.driver = store::KeelbaseEntry;
  file.name = drivers::Text(kDiskName);
  // The managers create a missing file, and the store creates only
  // declarations that allow it.
  file.attributes = drivers::kDeclCreate;
  file.record_length = kRecordLength;
  // The store keeps a record as a group of its fields.
  file.fields = {
      FieldDeclaration{FieldType::kGroup, 0, kRecordLength, "PEO:Record", "", "", {}, 4},
      FieldDeclaration{FieldType::kLong, 0, 4, "PEO:Id", "", "@S10", {}},
      FieldDeclaration{FieldType::kString, 4, 30, "PEO:FirstName", "", "@s30", {}},
      FieldDeclaration{FieldType::kString, 34, 30, "PEO:LastName", "", "@s30", {}},
      FieldDeclaration{FieldType::kString, 64, 1, "PEO:Gender", "", "@S1", {}},
  };
  // With the group counted as field 1, the numbers 2 and 4 pick PEO:Id and PEO:LastName, so a
  // field inserted ahead of them shifts both.
  file.keys = {
      KeyDeclaration{"PEO:KeyId", "", drivers::kKeyDeclOpt | drivers::kKeyDeclNoCase, {2}},
      KeyDeclaration{"PEO:KeyLastName", "", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {4}},
  };
  file.record = reinterpret_cast<char*>(&PEO);
  return file;
}

// The record as the program starts with it: number 0, texts blank.
PeopleRecord BlankPeopleRecord() {
  PeopleRecord record{};
  std::memset(record.FirstName, ' ', sizeof record.FirstName);
  std::memset(record.LastName, ' ', sizeof record.LastName);
  std::memset(record.Gender, ' ', sizeof record.Gender);
  return record;
}

}  // namespace

PeopleRecord PEO = BlankPeopleRecord();

drivers::FileDeclaration& PeopleFile() {
  // The static reference makes the build run once; a second run would replace the keys that
  // callers already refer to.
  static drivers::FileDeclaration& file = BuildPeopleFile();
  return file;
}

// The positions follow the order of the key list in BuildPeopleFile.
const drivers::KeyDeclaration& PeopleKeyId() { return PeopleFile().keys[0]; }
const drivers::KeyDeclaration& PeopleKeyLastName() { return PeopleFile().keys[1]; }

framework::FileManager* PeopleManager() { return people_manager; }
framework::RelationManager* PeopleRelation() { return people_relation; }

void SetUpDictionary(framework::ErrorManager& errors) {
  people_relation = &relation_manager;
  file_manager.init(PeopleFile(), errors);
  file_manager.FILENAMEVALUE = "people";
  file_manager.BUFFER = {reinterpret_cast<char*>(&PEO), kRecordLength};
  file_manager.CREATE = 1;
  file_manager.LOCKRECOVER = 10;
  file_manager.add_key(PeopleKeyId(), "PEO:KeyId", true);
  file_manager.add_key(PeopleKeyLastName(), "PEO:KeyLastName", false);
  people_manager = &file_manager;
  relation_manager.init(file_manager, true);
}

void TearDownDictionary() {
  // The pointer is null before set-up and again after the kill, so a repeated call does nothing.
  if (people_relation) people_relation->kill();
}

}  // namespace norvane::app
