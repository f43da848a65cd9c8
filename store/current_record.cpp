#include "store/current_record.h"

#include <chrono>
#include <thread>
#include <utility>

#include "drivers/error_codes.h"
#include "platform/clock.h"

namespace norvane::store {
namespace {

constexpr auto kHoldRetryPause = std::chrono::milliseconds(50);

}  // namespace

void CurrentRecord::Read(RecordNumber record, const StoreTable& table, const Item& found) {
  table.DecodeRecord(found, copy_);
  number_ = record;
  memos_skipped_ = std::exchange(no_memo_pending_, false);
  watched_memos_.clear();
}

void CurrentRecord::Wrote(RecordNumber record, BytesView image) {
  copy_ = image;
  number_ = record;
}

void CurrentRecord::PointAt(RecordNumber record) {
  if (number_ == record) return;
  number_ = record;
  memos_skipped_ = false;
}

void CurrentRecord::Restore(std::optional<RecordNumber> record, const Bytes& copy) {
  number_ = record;
  copy_ = copy;
}

void CurrentRecord::Forget() {
  number_.reset();
  copy_.clear();
  watched_memos_.clear();
}

int CurrentRecord::Hold(PageStore& file, RecordNumber record) {
  const std::uint64_t started = platform::MillisecondsSinceStart();
  while (file.LockNumber(record) != 0) {
    const std::uint64_t waited = platform::MillisecondsSinceStart() - started;
    if (hold_seconds_ >= 0 && waited >= std::uint64_t(hold_seconds_) * 1000) {
      return drivers::error::kRecordHeld;
    }
    file.EndAccess();
    std::this_thread::sleep_for(kHoldRetryPause);
  }
  held_ = record;
  return 0;
}

void CurrentRecord::Release(PageStore& file) {
  if (!held_) return;
  file.UnlockNumber(*held_);
  held_.reset();
}

// Looking is enough: a change stays this process's own until it is
// committed, so a hold taken meanwhile reads the record as it was.
bool CurrentRecord::HeldByAnother(PageStore& file, RecordNumber record) const {
  return held_ != record && file.TestNumber(record) != 0;
}

}  // namespace norvane::store
