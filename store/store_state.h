#pragma once
// What the store keeps per declared file, in parts that each keep their own
// rules: the buffers and the layout they are bound to, the open table in
// the shared physical file, the current record with its hold, the
// sequence, the saved positions, the dynamic indexes, the key builds and
// the pacing of commits.

#include <cstdint>
#include <memory>
#include <string>

#include "drivers/driver.h"
#include "store/commit_pacing.h"
#include "store/current_record.h"
#include "store/dynamic_indexes.h"
#include "store/key_builds.h"
#include "store/page_store.h"
#include "store/record_buffers.h"
#include "store/saved_positions.h"
#include "store/store_keys.h"
#include "store/store_sequence.h"
#include "store/store_table.h"

namespace norvane::store {

class KeelbaseFileState : public drivers::DriverFileState {
 public:
  RecordBuffers buffers;
  CurrentRecord record;
  Sequence sequence;
  SavedPositions positions;
  DynamicIndexes dynamic_indexes;  // of the open table
  KeyBuilds builds;
  CommitPacing commits;

  // The open table: `table` of `file`, opened with access and sharing
  // `mode`, named `full_name` by NAME.
  void Open(std::shared_ptr<PageStore> file, std::unique_ptr<StoreTable> table,
            std::string full_name, std::int64_t mode);
  // Lets the table go (after its file has ended its access).
  void Close();
  bool is_open() const { return table_ != nullptr; }
  PageStore& file() const { return *file_; }
  const std::shared_ptr<PageStore>& shared_file() const { return file_; }
  StoreTable& table() const { return *table_; }
  TableKeys& keys() const { return *keys_; }
  const std::string& full_name() const { return full_name_; }
  // Whether the table was opened for reading and writing.
  bool writable() const;

 private:
  std::shared_ptr<PageStore> file_;
  std::unique_ptr<StoreTable> table_;
  std::unique_ptr<TableKeys> keys_;
  std::string full_name_;
  std::int64_t open_mode_ = 0;
};

// The key a call names (by its place in the declaration) with the store of
// its entries: a built dynamic index with its own; empty when the table has
// no such key.
KeyAccess CallKey(const drivers::FileDeclaration& file, const KeelbaseFileState& state,
                  const drivers::DriverCall& call);

}  // namespace norvane::store
