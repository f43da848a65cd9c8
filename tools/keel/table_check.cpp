/*
 * Walks the items of one table in the store and collects a line of text for each disagreement it
 * finds. The record walk comes first and fills records_ and record_set_, which the later checks
 * take as the truth about which records exist. Each key that is not dynamic is then compared in
 * both directions: its entries against the records, and the records against its entries. Faults
 * gather in faults_ and do not stop the walk, but a structure that cannot be read does.
 */
#include "tools/keel/table_check.h"

#include "drivers/consistency.h"
#include "store/key_entry.h"
#include "store/record_items.h"

namespace norvane::keel {
namespace {

using store::Bytes;
using store::RecordNumber;

// The one byte is the memo number that CheckMemoPieces reads right after the record number; the
// two bytes behind it are not looked at here.
constexpr std::size_t kMemoPieceKeySize = store::kRecordKeySize + 1 + 2;
// Key numbers lie below the record kind; 0xFF bounds every item of one key.
constexpr char kAboveKeyEntries = '\xFF';
// A fault about many records names only the first ones.
constexpr std::size_t kRecordsNamed = 10;

std::string Number(RecordNumber record) { return std::to_string(record); }

}  // namespace

TableCheck::TableCheck(store::StoreTable& table, std::string name)
    : table_(table), store_(table.store()), keys_(table), name_(std::move(name)) {}

// Meant for a single call: the faults are moved out at the end, and a second run would append the
// same records to records_ again. CheckRecords has to stay first, since the statistics, key and
// memo checks use what it gathers. Faults found before a ConsistencyFailure are still returned.
std::vector<std::string> TableCheck::Run() {
  try {
    CheckRecords();
    CheckDataStatistics();
    for (const store::KeyDescription& key : table_.layout().keys)
      if (!key.is_dynamic()) CheckKey(key);
    CheckUndeclaredKeys();
    CheckMemoPieces();
  } catch (const drivers::ConsistencyFailure& failure) {
    Fault("reading stopped at a broken structure: internal error " +
          std::to_string(failure.number()) + " (" + failure.what() + ")");
  }
  return std::move(faults_);
}

void TableCheck::Fault(const std::string& what) { faults_.push_back(name_ + ": " + what); }

std::string TableCheck::KeyName(const store::KeyDescription& key) const {
  return "key " + key.label.value_or("number " + std::to_string(key.number));
}

void TableCheck::CheckRecords() {
  Bytes prefix = store::TablePrefix(table_.number());
  store::PutByte(prefix, store::kItemRecord);
  const std::size_t length = table_.layout().record_length;
  // The walk resumes from the key last seen, so `after` must advance before the `continue` below,
  // or a malformed key would be met forever.
  Bytes after = prefix;
  while (auto item = store::NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(item->key());
    if (item->key().size() != store::kRecordKeySize) {
      Fault("a record item with a key of " + std::to_string(item->key().size()) + " bytes");
      continue;
    }
    const RecordNumber record = store::RecordNumberOfKey(item->key());
    if (item->value().size() != length)
      Fault("record " + Number(record) + " is " + std::to_string(item->value().size()) +
            " bytes long, the table's records " + std::to_string(length));
    // A record of the wrong length still counts as existing, so its entries and memo pieces are
    // not reported as orphans. The key checks skip its image, whose fields may not be where the
    // layout puts them.
    records_.push_back(record);
    record_set_.insert(record);
  }
}

// Returns nothing after reporting a missing or badly sized item, so callers just skip their
// comparison. The size is tested before decoding because DecodeStatistics expects the 8 bytes.
std::optional<store::Statistics> TableCheck::StatisticsItem(const Bytes& key, const std::string& what) {
  const std::optional<store::Item> item = store_.Find(key);
  if (!item) {
    Fault("the statistics of " + what + " are missing");
    return std::nullopt;
  }
  if (item->value().size() != 8) {
    Fault("the statistics of " + what + " are " + std::to_string(item->value().size()) +
          " bytes long, not 8");
    return std::nullopt;
  }
  return store::DecodeStatistics(item->value());
}

void TableCheck::CheckDataStatistics() {
  auto statistics = StatisticsItem(store::DataStatisticsKey(table_.number()), "the records");
  if (statistics && statistics->count != records_.size())
    Fault("the statistics count " + std::to_string(statistics->count) + " records, the table holds " +
          std::to_string(records_.size()));
}

void TableCheck::CheckKey(const store::KeyDescription& key) {
  auto statistics =
      StatisticsItem(store::KeyStatisticsKey(table_.number(), key.number), KeyName(key));
  // For a key, the second number of the statistics is its rebuild mark. Without readable
  // statistics it is taken as 0, which means no mark, and the key is checked in full.
  const std::uint32_t mark = statistics ? statistics->second : 0;
  std::unordered_set<RecordNumber> indexed;
  const std::uint32_t entries = CheckEntries(key, mark, indexed);
  if (statistics && statistics->count != entries)
    Fault(KeyName(key) + ": the statistics count " + std::to_string(statistics->count) +
          " entries, the key holds " + std::to_string(entries));
  CheckRecordsIndexed(key, mark, indexed);
}

std::uint32_t TableCheck::CheckEntries(const store::KeyDescription& key, std::uint32_t mark,
                                       std::unordered_set<RecordNumber>& indexed) {
  const Bytes prefix = store::KeyEntryPrefix(table_.number(), key.number);
  std::uint32_t entries = 0;
  Bytes after = prefix;
  while (auto entry = store::NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(entry->key());
    // Counted before decoding, so that entries past the mark and entries that cannot be decoded
    // are still part of the total compared with the statistics.
    ++entries;
    try {
      const RecordNumber record = store::RecordOfEntry(*entry, key.unique());
      // An INDEX may hold out-of-date entries from its rebuild mark on.
      if (key.is_index() && mark != 0 && record >= mark) continue;
      CheckEntry(key, *entry, indexed);
    } catch (const drivers::ConsistencyFailure&) {
      Fault(KeyName(key) + ": an entry too short to name its record");
    }
  }
  return entries;
}

// Compares one entry with the value that its record's current image would give the key. A record
// joins `indexed` when the two agree, so a record whose one entry is wrong is reported twice: here
// for the entry, and in CheckRecordsIndexed as missing.
void TableCheck::CheckEntry(const store::KeyDescription& key, const store::Item& entry,
                            std::unordered_set<RecordNumber>& indexed) {
  const RecordNumber record = store::RecordOfEntry(entry, key.unique());
  const std::string where = KeyName(key) + ": the entry of record " + Number(record);
  if (!record_set_.count(record)) {
    Fault(where + " names no record of the table");
    return;
  }
  if (!key.unique() && !entry.value().empty()) Fault(where + " carries a value");
  const std::optional<Bytes> image = table_.ReadRecord(record);
  if (!image || image->size() != table_.layout().record_length) return;  // reported with the records
  const std::optional<Bytes> expected = keys_.EntryValue(key, *image);
  if (!expected) {
    Fault(where + " stands for a blank value the key leaves out");
  } else if (*expected != store::EncodedValueOfEntry(entry, key.unique())) {
    Fault(where + " does not match the record's value");
  } else {
    indexed.insert(record);
  }
}

void TableCheck::CheckRecordsIndexed(const store::KeyDescription& key, std::uint32_t mark,
                                     const std::unordered_set<RecordNumber>& indexed) {
  std::vector<RecordNumber> missing;
  for (RecordNumber record : records_) {
    // Stopping here relies on records_ being in number order. With a mark of 50, record 49 is
    // still checked, and 50 and everything after it are not.
    if (mark != 0 && record >= mark) break;  // may be missing until the key is built
    if (indexed.count(record)) continue;
    const std::optional<Bytes> image = table_.ReadRecord(record);
    if (!image || image->size() != table_.layout().record_length) continue;
    // No value means that the key leaves this record out, so its absence is right.
    if (keys_.EntryValue(key, *image)) missing.push_back(record);
  }
  if (missing.empty()) return;
  std::string numbers;
  for (std::size_t i = 0; i < missing.size() && i < kRecordsNamed; ++i)
    numbers += (i == 0 ? "" : ", ") + Number(missing[i]);
  if (missing.size() > kRecordsNamed) numbers += ", ...";
  Fault(KeyName(key) + ": " + std::to_string(missing.size()) +
        (missing.size() == 1 ? " record is" : " records are") + " missing from the key (" + numbers + ")");
}

// Looks for entries under key numbers beyond the declared ones, taking those as 0 to keys - 1.
// With three keys the search starts above the bytes 2, 0xFF behind the table prefix and looks at
// the next item alone, so several undeclared keys give one fault.
void TableCheck::CheckUndeclaredKeys() {
  const Bytes table_prefix = store::TablePrefix(table_.number());
  const std::size_t keys = table_.layout().keys.size();
  Bytes above = table_prefix;
  if (keys > 0) {
    store::PutByte(above, static_cast<std::uint8_t>(keys - 1));
    above += kAboveKeyEntries;
  }
  const std::optional<store::Item> next = keys > 0 ? store_.FindNextAbove(above)
                                                   : store::NextItemWithPrefix(store_, above, table_prefix);
  // The search can run on into another table's items, and ByteAt needs a byte behind the prefix,
  // so both are tested before the kind is read.
  if (!next || next->key().substr(0, table_prefix.size()) != table_prefix ||
      next->key().size() <= table_prefix.size())
    return;
  const std::uint8_t kind = store::ByteAt(next->key(), table_prefix.size());
  if (kind < store::kItemRecord)
    Fault("entries of key number " + std::to_string(kind) + ", which the table does not declare");
}

void TableCheck::CheckMemoPieces() {
  Bytes prefix = store::TablePrefix(table_.number());
  store::PutByte(prefix, store::kItemMemoPiece);
  const std::size_t memos = table_.layout().memos.size();
  Bytes after = prefix;
  while (auto piece = store::NextItemWithPrefix(store_, after, prefix)) {
    after = Bytes(piece->key());
    if (piece->key().size() != kMemoPieceKeySize) {
      Fault("a memo piece with a key of " + std::to_string(piece->key().size()) + " bytes");
      continue;
    }
    const RecordNumber record = store::Big32(piece->key(), prefix.size());
    // The memo number follows the four bytes of the record number and counts from 0, while the
    // message counts from 1: with two memos declared, a stored 2 is reported as memo 3.
    const std::size_t memo = store::ByteAt(piece->key(), prefix.size() + 4);
    if (!record_set_.count(record))
      Fault("a memo piece of record " + Number(record) + ", which does not exist");
    else if (memo >= memos)
      Fault("a memo piece of record " + Number(record) + " for memo " + std::to_string(memo + 1) +
            ", which the table does not declare");
  }
}

}  // namespace norvane::keel
