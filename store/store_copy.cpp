#include <map>

#include "platform/file.h"
#include "platform/names.h"
#include "drivers/error_codes.h"
#include "store/key_entry.h"
#include "store/store_files.h"
#include "store/store_names.h"
#include "store/store_operations.h"

namespace norvane::store {
namespace {

constexpr std::size_t kMaxFileNameLength = 259;

bool HasTablePart(std::string_view name) { return name.find(kTableSeparator) != std::string_view::npos; }

// The file name a whole-file copy or rename goes to: into a directory (or a
// name ending in "\" or ":") under the source's own name, else the name
// given with the default extension.
std::string DestinationFile(const std::string& source, std::string destination) {
  const bool into_directory = destination.ends_with('\\') || destination.ends_with(':') ||
                              destination.ends_with('/') || platform::DirectoryExists(destination);
  if (into_directory) {
    std::size_t slash = source.find_last_of("\\/:");
    // Only a destination recognised by DirectoryExists still lacks its separator here:
    // "data\a.dat" copied to an existing directory "backup" becomes "backup\a.dat".
    if (!destination.ends_with('\\') && !destination.ends_with('/') && !destination.ends_with(':')) {
      destination += '\\';
    }
    return destination + source.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  if (!platform::HasExtension(destination)) destination += kDefaultExtension;
  return destination;
}

int CopyWholeFile(const std::string& source, const std::string& destination, bool rename) {
  const std::string target = DestinationFile(source, destination);
  if (target.size() > kMaxFileNameLength) return drivers::error::kInvalidFilename;
  int os_error = rename ? platform::RenameFile(source, target) : platform::CopyFile(source, target);
  return drivers::error::Open(os_error);
}

OpenOptions ReadWriteCreating() {
  OpenOptions options;
  options.mode = platform::kReadWriteDenyNone;
  options.create_if_missing = true;
  return options;
}

// Copies every item of `source` into the table `target` of `destination`.
// Each record gets a new number from the destination's counter, issued in
// record order so that equal DUP values keep their order; key entries, memo
// pieces and rebuild marks follow their records.
class TableCopier {
 public:
  TableCopier(StoreTable& source, PageStore& destination, TableNumber target)
      : source_(source), destination_(destination), target_(target) {}

  void Copy() {
    // This pass must finish before any item is translated, because key entries, memo pieces and
    // marks all look their records up in numbers_.
    for (auto record = source_.NextRecord(0, false); record; record = source_.NextRecord(*record, false)) {
      numbers_[*record] = IssueNumber(destination_);
    }
    const Bytes prefix = TablePrefix(source_.number());
    Bytes after = prefix;
    while (std::optional<Item> item = NextItemWithPrefix(source_.store(), after, prefix)) {
      // The walk resumes from a copied key rather than a held position, so inserting into the same
      // store does not disturb it. The new items lie under another table's prefix and are not met
      // again.
      after = Bytes(item->key());
      if (std::optional<Item> copied = Translate(*item)) destination_.Insert(*copied);
    }
  }

 private:
  std::optional<RecordNumber> NewNumber(RecordNumber record) const {
    auto found = numbers_.find(record);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
  }

  // A mark stands for "this record and those after it": the new number of
  // the first record at or above it.
  RecordNumber NewMark(RecordNumber mark) const {
    // With records 3, 7 and 9 renumbered 20, 21 and 22, mark 5 becomes 21, and mark 10, above them
    // all, becomes 23. A table without records gives 1.
    auto found = numbers_.lower_bound(mark);
    return found == numbers_.end() ? numbers_.empty() ? 1 : numbers_.rbegin()->second + 1
                                   : found->second;
  }

  // Gives the item as it belongs in the target table, or nothing when its record was not numbered,
  // in which case Copy leaves it out. Kinds without a branch of their own keep their key and value
  // and change only the table prefix.
  std::optional<Item> Translate(const Item& item) const {
    BytesView key = item.key();
    const std::uint8_t kind = ByteAt(key, kTablePrefixSize);
    Bytes rest(key.substr(kTablePrefixSize + 1));
    Bytes value(item.value());
    if (kind < kItemRecord) return TranslateEntry(kind, item);
    if (kind == kItemRecord || kind == kItemMemoPiece) {
      std::optional<RecordNumber> number = NewNumber(Big32(rest, 0));
      if (!number) return std::nullopt;
      Bytes renumbered;
      PutBig32(renumbered, *number);
      // Records and memo pieces both start with the four-byte record number after the kind;
      // whatever follows it in the key stays.
      rest.replace(0, 4, renumbered);
    } else if (kind == kItemStatistics && ByteAt(rest, 0) != kDataStatistics) {
      Statistics statistics = DecodeStatistics(value);
      // A second value of 0 means that no mark is set, and must stay 0 rather than become a record
      // number.
      if (statistics.second != 0) statistics.second = NewMark(statistics.second);
      value = EncodeStatistics(statistics);
    }
    Bytes copied = TablePrefix(target_);
    PutByte(copied, kind);
    return Item::Make(copied + rest, value);
  }

  std::optional<Item> TranslateEntry(std::uint8_t key_number, const Item& entry) const {
    const auto& keys = source_.layout().keys;
    if (key_number >= keys.size()) return std::nullopt;
    const bool unique = keys[key_number].unique();
    std::optional<RecordNumber> number = NewNumber(RecordOfEntry(entry, unique));
    if (!number) return std::nullopt;
    // The entry is rebuilt, not patched, because where the record number sits depends on whether
    // the key is unique. The encoded key value is taken over unchanged.
    return MakeKeyEntry(target_, key_number, unique, EncodedValueOfEntry(entry, unique), *number);
  }

  StoreTable& source_;
  PageStore& destination_;
  TableNumber target_;
  std::map<RecordNumber, RecordNumber> numbers_;
};

// Table by table: the source table copied or moved into the destination
// file's table of the destination name.
int CopyIntoTable(KeelbaseFileState& state, const TableName& source, const TableName& target,
                  bool rename) {
  std::shared_ptr<PageStore> from, to;
  if (int error = AcquireStoreFile(target.file, ReadWriteCreating(), to)) return error;
  if (int error = AcquireStoreFile(source.file, ReadWriteCreating(), from)) return error;
  if (int error = to->EnterWriteAccess()) return error;
  if (int error = from->EnterWriteAccess()) return error;
  std::unique_ptr<StoreTable> table;
  if (int error = StoreTable::Open(*from, source.table, nullptr, state.oem(), table)) return error;
  const bool same_file = from == to;
  if (std::optional<TableNumber> existing = StoreTable::Find(*to, target.table)) {
    if (rename || (same_file && *existing == table->number())) return drivers::error::kAccessDenied;
    to->Delete(TableNameKey(target.table));
    RemoveItemsWithPrefix(*to, TablePrefix(*existing));
  }
  TableNumber number = table->number();
  if (!(rename && same_file)) {
    number = IssueNumber(*to);
    TableCopier(*table, *to, number).Copy();
  }
  if (rename) {
    from->Delete(TableNameKey(source.table));
    if (!same_file) table->RemoveAllItems();
  }
  to->Insert(Item::Make(TableNameKey(target.table), TableNameValue(number)));
  int error = to->LeaveWriteAccess();
  int source_error = from->LeaveWriteAccess();
  return error ? error : source_error;
}

}  // namespace

int CopyTable(FileDeclaration&, KeelbaseFileState& state, DriverCall& call, bool rename) {
  const std::string destination(call.Text(0));
  if (state.name.empty() || destination.empty()) return drivers::error::kInvalidFilename;
  if (!HasTablePart(state.name) && !HasTablePart(destination)) {
    return CopyWholeFile(SplitTableName(state.name).file, destination, rename);
  }
  return CopyIntoTable(state, SplitTableName(state.name), SplitTableName(destination), rename);
}

}  // namespace norvane::store
