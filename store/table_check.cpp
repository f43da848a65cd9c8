/*
 * Walks a store file table by table and gathers, as text, the places where names, records,
 * statistics, key entries and memo pieces disagree. CheckStoreFile checks the page structure
 * first, then runs a TableCheck per table, then uses the table numbers it met to find items
 * without a name, and last compares the number counter with the numbers in use. Within a
 * TableCheck the records come first, because the later steps test against the list and set
 * gathered there. RepairCounter moves a counter that lags behind.
 */
#include "store/table_check.h"

#include <array>
#include <set>

#include "drivers/consistency.h"
#include "store/key_entry.h"
#include "store/record_items.h"
#include "text/messages.h"

namespace norvane::store {
namespace {

// A record key's length, one byte for the memo and two more bytes.
constexpr std::size_t kMemoPieceKeySize = kRecordKeySize + 1 + 2;
// Key numbers lie below the record kind; 0xFF bounds every item of one key.
constexpr char kAboveKeyEntries = '\xFF';
// A fault about many records names only the first ones.
constexpr std::size_t kRecordsNamed = 10;

std::string Number(RecordNumber record) { return std::to_string(record); }

std::string CorruptionFault(const drivers::ConsistencyFailure& failure) {
  return "reading stopped at a broken structure: internal error " + std::to_string(failure.number()) +
         " (" + failure.what() + ")";
}

std::string ErrorText(int error) {
  return "error " + std::to_string(error) + " (" + views::MessageText(error) + ")";
}

// Items whose table number belongs to no table name: jumps from one table
// number to the next, since a table's items all start with its number.
void CheckForeignItems(PageStore& store, const std::set<TableNumber>& tables,
                       std::vector<std::string>& faults) {
  std::optional<Item> item = store.FindNextAbove("");
  // The walk ends at the first key that starts with the table name kind; nothing from there on is
  // looked at.
  while (item && ByteAt(item->key(), 0) != kItemTableName) {
    // Too short to hold a table number, so there is no table to jump past and the walk moves on by
    // a single item.
    if (item->key().size() < kTablePrefixSize) {
      faults.push_back("an item with a key of " + std::to_string(item->key().size()) + " bytes");
      item = store.FindNextAbove(item->key());
      continue;
    }
    const Bytes prefix(item->key().substr(0, kTablePrefixSize));
    const TableNumber number = Big32(prefix, 0);
    if (!tables.count(number))
      faults.push_back("items of table number " + std::to_string(number) + ", which has no name");
    // Passes the rest of this table in one search, however many records it has. This relies on the
    // byte after the table number being below 0xFF.
    item = store.FindNextAbove(prefix + '\xFF');
  }
}

std::vector<std::string> TableNames(PageStore& store) {
  const Bytes prefix = TableNameKey("");
  std::vector<std::string> names;
  // The prefix itself is a valid start, since the search returns items strictly above it. Each
  // later round starts from a copy of the key just seen, which outlives its item.
  Bytes after = prefix;
  while (auto item = NextItemWithPrefix(store, after, prefix)) {
    after = Bytes(item->key());
    names.emplace_back(item->key().substr(prefix.size()));
  }
  return names;
}

std::uint32_t NumberOf(const std::array<std::uint8_t, 4>& counter) {
  return Big32(BytesView(reinterpret_cast<const char*>(counter.data()), counter.size()), 0);
}

void CheckCounter(PageStore& store, StoreFileCheck& result) {
  const std::uint32_t last = LastNumberIssued(store);
  const NumberInUse highest = HighestNumberInUse(store);
  // Equal is in order, because the highest number has then been issued already. With record 9 in
  // use, a counter at 7 is behind and one at 9 is not.
  result.counter_behind = last < highest.number;
  if (result.counter_behind)
    result.faults.push_back("the last number issued, " + std::to_string(last) + ", is below " +
                            highest.user + ": the next numbers issued are in use");
}

// One table by its stored structure; a structure that does not hold together
// as a declaration must is a fault, and nothing is read through it.
void CheckTable(PageStore& store, const std::string& name, std::set<TableNumber>& numbers,
                StoreFileCheck& result) {
  const std::string what = "table " + name;
  std::unique_ptr<StoreTable> table;
  // With no declared layout there is nothing to match, so the stored one is taken and judged by
  // CheckLayout below.
  if (int error = StoreTable::Open(store, name, nullptr, false, table)) {
    result.faults.push_back(what + ": does not open: " + ErrorText(error));
    return;
  }
  // Noted before the layout is checked, so that a table with a bad structure does not also have
  // its items reported as belonging to no name.
  numbers.insert(table->number());
  TableLayout checked = table->layout();
  if (int error = CheckLayout(checked)) {
    result.faults.push_back(what + ": the stored structure does not hold together (error " +
                            std::to_string(error) + ", " + views::MessageText(error) + ")");
    return;
  }
  TableCheck check(*table, what);
  for (std::string& fault : check.Run()) result.faults.push_back(std::move(fault));
  result.records += check.records();
  for (const std::string& key : check.keys_to_build()) result.keys_to_build.push_back(what + ": " + key);
}

}  // namespace

TableCheck::TableCheck(StoreTable& table, std::string name)
    : table_(table), store_(table.store()), keys_(table), name_(std::move(name)) {}

// A broken structure ends the remaining steps, but the faults found before it are kept and the
// break is added to them. Run is meant for one call per object: it moves the faults out, while the
// gathered records stay and would be doubled by a second call.
std::vector<std::string> TableCheck::Run() {
  try {
    CheckRecords();
    CheckDataStatistics();
    // Dynamic keys are passed over: neither their statistics nor their entries are checked.
    for (const KeyDescription& key : table_.layout().keys)
      if (!key.is_dynamic()) CheckKey(key);
    CheckUndeclaredKeys();
    CheckMemoPieces();
  } catch (const drivers::ConsistencyFailure& failure) {
    Fault(CorruptionFault(failure));
  }
  return std::move(faults_);
}

void TableCheck::Fault(const std::string& what) { faults_.push_back(name_ + ": " + what); }

std::string TableCheck::KeyName(const KeyDescription& key) const {
  return "key " + key.label.value_or("number " + std::to_string(key.number));
}

void TableCheck::CheckRecords() {
  Bytes prefix = TablePrefix(table_.number());
  PutByte(prefix, kItemRecord);
  const std::size_t length = table_.layout().record_length;
  Bytes after = prefix;
  while (auto item = NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(item->key());
    if (item->key().size() != kRecordKeySize) {
      Fault("a record item with a key of " + std::to_string(item->key().size()) + " bytes");
      continue;
    }
    const RecordNumber record = RecordNumberOfKey(item->key());
    // A record of the wrong length is still listed, so that its key entries and memo pieces are
    // not reported as orphans. The key checks leave its contents alone.
    if (item->value().size() != length)
      Fault("record " + Number(record) + " is " + std::to_string(item->value().size()) +
            " bytes long, the table's records " + std::to_string(length));
    // The walk runs in key order, so this list is ascending by record number; CheckRecordsIndexed
    // depends on that.
    records_.push_back(record);
    record_set_.insert(record);
  }
}

// An empty result means the fault has been reported already, so callers just skip their
// comparison.
std::optional<Statistics> TableCheck::StatisticsItem(const Bytes& key, const std::string& what) {
  const std::optional<Item> item = store_.Find(key);
  if (!item) {
    Fault("the statistics of " + what + " are missing");
    return std::nullopt;
  }
  if (item->value().size() != 8) {
    Fault("the statistics of " + what + " are " + std::to_string(item->value().size()) +
          " bytes long, not 8");
    return std::nullopt;
  }
  return DecodeStatistics(item->value());
}

void TableCheck::CheckDataStatistics() {
  auto statistics = StatisticsItem(DataStatisticsKey(table_.number()), "the records");
  // Items with a malformed key are not in records_, so they also show up here as a difference in
  // the count.
  if (statistics && statistics->count != records_.size())
    Fault("the statistics count " + std::to_string(statistics->count) + " records, the table holds " +
          std::to_string(records_.size()));
}

void TableCheck::CheckKey(const KeyDescription& key) {
  auto statistics =
      StatisticsItem(KeyStatisticsKey(table_.number(), key.number), KeyName(key));
  // Without readable statistics the mark is taken as 0, and the key is checked as if it were
  // completely built.
  const std::uint32_t mark = statistics ? statistics->second : 0;
  if (mark != 0)
    keys_to_build_.push_back(KeyName(key) + " is to be rebuilt from record " + std::to_string(mark));
  std::unordered_set<RecordNumber> indexed;
  const std::uint32_t entries = CheckEntries(key, mark, indexed);
  if (statistics && statistics->count != entries)
    Fault(KeyName(key) + ": the statistics count " + std::to_string(statistics->count) +
          " entries, the key holds " + std::to_string(entries));
  CheckRecordsIndexed(key, mark, indexed);
}

std::uint32_t TableCheck::CheckEntries(const KeyDescription& key, std::uint32_t mark,
                                       std::unordered_set<RecordNumber>& indexed) {
  const Bytes prefix = KeyEntryPrefix(table_.number(), key.number);
  std::uint32_t entries = 0;
  Bytes after = prefix;
  while (auto entry = NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(entry->key());
    // Counted before any test, so that out-of-date and malformed entries are included in the total
    // compared with the statistics.
    ++entries;
    // Caught per entry, so that one bad entry does not end the walk over the key.
    try {
      // With a mark of 100, an INDEX entry of record 99 is checked and one of record 100 is passed
      // over.
      const RecordNumber record = RecordOfEntry(*entry, key.unique());
      // An INDEX may hold out-of-date entries from its rebuild mark on.
      if (key.is_index() && mark != 0 && record >= mark) continue;
      CheckEntry(key, *entry, indexed);
    } catch (const drivers::ConsistencyFailure&) {
      Fault(KeyName(key) + ": an entry too short to name its record");
    }
  }
  return entries;
}

void TableCheck::CheckEntry(const KeyDescription& key, const Item& entry,
                            std::unordered_set<RecordNumber>& indexed) {
  const RecordNumber record = RecordOfEntry(entry, key.unique());
  const std::string where = KeyName(key) + ": the entry of record " + Number(record);
  if (!record_set_.count(record)) {
    Fault(where + " names no record of the table");
    return;
  }
  // This fault does not end the check: the entry's key value is still compared below.
  if (!key.unique() && !entry.value().empty()) Fault(where + " carries a value");
  const std::optional<Bytes> image = table_.ReadRecord(record);
  if (!image || image->size() != table_.layout().record_length) return;  // reported with the records
  // The value is worked out afresh from the record. No value means that the key leaves this record
  // out, so an entry for it should not exist.
  const std::optional<Bytes> expected = keys_.EntryValue(key, *image);
  if (!expected) {
    Fault(where + " stands for a blank value the key leaves out");
  } else if (*expected != EncodedValueOfEntry(entry, key.unique())) {
    Fault(where + " does not match the record's value");
  } else {
    // Reached only when the values agree. A record whose entry holds a different value is
    // therefore reported twice, here as a mismatch and later as missing from the key.
    indexed.insert(record);
  }
}

void TableCheck::CheckRecordsIndexed(const KeyDescription& key, std::uint32_t mark,
                                     const std::unordered_set<RecordNumber>& indexed) {
  std::vector<RecordNumber> missing;
  for (RecordNumber record : records_) {
    // Stopping is enough because the records are in ascending order. With a mark of 100 and
    // records 98, 100 and 120, only 98 has to be in the key.
    if (mark != 0 && record >= mark) break;  // may be missing until the key is built
    if (indexed.count(record)) continue;
    const std::optional<Bytes> image = table_.ReadRecord(record);
    if (!image || image->size() != table_.layout().record_length) continue;
    // A record whose value the key leaves out is not missing.
    if (keys_.EntryValue(key, *image)) missing.push_back(record);
  }
  if (missing.empty()) return;
  std::string numbers;
  // With 12 records missing, the fault gives the count 12, ten numbers and then the dots.
  for (std::size_t i = 0; i < missing.size() && i < kRecordsNamed; ++i)
    numbers += (i == 0 ? "" : ", ") + Number(missing[i]);
  if (missing.size() > kRecordsNamed) numbers += ", ...";
  Fault(KeyName(key) + ": " + std::to_string(missing.size()) +
        (missing.size() == 1 ? " record is" : " records are") + " missing from the key (" + numbers + ")");
}

// Makes one search instead of a walk: the item just above the last declared key's entries shows
// whether another key number follows. At most one undeclared key, the lowest, is named.
void TableCheck::CheckUndeclaredKeys() {
  const Bytes table_prefix = TablePrefix(table_.number());
  const std::size_t keys = table_.layout().keys.size();
  Bytes above = table_prefix;
  if (keys > 0) {
    // Declared keys are taken to be numbered from 0 without gaps, so three keys make 2 the last
    // number.
    PutByte(above, static_cast<std::uint8_t>(keys - 1));
    above += kAboveKeyEntries;
  }
  const std::optional<Item> next = keys > 0 ? store_.FindNextAbove(above)
                                                   : NextItemWithPrefix(store_, above, table_prefix);
  // The search is not bound to this table, so it may run off the end of the file or land on
  // another table's item.
  if (!next || next->key().substr(0, table_prefix.size()) != table_prefix ||
      next->key().size() <= table_prefix.size())
    return;
  // The byte after the table number is a key number when it is below kItemRecord; from there on it
  // is another kind of item, and no undeclared key exists.
  const std::uint8_t kind = ByteAt(next->key(), table_prefix.size());
  if (kind < kItemRecord)
    Fault("entries of key number " + std::to_string(kind) + ", which the table does not declare");
}

void TableCheck::CheckMemoPieces() {
  Bytes prefix = TablePrefix(table_.number());
  PutByte(prefix, kItemMemoPiece);
  const std::size_t memos = table_.layout().memos.size();
  Bytes after = prefix;
  while (auto piece = NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(piece->key());
    if (piece->key().size() != kMemoPieceKeySize) {
      Fault("a memo piece with a key of " + std::to_string(piece->key().size()) + " bytes");
      continue;
    }
    const RecordNumber record = Big32(piece->key(), prefix.size());
    // Stored from 0 but reported from 1: byte 0 is memo 1.
    const std::size_t memo = ByteAt(piece->key(), prefix.size() + 4);
    if (!record_set_.count(record))
      Fault("a memo piece of record " + Number(record) + ", which does not exist");
    else if (memo >= memos)
      Fault("a memo piece of record " + Number(record) + " for memo " + std::to_string(memo + 1) +
            ", which the table does not declare");
  }
}

// Failures are caught at two levels. One inside a table is reported under its name and the next
// table still gets its turn, while one outside the tables ends the whole check with the faults
// gathered so far.
StoreFileCheck CheckStoreFile(PageStore& store) {
  StoreFileCheck result;
  try {
    result.faults = store.CheckConsistency();
    std::set<TableNumber> numbers;
    for (const std::string& name : TableNames(store)) {
      // Counts names, so a table that does not open is included.
      ++result.tables;
      try {
        CheckTable(store, name, numbers, result);
      } catch (const drivers::ConsistencyFailure& failure) {
        result.faults.push_back("table " + name + ": " + CorruptionFault(failure));
      }
    }
    // Has to follow the loop, which fills the set of known table numbers.
    CheckForeignItems(store, numbers, result.faults);
    CheckCounter(store, result);
  } catch (const drivers::ConsistencyFailure& failure) {
    result.faults.push_back(CorruptionFault(failure));
  }
  return result;
}

std::uint32_t LastNumberIssued(const PageStore& store) { return NumberOf(store.header().last_number); }

// A table's records are keyed by their numbers, most significant byte
// first: its highest record is the last item below the next kind.
NumberInUse HighestNumberInUse(PageStore& store) {
  NumberInUse highest;
  auto raise = [&](std::uint32_t number, const std::string& user) {
    if (number > highest.number) highest = {number, user};
  };
  for (const std::string& name : TableNames(store)) {
    const std::optional<TableNumber> table = StoreTable::Find(store, name);
    if (!table) continue;
    // Table and record numbers come from the same counter, so both can raise the highest.
    raise(*table, "table number " + std::to_string(*table) + " of table " + name);
    Bytes above = TablePrefix(*table);
    // The lowest possible key of the kind after the records. Searching down from it finds the
    // highest record without walking the others.
    PutByte(above, static_cast<std::uint8_t>(kItemRecord + 1));
    const std::optional<Item> last = store.FindLastBelow(above);
    // In a table without records the search lands on some lower item, perhaps another table's, and
    // that must not be read as a record number.
    if (last && IsRecordKey(last->key(), *table)) {
      const RecordNumber record = RecordNumberOfKey(last->key());
      raise(record, "record number " + Number(record) + " of table " + name);
    }
  }
  return highest;
}

std::uint32_t RepairCounter(PageStore& store) {
  const std::uint32_t before = LastNumberIssued(store);
  const std::uint32_t highest = HighestNumberInUse(store).number;
  // The numbers issued on the way are thrown away, which leaves gaps but no number in use ahead of
  // the counter. A counter that is not behind is left as it is. The caller gets the value from
  // before the repair.
  for (std::uint32_t last = before; last < highest;) last = NumberOf(store.IssueNumber());
  return before;
}

}  // namespace norvane::store
