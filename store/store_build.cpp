#include <algorithm>

#include "store/key_entry.h"
#include "store/store_errors.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

constexpr std::size_t kBuildCommitPages = 400;
constexpr unsigned kReadWriteDenyWrite = 0x22;

struct SortedEntry {
  Bytes encoded;
  RecordNumber record;

  bool operator<(const SortedEntry& other) const {
    return encoded != other.encoded ? encoded < other.encoded : record < other.record;
  }
};

// Deletes the entries of records from `start` on and counts those left.
std::uint32_t DropEntriesFrom(StoreTable& table, const KeyDescription& key, RecordNumber start) {
  PageStore& store = table.store();
  const Bytes prefix = KeyEntryPrefix(table.number(), key.number);
  std::uint32_t remaining = 0;
  Bytes after = prefix;
  while (std::optional<Item> entry = NextItemWithPrefix(store, after, prefix)) {
    after = Bytes(entry->key());
    if (RecordOfEntry(*entry, key.unique()) >= start) {
      store.Delete(entry->key());
    } else {
      ++remaining;
    }
  }
  return remaining;
}

// (E, record) of every record from `start` on that has an entry, in key order.
std::vector<SortedEntry> CollectEntries(const StoreTable& table, const TableKeys& keys,
                                        const KeyDescription& key, RecordNumber start) {
  std::vector<SortedEntry> entries;
  std::optional<RecordNumber> record = start;
  if (!table.ReadRecord(start)) record = table.NextRecord(start, false);
  while (record) {
    if (std::optional<Bytes> image = table.ReadRecord(*record)) {
      if (std::optional<Bytes> value = keys.EntryValue(key, *image)) {
        entries.push_back({std::move(*value), *record});
      }
    }
    record = table.NextRecord(*record, false);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Builds one key from its start: 0 or 40 when records were left out as
// duplicates (the mark then points at the first of them).
int BuildOneKey(KeelbaseFileState& state, const KeyDescription& key) {
  StoreTable& table = *state.table;
  PageStore& store = *state.file;
  Statistics statistics = table.KeyStatistics(key.number);
  const RecordNumber start = state.full_build ? 1 : statistics.second;
  if (start == 0) return 0;
  if (key.is_index() || state.full_build) statistics.count = DropEntriesFrom(table, key, start);
  std::optional<RecordNumber> lowest_duplicate;
  for (const SortedEntry& sorted : CollectEntries(table, *state.keys, key, start)) {
    Item entry = MakeKeyEntry(table.number(), key.number, key.unique(), sorted.encoded, sorted.record);
    if (std::optional<Item> existing = store.Find(entry.key())) {
      if (RecordOfEntry(*existing, key.unique()) != sorted.record) {
        lowest_duplicate = std::min(lowest_duplicate.value_or(sorted.record), sorted.record);
      }
      continue;
    }
    store.Insert(entry);
    ++statistics.count;
    if (store.changed_pages() >= kBuildCommitPages) {
      table.SetKeyStatistics(key.number, statistics);
      if (int error = store.Commit()) return error;
    }
  }
  statistics.second = lowest_duplicate.value_or(0);
  table.SetKeyStatistics(key.number, statistics);
  if (int error = store.Commit()) return error;
  return lowest_duplicate ? error::kDuplicateKey : 0;
}

// Runs `build` on the open table, opening it for the build when the file is
// closed (read/write, denying writes) and closing it again afterwards.
template <typename Build>
int WithTableOpen(FileDeclaration& file, KeelbaseFileState& state, Build build) {
  const bool was_open = state.is_open();
  if (!was_open) {
    const bool full_build = state.full_build;
    DriverCall open;
    open.numbers = {kReadWriteDenyWrite};
    if (int error = OpenTable(file, state, open)) return error;
    state.full_build = full_build;
  } else if ((state.open_mode & 0x03) != 0x02) {
    return error::kAccessDenied;
  }
  int error = state.file->EnterWriteAccess();
  if (!error) error = build();
  if (!was_open) {
    int closed = CloseTable(state);
    if (!error) error = closed;
  }
  return error;
}

}  // namespace

int BuildKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call) {
  const KeyDescription* key = CallKey(file, state, call).key;
  if (!key) return error::kInvalidKeyFile;
  if (key->is_dynamic()) return 0;  // built by BUILDdyn
  const std::uint8_t number = key->number;
  int error = WithTableOpen(file, state, [&] {
    return BuildOneKey(state, state.table->layout().keys[number]);
  });
  state.full_build = false;
  return error;
}

int BuildFile(FileDeclaration& file, KeelbaseFileState& state, bool pack) {
  int error = WithTableOpen(file, state, [&] {
    if (state.full_build) state.table->RewriteCollation();
    for (const KeyDescription& key : state.table->layout().keys) {
      if (key.is_index()) continue;
      if (int failed = BuildOneKey(state, key)) return failed;
    }
    return pack ? state.file->Truncate() : 0;
  });
  if (!pack) state.full_build = false;
  return error;
}

}  // namespace norvane::store
