#pragma once
// The current record of a declared file: its number, its image as last read
// or written (what PUT compares and POSITIONkey encodes), the MEMO contents
// read under WATCH, whether its memos were left unread, and the record the
// file holds with the time a hold may wait.

#include <optional>
#include <vector>

#include "store/item.h"
#include "store/page_store.h"
#include "store/record_bytes.h"
#include "store/record_items.h"
#include "store/store_table.h"

namespace norvane::store {

class CurrentRecord {
 public:
  std::optional<RecordNumber> number() const { return number_; }
  // The record as last read or written.
  const Bytes& copy() const { return copy_; }

  // `record`, as `found` holds it in the table, becomes current; its memos
  // count as skipped when NOMEMO asked for this read.
  void Read(RecordNumber record, const StoreTable& table, const Item& found);
  // `record` becomes current with `image` as written.
  void Wrote(RecordNumber record, BytesView image);
  // The image written over the current record.
  void Rewrote(BytesView image) { copy_ = image; }
  // PUTfileptr: `record` becomes current without being read; its memos
  // count as read unless it already was current.
  void PointAt(RecordNumber record);
  // A saved position back.
  void Restore(std::optional<RecordNumber> record, const Bytes& copy);
  // No record is current; the copies stay for a saved position's sake.
  void Unset() { number_.reset(); }
  // No record is current and nothing of one is kept.
  void Forget();

  // NOMEMO: the next read leaves the memos as they are.
  void SkipMemosAtNextRead() { no_memo_pending_ = true; }
  bool memos_skipped() const { return memos_skipped_; }
  // The MEMO contents as read under WATCH (none without).
  void Watch(std::vector<Bytes> memos) { watched_memos_ = std::move(memos); }
  const std::vector<Bytes>& watched_memos() const { return watched_memos_; }

  // HOLDfile and HOLDfilesec: how long a hold waits for the record lock.
  void HoldWithoutLimit() { hold_seconds_ = -1; }
  void HoldFor(int seconds) { hold_seconds_ = seconds; }
  // Takes the record lock of `record`, trying again until the hold time has
  // passed (without a hold time: until it succeeds); the file's access ends
  // while waiting so that the holder can commit. 0 or error 43.
  int Hold(PageStore& file, RecordNumber record);
  // Gives the held record back, if any.
  void Release(PageStore& file);
  // Whether another holds `record` (this file's own hold does not count).
  bool HeldByAnother(PageStore& file, RecordNumber record) const;

 private:
  std::optional<RecordNumber> number_;
  Bytes copy_;
  std::vector<Bytes> watched_memos_;
  bool memos_skipped_ = false;  // the last read was under NOMEMO
  bool no_memo_pending_ = false;
  std::optional<RecordNumber> held_;
  int hold_seconds_ = -1;  // -1: wait without limit
};

}  // namespace norvane::store
