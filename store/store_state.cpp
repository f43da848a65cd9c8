/*
 * Ties an open table to the file it lies in and the keys built on it, and turns the key a call
 * names into a description and the store of its entries.
 */
#include "store/store_state.h"

#include "platform/file.h"

namespace norvane::store {

void KeelbaseFileState::Open(std::shared_ptr<PageStore> file, std::unique_ptr<StoreTable> table,
                             std::string full_name, std::int64_t mode) {
  file_ = std::move(file);
  table_ = std::move(table);
  keys_ = std::make_unique<TableKeys>(*table_);
  full_name_ = std::move(full_name);
  open_mode_ = mode;
}

void KeelbaseFileState::Close() {
  // Released in the reverse of the order in which Open builds them, since the keys refer to the
  // table and the table to the file's store.
  keys_.reset();
  table_.reset();
  file_.reset();
}

bool KeelbaseFileState::writable() const {
  return (open_mode_ & platform::kAccessMask) == platform::kAccessReadWrite;
}

KeyAccess CallKey(const drivers::FileDeclaration& file, const KeelbaseFileState& state,
                  const drivers::DriverCall& call) {
  const TableLayout& layout = state.buffers.layout();
  int index = file.KeyIndex(call.key);
  if (index < 0 || static_cast<std::size_t>(index) >= layout.keys.size()) return {};
  const KeyDescription& key = layout.keys[static_cast<std::size_t>(index)];
  // A built dynamic index brings its own description and store, which take the place of the
  // layout's key and the shared file.
  if (const DynamicIndex* dynamic = state.dynamic_indexes.Find(key.number)) {
    return {&dynamic->key, dynamic->entries};
  }
  return {&key, state.shared_file()};
}

}  // namespace norvane::store
