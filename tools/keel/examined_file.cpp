/*
 * Opens a store file for direct inspection and turns store error codes into failures that name the
 * file or table. The constructor settles the name and acquires store_, waiting if asked; the other
 * methods then work on that one store until the destructor ends the access. Table names are found
 * by walking the items that share a key prefix.
 */
#include "tools/keel/examined_file.h"
#include "platform/file.h"

#include "store/record_items.h"
#include "store/store_files.h"
#include "store/store_names.h"
#include "store/store_transaction.h"
#include "drivers/error_codes.h"
#include "tools/keel/file_opening.h"
#include "tools/keel/file_statement.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {
ExaminedFile::ExaminedFile(const std::string& file_name, unsigned mode, std::chrono::milliseconds wait)
    : name_(store::SplitTableName(file_name).file) {
  store::OpenOptions options;
  options.mode = mode;
  // The full name is computed here and held by the lambda itself, so the check does not refer back
  // to this object.
  options.transaction_check = [full_name = store::StoreFileFullName(name_)](store::PageStore& pending) {
    return store::CommitUndecided(pending, full_name);
  };
  std::chrono::milliseconds waited{};
  const auto open = [&] { return store::AcquireStoreFile(name_, options, store_); };
  const int error = OpenWaiting(wait, open, waited);
  // Denied access is reported with the time waited only when the mode asked for more than shared
  // reading; otherwise it takes the general path below.
  if (error == drivers::error::kAccessDenied && mode != platform::kReadDenyNone)
    FailAccessDenied(name_, mode, waited);
  if (error != 0) FailWithStoreError(name_, error);
}

ExaminedFile::~ExaminedFile() {
  // A store that met a broken structure gives its locks back without a commit.
  if (store_->failed())
    store_->ReleaseLocks();
  else
    store_->EndAccess();
}

std::uint64_t ExaminedFile::Size() {
  std::uint64_t size = 0;
  if (int error = store_->FileSize(size)) FailWithStoreError(name_, error);
  return size;
}

std::vector<std::string> ExaminedFile::TableNames() {
  const store::Bytes prefix = store::TableNameKey("");
  std::vector<std::string> names;
  store::Bytes after = prefix;
  // Each key found becomes the point to continue after; without that step the walk would not
  // advance. The prefix is cut off to leave the bare table name.
  while (auto item = store::NextItemWithPrefix(*store_, after, prefix)) {
    after = std::string(item->key());
    names.emplace_back(item->key().substr(prefix.size()));
  }
  return names;
}

std::unique_ptr<store::StoreTable> ExaminedFile::OpenTable(const std::string& table) {
  std::unique_ptr<store::StoreTable> opened;
  if (int error = store::StoreTable::Open(*store_, table, nullptr, false, opened))
    FailWithStoreError(store::OpenTableName(name_, table), error);
  return opened;
}

}  // namespace norvane::keel
