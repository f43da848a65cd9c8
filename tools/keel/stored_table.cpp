/*
 * Opens a store table whose structure the caller does not know and runs statements on it. The
 * constructor opens it once to learn the stored layout and, if there are keys, closes it, declares
 * them and opens it again. The declared keys therefore stand in the same order as the stored ones,
 * which the lookup of a key's stored description depends on. The layout is available only while
 * the declaration is bound.
 */
#include "tools/keel/stored_table.h"

#include <filesystem>

#include "drivers/consistency.h"
#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "platform/file.h"
#include "platform/names.h"
#include "store/keelbase_driver.h"
#include "drivers/error_codes.h"
#include "store/store_names.h"
#include "tools/keel/file_opening.h"
#include "tools/keel/keel_error.h"
#include "text/locale.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

// The declaration of a stored key: its attributes and its components (field
// numbers from 1, descending ones complemented from 0).
drivers::KeyDeclaration DeclarationOf(const store::KeyDescription& key) {
  drivers::KeyDeclaration declared;
  declared.label = key.label.value_or("");
  declared.name = key.name_attribute.value_or("");
  const std::pair<std::uint8_t, std::uint16_t> bits[] = {
      {store::kKeyDup, drivers::kKeyDeclDup},         {store::kKeyOpt, drivers::kKeyDeclOpt},
      {store::kKeyNoCase, drivers::kKeyDeclNoCase},   {store::kKeyPrimary, drivers::kKeyDeclPrimary},
      {store::kKeyIndex, drivers::kKeyDeclIndex},
  };
  // Stored attribute bits and declaration bits are separate sets, so each is translated by itself;
  // a stored bit absent from the table is dropped.
  for (auto [stored, declaration] : bits)
    if (key.attributes & stored) declared.attributes |= declaration;
  // Stored field numbers count from 0. Field 2 becomes 3 when ascending and ~2 = -3 when
  // descending, so the sign carries the direction and even field 0 has one (1 or -1).
  for (const store::KeyComponent& component : key.components)
    declared.components.push_back(component.descending ? ~std::int32_t{component.field}
                                                       : std::int32_t{component.field} + 1);
  return declared;
}

}  // namespace

StoredTable::StoredTable(std::string name, unsigned mode, std::chrono::milliseconds wait)
    : name_(std::move(name)) {
  file_.driver = &store::KeelbaseEntry;
  file_.name = drivers::Text(name_.c_str());
  Open(mode, wait);
  if (layout().keys.empty()) return;
  // The keys become known with the stored structure: declare them and bind again.
  std::vector<drivers::KeyDeclaration> keys;
  // The keys are copied while the table is open, because the layout is reached through the binding
  // that the steps below end. The second open may again wait up to `wait`.
  for (const store::KeyDescription& key : layout().keys) keys.push_back(DeclarationOf(key));
  Close();
  Run({Operation::kDESTROY});
  file_.keys = std::move(keys);
  Open(mode, wait);
}

// Run returns an error where Require would throw, and an exception must not leave a destructor.
StoredTable::~StoredTable() { Run({Operation::kDESTROY}); }

void StoredTable::Open(unsigned mode, std::chrono::milliseconds wait) {
  std::chrono::milliseconds waited{};
  if (OpenWaiting(wait, [&] { return RunStatement(file_, {Operation::kOPEN, {mode}}); }, waited) != 0)
    FailToOpen(mode, waited);
  open_ = true;
  // The driver is asked for the full name only after a successful open. Until then full_name_ is
  // empty, which is why a failed open is reported with name_.
  drivers::DriverCall call;
  file_.driver(Operation::kNAME, file_, call);
  full_name_ = call.text;
}

void StoredTable::FailToOpen(unsigned mode, std::chrono::milliseconds waited) const {
  const int error = drivers::CurrentError().code;
  const std::string file = store::SplitTableName(name_).file;
  // The same error code arises when the file exists but lacks the table, so a look at the file
  // system decides which message is right.
  if (error == drivers::error::kFileNotFound && std::filesystem::is_regular_file(file_path()))
    throw StoreError(file + ": no table " + store::SplitTableName(name_).table, error);
  if (error != drivers::error::kAccessDenied) FailWithPostedError(name_);
  FailAccessDenied(file, mode, waited);
}

bool StoredTable::Committed() const { return !store::CommitPostponed(file_); }

std::string StoredTable::file_path() const {
  return platform::ToPosixPath(store::SplitTableName(name_).file);
}

// The table is open, so the store has bound the declaration.
const store::TableLayout& StoredTable::layout() const { return *store::BoundLayout(file_); }

char* StoredTable::record() { return store::BoundRecord(file_); }

// The reference points into file_.keys and holds only as long as that vector is left unchanged.
const drivers::KeyDeclaration& StoredTable::Key(std::string_view label) const {
  const std::string wanted = views::ToUpper(label);
  std::string known;
  for (const drivers::KeyDeclaration& key : file_.keys) {
    if (views::ToUpper(key.label) == wanted) return key;
    known += (known.empty() ? "" : ", ") + key.label;
  }
  throw KeelError(full_name_ + ": no key " + std::string(label) +
                  (known.empty() ? " (the table has no keys)" : " (keys: " + known + ")"));
}

const drivers::KeyDeclaration& StoredTable::CompleteKey(std::string_view label) const {
  const drivers::KeyDeclaration& declared = Key(label);
  // The position of the declared key in file_.keys is also its position in the layout, so
  // subtracting the addresses finds the stored description.
  const store::KeyDescription& key = layout().keys[static_cast<std::size_t>(&declared - file_.keys.data())];
  if (key.is_dynamic()) return declared;
  // A mark of 0 means the key is complete; otherwise it is the first record number that may be
  // missing.
  std::uint32_t mark = 0;
  try {
    mark = store::KeyRebuildMark(file_, key.number);
  } catch (const drivers::ConsistencyFailure& failure) {
    FailWithCorruption(full_name_, failure.number());
  }
  if (mark != 0)
    throw KeelError(full_name_ + ": key " + declared.label + " is incomplete: records from number " +
                    std::to_string(mark) + " on may be missing from it; keel build " + name_ +
                    " completes it");
  return declared;
}

void StoredTable::Close() {
  if (!open_) return;
  // Cleared before the statement, so that after a failed close another call does nothing instead
  // of trying again.
  open_ = false;
  Require({Operation::kCLOSE});
}

}  // namespace norvane::keel
