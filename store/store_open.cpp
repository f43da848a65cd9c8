#include "platform/file.h"
#include "drivers/error_codes.h"
#include "store/store_files.h"
#include "store/store_names.h"
#include "store/store_operations.h"
#include "store/store_transaction.h"

namespace norvane::store {
namespace {

OpenOptions OptionsFor(const KeelbaseFileState& state, const std::string& file_name,
                       unsigned mode, bool create) {
  OpenOptions options;
  options.mode = mode;
  options.create_if_missing = create;
  options.owner = state.owner;
  // The full name is captured by value because the check can run after this function has returned.
  options.transaction_check = [full_name = StoreFileFullName(file_name)](PageStore& pending) {
    return CommitUndecided(pending, full_name);
  };
  return options;
}

void ForgetRecord(KeelbaseFileState& state) {
  state.record.Forget();
  state.sequence.Clear();
  state.positions.Clear();
}

}  // namespace

int OpenTable(FileDeclaration&, KeelbaseFileState& state, DriverCall& call) {
  const auto mode = static_cast<unsigned>(call.Number(0));
  if ((mode & platform::kAccessMask) == platform::kAccessWrite) return drivers::error::kAccessDenied;
  if (state.name.empty()) return drivers::error::kInvalidFilename;
  TableName name = SplitTableName(state.name);
  std::shared_ptr<PageStore> file;
  if (int error = AcquireStoreFile(name.file, OptionsFor(state, name.file, mode, false), file)) return error;
  std::unique_ptr<StoreTable> table;
  int error = StoreTable::Open(*file, name.table, state.buffers.declared_layout(), state.oem(), table);
  if (error == drivers::error::kInvalidDeclaration) state.binding_failed = true;
  if (error) {
    file->EndAccess();
    return error;
  }
  if (state.buffers.takes_stored_layout()) {
    // A damaged structure can still decode (a key naming a field that is not
    // there); reading records by it would go out of bounds.
    TableLayout checked = table->layout();
    if (CheckLayout(checked) != 0) {
      file->EndAccess();
      return drivers::error::kInvalidDataFile;
    }
    state.buffers.TakeStoredLayout(table->layout());
  }
  state.Open(std::move(file), std::move(table), OpenTableName(StoreFileFullName(name.file), name.table), mode);
  state.builds.SetFull(false);
  state.commits.Restart();
  ForgetRecord(state);
  return 0;
}

int CreateTable(FileDeclaration&, KeelbaseFileState& state) {
  if ((state.attributes & drivers::kAttrCreate) == 0) return drivers::error::kNoCreateAttribute;
  if (state.name.empty()) return drivers::error::kInvalidFilename;
  TableName name = SplitTableName(state.name);
  std::shared_ptr<PageStore> file;
  if (int error = AcquireStoreFile(name.file, OptionsFor(state, name.file, platform::kReadWriteDenyNone, true), file)) {
    return error;
  }
  if (int error = file->EnterWriteAccess()) return error;
  StoreTable::Create(*file, name.table, state.buffers.layout(), state.oem());
  return file->LeaveWriteAccess();
}

int CloseTable(KeelbaseFileState& state) {
  if (!state.is_open()) return 0;
  ReleaseHeld(state);
  if (state.has(drivers::kLocked)) state.file().UnlockNumber(state.table().number());
  ForgetRecord(state);
  state.dynamic_indexes.Clear();
  PageStore& file = state.file();
  int error = 0;
  if (file.failed()) {
    file.ReleaseLocks();
  } else {
    error = file.write_access() ? file.LeaveWriteAccess() : file.EndAccess();
    if (!error && !file.in_transaction()) error = file.Truncate();
  }
  state.Close();
  return error;
}

int EmptyTable(KeelbaseFileState& state) {
  if (int error = state.file().EnterWriteAccess()) return error;
  ReleaseHeld(state);
  ForgetRecord(state);
  state.table().RemoveAllItems();
  state.table().WriteStructure();
  return 0;
}

int RemoveTable(FileDeclaration&, KeelbaseFileState& state) {
  if (state.name.empty()) return drivers::error::kInvalidFilename;
  TableName name = SplitTableName(state.name);
  std::shared_ptr<PageStore> file;
  if (int error = AcquireStoreFile(name.file, OptionsFor(state, name.file, platform::kReadWriteDenyNone, false), file)) {
    return error;
  }
  if (int error = file->EnterWriteAccess()) return error;
  std::optional<TableNumber> number = StoreTable::Find(*file, name.table);
  if (!number) {
    file->LeaveWriteAccess();
    return drivers::error::kFileNotFound;
  }
  file->Delete(TableNameKey(name.table));
  const Bytes names = TableNameKey("");
  const bool last_table = !NextItemWithPrefix(*file, names, names);
  if (last_table && file.use_count() == 1) {
    file->Discard();
    file.reset();
    if (int os_error = platform::DeleteFile(name.file)) return drivers::error::Open(os_error);
    return 0;
  }
  RemoveItemsWithPrefix(*file, TablePrefix(*number));
  return file->LeaveWriteAccess();
}

}  // namespace norvane::store
