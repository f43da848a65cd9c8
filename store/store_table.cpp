/*
 * Keeps a table as items in a page store: a name item leads to the table's number, and the
 * definition, collation, statistics, records and memo pieces lie under keys that carry that
 * number. Create and Open are the ways in; the object they make then works on its own number only.
 * For an OEM table, records and non-binary memos are converted to OEM when written and back to
 * ANSI when read, so callers deal in ANSI.
 */
#include "store/store_table.h"

#include <limits>

#include "platform/charset.h"
#include "store/memo_pieces.h"
#include "store/page_store.h"
#include "store/record_image.h"
#include "drivers/error_codes.h"
#include "store/internal_errors.h"
#include "store/table_definition.h"

namespace norvane::store {
namespace {

// Leaves the prefix as the only limit on a walk with ItemsAfter.
constexpr std::size_t kAllItems = std::numeric_limits<std::size_t>::max();

bool StartsWith(BytesView bytes, BytesView prefix) {
  return bytes.size() >= prefix.size() && bytes.compare(0, prefix.size(), prefix) == 0;
}

Bytes DefinitionPrefix(TableNumber table) {
  Bytes prefix = TablePrefix(table);
  PutByte(prefix, kItemDefinition);
  return prefix;
}

// The chunks come back in key order, which is the order WriteStructure numbered them in, so
// appending them restores the encoded definition.
Bytes ReadDefinition(PageStore& store, TableNumber table) {
  Bytes stream;
  const Bytes prefix = DefinitionPrefix(table);
  for (const Item& chunk : store.ItemsAfter(prefix, prefix, kAllItems)) stream += chunk.value();
  return stream;
}

// One byte for the OEM flag comes before the encoded collation; Open takes the two apart again.
Bytes CollationValue(const CollationTables& tables, bool oem) {
  Bytes value;
  PutByte(value, oem ? 1 : 0);
  return value + EncodeCollation(tables);
}

Bytes ConvertText(BytesView text, bool to_oem) {
  return to_oem ? platform::AnsiToOem(text) : platform::OemToAnsi(text);
}

}  // namespace

std::uint32_t IssueNumber(PageStore& store) {
  std::array<std::uint8_t, 4> issued = store.IssueNumber();
  // The most significant byte comes first: the bytes 0, 0, 1, 2 give 258.
  return Big32(BytesView(reinterpret_cast<const char*>(issued.data()), issued.size()), 0);
}

// Keys are sorted, so when the next item lacks the prefix, a walk that began at the prefix has
// passed the last item that has it.
std::optional<Item> NextItemWithPrefix(PageStore& store, BytesView after, BytesView prefix) {
  std::optional<Item> next = store.FindNextAbove(after);
  if (!next || !StartsWith(next->key(), prefix)) return std::nullopt;
  return next;
}

void RemoveItemsWithPrefix(PageStore& store, BytesView prefix) {
  while (auto item = NextItemWithPrefix(store, prefix, prefix)) {
    // Each round searches from the prefix again, so an item that could not be deleted would be
    // found forever; that case is reported as an internal error instead.
    if (!store.Delete(item->key())) internal_error::Fail(internal_error::kItemNotFoundByKey);
  }
}

void StoreTable::Create(PageStore& store, std::string_view name, const TableLayout& layout,
                        bool oem) {
  // A table of the same name is replaced: its name item goes first, then everything under its old
  // number. The new table gets a number of its own, so an object still open on the old one does
  // not reach the new table's items.
  if (auto old = Find(store, name)) {
    store.Delete(TableNameKey(name));
    RemoveItemsWithPrefix(store, TablePrefix(*old));
  }
  const TableNumber number = IssueNumber(store);
  store.Insert(Item::Make(TableNameKey(name), TableNameValue(number)));
  StoreTable table(store, name, number, layout, CurrentCollation(), oem);
  table.WriteStructure();
}

int StoreTable::Open(PageStore& store, std::string_view name, const TableLayout* declared,
                     bool oem, std::unique_ptr<StoreTable>& out) {
  std::optional<TableNumber> number = Find(store, name);
  if (!number) return drivers::error::kFileNotFound;
  Bytes stream = ReadDefinition(store, *number);
  TableLayout layout;
  // With a declared layout the stored definition must match it; without one the layout is decoded
  // from the store. On either error `out` is left alone.
  if (declared) {
    if (!DefinitionMatches(stream, *declared)) return drivers::error::kInvalidDeclaration;
    layout = *declared;
  } else {
    layout = DecodeDefinition(stream);
  }
  CollationTables collation;
  // The stored flag and collation take precedence over the `oem` argument and the current
  // collation, so that the table goes on with the ones it was written with. An empty value counts
  // as not OEM.
  if (std::optional<Item> stored = store.Find(CollationKey(*number))) {
    BytesView value = stored->value();
    oem = !value.empty() && value[0] != 0;
    collation = DecodeCollation(value.substr(value.empty() ? 0 : 1));
  } else {
    collation = CurrentCollation();
  }
  out.reset(new StoreTable(store, name, *number, std::move(layout), collation, oem));
  return 0;
}

std::optional<TableNumber> StoreTable::Find(PageStore& store, std::string_view name) {
  std::optional<Item> item = store.Find(TableNameKey(name));
  if (!item) return std::nullopt;
  return TableNumberFromValue(item->value());
}

std::optional<Bytes> StoreTable::ReadRecord(RecordNumber record) const {
  std::optional<Item> item = FindRecord(record);
  if (!item) return std::nullopt;
  Bytes image(item->value());
  if (oem_) ImageFromOem(layout_, image);
  return image;
}

std::optional<Item> StoreTable::FindRecord(RecordNumber record) const {
  return store_.Find(RecordKey(number_, record));
}

// Does for an item already found what ReadRecord does after its search, and writes into the
// caller's buffer.
void StoreTable::DecodeRecord(const Item& stored, Bytes& image) const {
  image.assign(stored.value());
  if (oem_) ImageFromOem(layout_, image);
}

void StoreTable::InsertRecord(RecordNumber record, BytesView image) {
  Bytes stored(image);
  if (oem_) ImageToOem(layout_, stored);
  store_.Insert(Item::Make(RecordKey(number_, record), stored));
}

void StoreTable::ReplaceRecord(RecordNumber record, BytesView image) {
  Bytes stored(image);
  if (oem_) ImageToOem(layout_, stored);
  PutItem(RecordKey(number_, record), stored);
}

// Removes the record item alone; its memo pieces are separate items that RemoveMemos takes away.
bool StoreTable::RemoveRecord(RecordNumber record) {
  return store_.Delete(RecordKey(number_, record));
}

std::optional<RecordNumber> StoreTable::NextRecord(RecordNumber record, bool backward) const {
  const Bytes key = RecordKey(number_, record);
  std::optional<Item> next = backward ? store_.FindLastBelow(key) : store_.FindNextAbove(key);
  // The neighbouring item may be of another kind or another table, which means that this table has
  // no further record in that direction. The record started from need not exist.
  if (!next || !IsRecordKey(next->key(), number_)) return std::nullopt;
  return RecordNumberOfKey(next->key());
}

Bytes StoreTable::StoredMemoContents(std::size_t memo, BytesView value) const {
  const MemoDescription& description = layout_.memos[memo];
  BytesView contents = description.is_blob() ? value : StoredMemoText(value);
  // Binary memos keep their bytes even in an OEM table.
  return oem_ && !description.is_binary() ? ConvertText(contents, true) : Bytes(contents);
}

// The pieces of each memo of the record in one walk: they lie in memo and
// piece order.
std::vector<std::vector<Bytes>> StoreTable::MemoPieces(RecordNumber record) const {
  // One list per memo of the layout, empty for a memo without pieces, so that ReadMemos can index
  // it by memo number.
  std::vector<std::vector<Bytes>> pieces(layout_.memos.size());
  const Bytes prefix = RecordMemosPrefix(number_, record);
  for (const Item& piece : store_.ItemsAfter(prefix, prefix, kAllItems)) {
    // After the prefix: the memo number, then the piece number.
    const BytesView numbers = piece.key().substr(prefix.size());
    const std::size_t memo = ByteAt(numbers, 0);
    // Pieces whose memo number is not in the layout are passed over.
    if (numbers.size() > 1 && memo < pieces.size()) pieces[memo].emplace_back(piece.value());
  }
  return pieces;
}

std::vector<Bytes> StoreTable::ReadMemos(RecordNumber record) const {
  if (layout_.memos.empty()) return {};
  const std::vector<std::vector<Bytes>> pieces = MemoPieces(record);
  std::vector<Bytes> memos;
  for (std::size_t m = 0; m < layout_.memos.size(); ++m) {
    const MemoDescription& description = layout_.memos[m];
    Bytes contents = JoinMemo(pieces[m], description.is_blob());
    if (oem_ && !description.is_binary()) contents = ConvertText(contents, false);
    // A blob keeps the length it was stored with; a text memo is fitted to its declared size.
    memos.push_back(description.is_blob() ? contents : FillMemoBuffer(contents, description.size));
  }
  return memos;
}

void StoreTable::WriteMemos(RecordNumber record, const std::vector<Bytes>& memos) {
  // Memos for which the caller gives no contents stay as they are stored.
  for (std::size_t m = 0; m < layout_.memos.size() && m < memos.size(); ++m) {
    WriteMemo(record, static_cast<std::uint8_t>(m),
              SplitMemo(StoredMemoContents(m, memos[m]), layout_.memos[m].is_blob()));
  }
}

// Pieces equal to the stored ones stay; changed ones are replaced; stored
// pieces beyond the new last one go.
void StoreTable::WriteMemo(RecordNumber record, std::uint8_t memo,
                           const std::vector<Bytes>& pieces) {
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    Bytes key = MemoPieceKey(number_, record, memo, static_cast<std::uint16_t>(p));
    std::optional<Item> stored = store_.Find(key);
    if (stored && stored->value() == pieces[p]) continue;
    if (stored) store_.Delete(key);
    store_.Insert(Item::Make(key, pieces[p]));
  }
  const Bytes prefix = MemoPiecePrefix(number_, record, memo);
  // With three pieces stored and two new ones, the walk starts after piece 1 and deletes piece 2.
  // With no new pieces it starts at the prefix, so all stored pieces go.
  const Bytes after = pieces.empty()
                          ? prefix
                          : MemoPieceKey(number_, record, memo,
                                         static_cast<std::uint16_t>(pieces.size() - 1));
  while (auto beyond = NextItemWithPrefix(store_, after, prefix)) store_.Delete(beyond->key());
}

void StoreTable::RemoveMemos(RecordNumber record) {
  RemoveItemsWithPrefix(store_, RecordMemosPrefix(number_, record));
}

Statistics StoreTable::DataStatistics() const {
  std::optional<Item> item = store_.Find(DataStatisticsKey(number_));
  return item ? DecodeStatistics(item->value()) : Statistics{};
}

std::uint32_t StoreTable::RecordCount() const { return DataStatistics().count; }

bool StoreTable::AdjustRecordCount(int delta) {
  return UpdateStatistics(DataStatisticsKey(number_), [delta](Statistics statistics) {
    // The count stops at zero: 2 with a delta of -3 gives 0, while 5 gives 2. Without the test the
    // unsigned sum would wrap to a huge count.
    statistics.count = delta < 0 && statistics.count < static_cast<std::uint32_t>(-delta)
                           ? 0
                           : statistics.count + delta;
    return statistics;
  });
}

// Tells two cases apart. If the name still leads to this number, the table is current and lacks
// its statistics, an internal error. Otherwise the table was replaced or removed while open here:
// whatever is left under the old number is cleared away and access is denied.
int StoreTable::DataStatisticsMissing() {
  if (Find(store_, name_) == number_) internal_error::Fail(internal_error::kDataStatisticsMissing);
  RemoveAllItems();
  return drivers::error::kAccessDenied;
}

bool StoreTable::UpdateStatistics(const Bytes& key,
                                  const std::function<Statistics(Statistics)>& change) {
  return store_.UpdateValue(key, [&](std::string_view value) {
    return EncodeStatistics(change(DecodeStatistics(value)));
  });
}

void StoreTable::AddToKeyCount(std::uint8_t key_number, int change) {
  const Bytes key = KeyStatisticsKey(number_, key_number);
  auto add = [change](Statistics statistics) {
    statistics.count += change;
    return statistics;
  };
  // When there is no item to update, one is made from default statistics with the change already
  // applied.
  if (!UpdateStatistics(key, add)) PutItem(key, EncodeStatistics(add(Statistics{})));
}

std::uint32_t StoreTable::FlagsValue() const { return DataStatistics().second; }

void StoreTable::SetFlagsValue(std::uint32_t value) {
  // The flags share an item with the record count, so the whole item is read and written back to
  // keep the count.
  Statistics statistics = DataStatistics();
  statistics.second = value;
  PutItem(DataStatisticsKey(number_), EncodeStatistics(statistics));
}

Statistics StoreTable::KeyStatistics(std::uint8_t key_number) const {
  std::optional<Item> item = store_.Find(KeyStatisticsKey(number_, key_number));
  return item ? DecodeStatistics(item->value()) : Statistics{};
}

void StoreTable::SetKeyStatistics(std::uint8_t key_number, const Statistics& statistics) {
  PutItem(KeyStatisticsKey(number_, key_number), EncodeStatistics(statistics));
}

// The name item is not among these; Create deletes it separately.
void StoreTable::RemoveAllItems() { RemoveItemsWithPrefix(store_, TablePrefix(number_)); }

void StoreTable::WriteStructure() {
  std::vector<Bytes> chunks = SplitDefinition(EncodeDefinition(layout_));
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    store_.Insert(Item::Make(DefinitionChunkKey(number_, static_cast<std::uint16_t>(c)), chunks[c]));
  }
  // The data and each key start with a statistics item, so later updates find one to change.
  PutItem(DataStatisticsKey(number_), EncodeStatistics({}));
  for (const KeyDescription& key : layout_.keys) SetKeyStatistics(key.number, {});
  PutItem(CollationKey(number_), CollationValue(collation_.tables(), oem_));
}

// Changes the collation in memory and in the store together, but no key entries: those already
// stored keep the bytes they were encoded with.
void StoreTable::RewriteCollation() {
  collation_ = KeyCollation(CurrentCollation(), oem_);
  PutItem(CollationKey(number_), CollationValue(collation_.tables(), oem_));
}

void StoreTable::PutItem(const Bytes& key, BytesView value) { store_.Put(Item::Make(key, value)); }

}  // namespace norvane::store
