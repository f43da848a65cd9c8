#pragma once
// What the store keeps per declared file: the bound layout, and while the
// file is open its table in the shared physical file, the current record
// with its copies, the sequence, and the pending and held requests.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drivers/driver.h"
#include "store/page_store.h"
#include "store/record_layout.h"
#include "store/store_keys.h"
#include "store/store_sequence.h"
#include "store/store_table.h"

namespace norvane::store {

// A copy of a file's position, record buffer and current record kept by
// GETSTATE until FREESTATE.
struct SavedPosition {
  Sequence sequence;
  std::optional<RecordNumber> current;
  Bytes record_copy;
  Bytes buffer;
  std::uint32_t state_bits = 0;  // HasRecord, Positioned, FilePositioned
};

// An INDEX declared without components, given its order by BUILDdyn: its
// entries live in a private store in memory while the file is open.
struct DynamicIndex {
  KeyDescription key;  // with the components of the build
  std::shared_ptr<PageStore> entries;
  std::uint32_t count = 0;
};

// A build remembered while progress events are on, run at BUILDevent.
struct DeferredBuild {
  drivers::Operation operation = drivers::Operation::kBUILDfile;
  drivers::DriverCall call;  // its key and texts
};

struct KeelbaseFileState : drivers::DriverFileState {
  // Binding.
  TableLayout layout;          // from the declaration (or the stored table, see below)
  bool takes_stored_layout = false;  // the declaration has no record, fields or memos

  // The open table.
  std::shared_ptr<PageStore> file;
  std::unique_ptr<StoreTable> table;
  std::unique_ptr<TableKeys> keys;
  std::string full_name;       // NAME of the open table
  std::int64_t open_mode = 0;

  // Buffers the store owns when the declaration gives none.
  std::vector<char> own_record;
  std::vector<Bytes> memos;    // per memo: a MEMO's buffer (when not the program's), a BLOB's contents
  std::vector<bool> blob_touched;

  // The current record.
  std::optional<RecordNumber> current;
  Bytes record_copy;           // the record as last read or written
  std::vector<Bytes> watched_memos;  // MEMO contents as read under WATCH
  bool memos_skipped = false;  // the last read was under NOMEMO
  bool no_memo_pending = false;
  std::optional<RecordNumber> held;  // the record this file holds
  int hold_seconds = -1;       // -1: wait without limit

  Sequence sequence;
  std::map<std::uint8_t, DynamicIndex> dynamic_indexes;  // by key number, the built ones
  std::map<std::int32_t, SavedPosition> saved_positions;  // by GETSTATE handle
  std::int32_t next_saved_position = 1;
  bool full_build = false;
  std::optional<DeferredBuild> deferred_build;
  int build_percent = 0;        // of the running deferred build
  int deferred_operations = 0;  // operations not yet committed in stream mode
  bool flush_at_end_of_view = false;  // INVIEW outside stream mode: ENDVIEW flushes

  bool is_open() const { return table != nullptr; }
};

// The record buffer: the program's, or the store's own when there is none.
char* RecordBuffer(drivers::FileDeclaration& file, KeelbaseFileState& state);
std::uint32_t RecordLength(const KeelbaseFileState& state);
BytesView RecordImage(drivers::FileDeclaration& file, KeelbaseFileState& state);
void SetRecordImage(drivers::FileDeclaration& file, KeelbaseFileState& state, BytesView image);

// The memo values of a freshly bound or opened table: blank MEMOs, empty BLOBs.
void ResetMemos(KeelbaseFileState& state);

// Memo values as StoreTable reads and writes them, and back into the buffers.
std::vector<Bytes> MemoValues(const drivers::FileDeclaration& file, const KeelbaseFileState& state);
void SetMemoValues(drivers::FileDeclaration& file, KeelbaseFileState& state,
                   std::vector<Bytes> values);

// The key a call names (by its place in the declaration) with the store of
// its entries: a built dynamic index with its own; empty when the table has
// no such key.
KeyAccess CallKey(const drivers::FileDeclaration& file, KeelbaseFileState& state,
                  const drivers::DriverCall& call);

}  // namespace norvane::store
