#pragma once
// The data dictionary: the people file (its record, keys and storage) and
// the set-up and tear-down of the people file and relation managers through
// which every procedure reaches it.

#include <cstddef>
#include <cstdint>

#include "drivers/declaration.h"
#include "drivers/people_record.h"
#include "expr/value_ref.h"
#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/relation_manager.h"
#include "views/view_declaration.h"

namespace norvane::app {

using drivers::PeopleRecord;

// The user's settings file; its [Data] section also chooses the people file's driver.
inline constexpr const char* kSettingsFileName = "norvane.INI";

// The one record buffer of the people file (PEO:Id, PEO:FirstName, ...).
extern PeopleRecord PEO;

// A STRING field of a record buffer, for binding and for the managers' fields.
template <std::size_t N>
views::ValueRef StringRef(char (&text)[N]) {
  return views::ValueRef(views::VarType::kString, text, N);
}

// The people file "PEOPLE", bound to the record store's driver, or to the
// database server's when norvane.INI's [Data] section names it.
drivers::FileDeclaration& PeopleFile();
const drivers::KeyDeclaration& PeopleKeyId();
const drivers::KeyDeclaration& PeopleKeyLastName();
// A view of the people file with its four fields.
views::ViewDeclaration PeopleView();

// The people managers between set-up and tear-down; null otherwise.
framework::FileManager* PeopleManager();
framework::RelationManager* PeopleRelation();

// Builds the people file manager (reporting through `errors`) and the people
// relation manager; the file itself is opened by the procedures.
void SetUpDictionary(framework::ErrorManager& errors);
// Kills both managers through the relation manager's kill.
void TearDownDictionary();

}  // namespace norvane::app
