#include "app/dictionary.h"

#include <strings.h>

#include <cstring>

#include "drivers/error_state.h"
#include "server/server_driver.h"
#include "store/keelbase_driver.h"
#include "ui/ini.h"

namespace norvane::app {
namespace {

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

const std::vector<const drivers::DriverDescriptor*>& PeopleDrivers() {
  static const std::vector<const drivers::DriverDescriptor*> drivers = {&store::KeelbaseDescriptor(),
                                                                        &server::ServerDescriptor()};
  return drivers;
}

// What every operation on the people file answers when the settings name a
// driver the program does not have: error 90 with the reason, so that the
// first procedure that opens the file says why it cannot (instead of the
// file quietly staying in the store, where the user would work unawares).
std::string& UnknownDriverText() {
  static std::string text;
  return text;
}

std::int32_t UnknownDriverEntry(drivers::Operation, drivers::FileDeclaration& file, drivers::DriverCall&) {
  drivers::PostFileSystemError(kDiskName, &file, "0", UnknownDriverText());
  return 0;
}

// The people file's driver as the settings file chooses it: a [Data]
// section with Driver=SERVER and Connection=<libpq connection string> keeps
// the file on a database server; without one it stays in the record store.
void ChooseDriver(drivers::FileDeclaration& file) {
  static const std::string driver = ui::GetIniEntry("Data", "Driver", "", kSettingsFileName);
  static const std::string connection = ui::GetIniEntry("Data", "Connection", "", kSettingsFileName);
  file.options = drivers::Text(connection.c_str());
  file.driver = driver.empty() ? store::KeelbaseEntry : nullptr;
  std::string known;
  for (const drivers::DriverDescriptor* descriptor : PeopleDrivers()) {
    if (strcasecmp(descriptor->name.c_str(), driver.c_str()) == 0) file.driver = descriptor->entry;
    known += (known.empty() ? "" : ", ") + descriptor->name;
  }
  if (file.driver) return;
  UnknownDriverText() = "The [Data] section of " + std::string(kSettingsFileName) + " names the driver " +
                        driver + ", which is not one of " + known;
  file.driver = UnknownDriverEntry;
}

drivers::FileDeclaration& BuildPeopleFile() {
  static drivers::FileDeclaration file;
  // The managers create a missing file, and the store creates only
  // declarations that allow it (DeclarePeopleFile does).
  drivers::DeclarePeopleFile(file, reinterpret_cast<char*>(&PEO));
  ChooseDriver(file);
  file.name = drivers::Text(kDiskName);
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
  file_manager.BUFFER = {reinterpret_cast<char*>(&PEO), drivers::kPeopleRecordSize};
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

views::ViewDeclaration PeopleView() {
  views::ViewDeclaration declaration;
  declaration.primary.file = &PeopleFile();
  declaration.primary.projection = views::Projection{false, {2, 3, 4, 5}, {}};
  return declaration;
}

}  // namespace norvane::app
