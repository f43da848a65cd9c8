#include <algorithm>

#include "drivers/error_codes.h"
#include "platform/file.h"
#include "store/key_entry.h"
#include "store/store_build_events.h"
#include "store/store_operations.h"
#include "text/sort_store.h"

namespace norvane::store {
namespace {

constexpr std::size_t kBuildCommitPages = 400;
constexpr std::size_t kWalkBatch = 512;  // items walked at a time

// The progress of one key build while a deferred build runs: records
// handled against the table's records, told to the program at each new
// percentage. Builds that run at once report nothing.
class BuildProgress {
 public:
  BuildProgress(FileDeclaration& file, KeelbaseFileState& state)
      : file_(file), state_(state), total_(state.table().RecordCount()) {}

  // False when the program cancelled the progress event.
  bool RecordHandled() {
    if (!state_.has(drivers::kBuildRunning)) return true;
    ++handled_;
    const int percent = total_ == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(100, handled_ * 100 / total_));
    if (!state_.builds.Reached(percent)) return true;
    return NotifyBuild(file_, BuildNotice::kKeyProgress, percent);
  }

 private:
  FileDeclaration& file_;
  KeelbaseFileState& state_;
  std::uint64_t total_;
  std::uint64_t handled_ = 0;
};

// The entries a key held before a build that renews those of records from
// `start` on, read in order beside the sorted new entries, so that an old
// entry equal to a new one can stay as it is. Old entries passed without a
// new twin are deleted when their record is the start or above (each batch
// from its last entry to its first: a leaf then loses its last item each
// time, so that neither its other items nor its parent's entry move) and
// kept otherwise. Once the walk is over, kept() is the number of old
// entries left; deleted() counts those deleted so far.
class OldEntries {
 public:
  OldEntries(PageStore& store, Bytes prefix, bool unique, RecordNumber start)
      : store_(store), prefix_(std::move(prefix)), after_(prefix_), unique_(unique), start_(start) {}

  std::uint32_t kept() const { return kept_; }
  std::uint32_t deleted() const { return deleted_; }

  // Lines the walk up with the new entry of `row` (as KeyEntryOfRow takes
  // it): true when an old entry equal to it stays. An old entry of a record
  // from the start on that holds the same unique E is deleted to make way.
  bool Keeps(BytesView row, RecordNumber record) {
    const BytesView key = EntryKeyAfterPrefix(unique_, row);
    while (Current() && CompareKeys(KeyAfterPrefix(*Current()), key) < 0) Pass();
    const Item* old = Current();
    if (!old || KeyAfterPrefix(*old) != key) return false;
    const RecordNumber holder = RecordOfEntry(*old, unique_);
    if (holder < start_) return false;  // an entry that stays holds E: a duplicate
    const bool same = holder == record;
    if (same) {
      ++kept_;
    } else {
      store_.Delete(old->key());
      ++deleted_;
    }
    ++next_;
    return same;
  }
  // Passes every old entry left.
  void PassRest() {
    while (Current()) Pass();
  }

 private:
  // The next old entry, reading the next batch when one is used up; none
  // at the end, after which the walk stops, for the entries behind it are
  // new ones.
  const Item* Current() {
    if (next_ == batch_.size() && !ended_) {
      DeletePassed();
      if (!batch_.empty()) after_ = Bytes(batch_.back().key());
      store_.ItemsAfter(after_, prefix_, kWalkBatch, batch_);
      next_ = 0;
      ended_ = batch_.empty();
    }
    return next_ < batch_.size() ? &batch_[next_] : nullptr;
  }
  BytesView KeyAfterPrefix(const Item& entry) const { return entry.key().substr(prefix_.size()); }
  void Pass() {
    if (RecordOfEntry(batch_[next_], unique_) >= start_) {
      passed_.push_back(next_);
    } else {
      ++kept_;
    }
    ++next_;
  }
  void DeletePassed() {
    for (auto index = passed_.rbegin(); index != passed_.rend(); ++index) {
      store_.Delete(batch_[*index].key());
    }
    deleted_ += static_cast<std::uint32_t>(passed_.size());
    passed_.clear();
  }

  PageStore& store_;
  const Bytes prefix_;
  Bytes after_;
  const bool unique_;
  const RecordNumber start_;
  std::uint32_t kept_ = 0;
  std::uint32_t deleted_ = 0;
  std::vector<Item> batch_;
  std::size_t next_ = 0;
  bool ended_ = false;
  std::vector<std::size_t> passed_;  // entries of the batch to delete
};

// Hands (E, record) of every record from `start` on that has an entry to
// the sort store, as E followed by the record number (most significant
// first), so that plain byte order sorts them. Returns 0, 93 when the
// program cancelled the build, or the sort store's system error.
int CollectEntries(const StoreTable& table, const TableKeys& keys, const KeyDescription& key,
                   RecordNumber start, BuildProgress& progress, views::SortStore& sorted) {
  const Bytes prefix = RecordsPrefix(table.number());
  Bytes after = RecordKey(table.number(), start - 1);
  Bytes image;
  Bytes row;
  std::vector<Item> records;
  for (;;) {
    table.store().ItemsAfter(after, prefix, kWalkBatch, records);
    if (records.empty()) return 0;
    for (const Item& stored : records) {
      if (!IsRecordKey(stored.key(), table.number())) return 0;
      if (!progress.RecordHandled()) return drivers::error::kBuildCancelled;
      BytesView record = stored.value();  // the image itself but in an OEM table
      if (table.oem()) {
        table.DecodeRecord(stored, image);
        record = image;
      }
      row.clear();  // its room is kept from row to row
      if (!keys.AppendEntryValue(key, record, row)) continue;
      PutBig32(row, RecordNumberOfKey(stored.key()));
      if (int os_error = sorted.Add(row)) return drivers::error::System(os_error);
    }
    after = Bytes(records.back().key());
  }
}

// Makes the sorted rows of CollectEntries the key's entries, committing
// whenever enough pages have changed. With `old`, the old entries of
// records from the start on give way to them; without, the old entries all
// stay. A row whose E another record's entry already holds is left out; the
// lowest such record lands in `lowest_duplicate`. `statistics` comes with
// the key's count before the build and leaves with its count after it.
// Every commit on the way writes the count the key holds at that moment
// (the one before, plus the entries inserted, less those deleted) and the
// mark as it was, so that the file it leaves holds together and a build
// from the mark completes the key. Returns 0 or an error.
int RenewEntries(StoreTable& table, const KeyDescription& key, views::SortStore& sorted,
                 OldEntries* old, Statistics& statistics,
                 std::optional<RecordNumber>& lowest_duplicate) {
  PageStore& store = table.store();
  const Bytes prefix = KeyEntryPrefix(table.number(), key.number);
  const std::uint32_t count_before = statistics.count;
  std::uint32_t inserted = 0;
  int error = 0;
  const int os_error = sorted.Drain([&](std::string_view row) {
    const RecordNumber record = Big32(row, row.size() - 4);
    if (!old || !old->Keeps(row, record)) {
      Item entry = KeyEntryOfRow(prefix, key.unique(), row);
      if (std::optional<Item> existing = store.InsertUnlessPresent(std::move(entry))) {
        if (RecordOfEntry(*existing, key.unique()) != record) {
          lowest_duplicate = std::min(lowest_duplicate.value_or(record), record);
        }
        return true;
      }
      ++inserted;
    }
    if (store.changed_pages() >= kBuildCommitPages) {
      statistics.count = count_before + inserted - (old ? old->deleted() : 0);
      table.SetKeyStatistics(key.number, statistics);
      error = store.Commit();
    }
    return error == 0;
  });
  if (os_error) return drivers::error::System(os_error);
  if (error) return error;
  if (old) {
    old->PassRest();
    statistics.count = old->kept() + inserted;  // counted afresh, whatever the count before
  } else {
    statistics.count = count_before + inserted;
  }
  return 0;
}

// Builds one key from its start: 0, 40 when records were left out as
// duplicates (the mark then points at the first of them), 93 when the
// program cancelled the build, or a system error.
int BuildOneKey(FileDeclaration& file, KeelbaseFileState& state, const KeyDescription& key) {
  StoreTable& table = state.table();
  Statistics statistics = table.KeyStatistics(key.number);
  const RecordNumber start = state.builds.full() ? 1 : statistics.second;
  if (start == 0) return 0;
  BuildProgress progress(file, state);
  views::SortStore sorted;  // in byte order, which is the entries' order
  if (int error = CollectEntries(table, state.keys(), key, start, progress, sorted)) return error;
  // An INDEX key and a full build renew the entries of records from the
  // start on; other keys keep theirs and gain the missing ones.
  std::optional<OldEntries> old;
  if (key.is_index() || state.builds.full()) {
    old.emplace(table.store(), KeyEntryPrefix(table.number(), key.number), key.unique(), start);
  }
  std::optional<RecordNumber> lowest_duplicate;
  if (int error = RenewEntries(table, key, sorted, old ? &*old : nullptr, statistics, lowest_duplicate))
    return error;
  statistics.second = lowest_duplicate.value_or(0);
  table.SetKeyStatistics(key.number, statistics);
  if (int error = table.store().Commit()) return error;
  return lowest_duplicate ? drivers::error::kDuplicateKey : 0;
}

// Runs `build` on the open table, opening it for the build when the file is
// closed (read/write, denying writes) and closing it again afterwards.
template <typename Build>
int WithTableOpen(FileDeclaration& file, KeelbaseFileState& state, Build build) {
  const bool was_open = state.is_open();
  if (!was_open) {
    const bool full_build = state.builds.full();
    DriverCall open;
    open.numbers = {platform::kReadWriteDenyWrite};
    if (int error = OpenTable(file, state, open)) return error;
    state.builds.SetFull(full_build);
  } else if (!state.writable()) {
    return drivers::error::kAccessDenied;
  }
  int error = state.file().EnterWriteAccess();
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
  if (!key) return drivers::error::kInvalidKeyFile;
  if (key->is_dynamic()) return 0;  // built by BUILDdyn
  const std::uint8_t number = key->number;
  int error = WithTableOpen(file, state, [&] {
    return BuildOneKey(file, state, state.table().layout().keys[number]);
  });
  state.builds.SetFull(false);
  return error;
}

int BuildFile(FileDeclaration& file, KeelbaseFileState& state, bool pack) {
  int error = WithTableOpen(file, state, [&] {
    if (state.builds.full()) state.table().RewriteCollation();
    for (const KeyDescription& key : state.table().layout().keys) {
      if (key.is_index()) continue;
      if (int failed = BuildOneKey(file, state, key)) return failed;
    }
    return pack ? state.file().Truncate() : 0;
  });
  if (!pack) state.builds.SetFull(false);
  return error;
}

}  // namespace norvane::store
