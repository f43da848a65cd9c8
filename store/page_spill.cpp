// Page spill: a transaction whose changed pages in memory pass their share
// of the cache's budget (or the dirty budget's count of pages) writes its
// oldest changed leaves, encoded, from the data end the file had at its last
// commit. Nothing points there until the next commit
// point, so a crash leaves the committed state. A spilled page lets its
// items go but keeps its place among the changed pages, so that the commit
// places every page as it would have without the spill; fetching it again
// reads and decodes its image from there, and the commit copies the images
// still there to the log or home (store/commit.cpp).

#include <algorithm>

#include "store/internal_errors.h"
#include "store/lock_bytes.h"
#include "store/page_image.h"
#include "store/page_store.h"

namespace norvane::store {
namespace {

// The changed pages kept in memory however tight the budget.
constexpr std::size_t kKeepChanged = 16;
// What a spilled page still takes of the heap: its Page, emptied.
constexpr std::size_t kShellBytes = sizeof(Page);


}  // namespace

// Changed pages in memory may take half the budget they share with the
// clean pages, less what the shells of spilled ones take (up to a quarter of
// it): a long transaction then leaves the clean pages their quarter at least.
std::size_t PageStore::ChangedBytesAllowed() const {
  const std::size_t budget = cache_.budget();
  return budget / 2 - std::min(spilled_count_ * kShellBytes, budget / 4);
}

void PageStore::SpillIfOverBudget() {
  if (memory_only_ || !write_access_) return;
  const std::size_t in_memory = cache_.dirty_count() - spilled_count_;
  const std::size_t bytes = cache_.dirty_bytes() - std::min(cache_.dirty_bytes(), spilled_count_ * kShellBytes);
  const std::size_t bytes_allowed = ChangedBytesAllowed();
  const bool over_bytes = bytes > bytes_allowed && in_memory > kKeepChanged;
  if (in_memory <= dirty_budget_ && !over_bytes) return;
  // Branch pages stay: they are few, and renumbering a page at the commit
  // finds its parent through them.
  std::vector<Page*> leaves;
  for (Page* page : cache_.DirtyPages()) {
    if (!page->spilled && page->is_leaf() && !page->items.empty() && page->number != header_.root) {
      leaves.push_back(page);
    }
  }
  std::sort(leaves.begin(), leaves.end(), [](const Page* a, const Page* b) { return a->version < b->version; });
  // Down to 7/8 of the count and of the bytes allowed: the oldest first give
  // up the room they hold beyond their items, then go.
  const std::size_t keep = dirty_budget_ - dirty_budget_ / 8;
  const std::size_t keep_bytes = bytes_allowed - bytes_allowed / 8;
  std::size_t left_bytes = bytes;
  for (std::size_t i = 0; i < leaves.size() && left_bytes > keep_bytes; ++i) {
    left_bytes -= std::min(left_bytes, GiveUpRoom(*leaves[i]));
  }
  cache_.MeasureDirty();
  std::size_t count = 0;
  while (count < leaves.size() &&
         (in_memory - count > keep || (left_bytes > keep_bytes && in_memory - count > kKeepChanged))) {
    const std::size_t bytes_now = cache_.dirty_bytes(*leaves[count++]);
    left_bytes -= std::min(left_bytes, bytes_now - std::min(bytes_now, kShellBytes));
  }
  if (count == 0) return;
  leaves.resize(count);

  // A failure to write leaves the pages in memory: nothing is lost.
  if (BeginSpillArea() != 0) return;
  std::vector<Placed> writes;
  std::uint64_t at = spill_end_;
  for (Page* page : leaves) {
    const std::string& image = ImageOf(*page);
    writes.emplace_back(at, image);
    at += image.size();
  }
  // The writes stand in offset order, which WriteRuns keeps: the i-th is the i-th leaf's.
  if (at >= kLockBase || WriteRuns(writes) != 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    Page& page = *leaves[i];
    page.spilled = true;
    page.spill_offset = writes[i].first;
    page.spill_size = static_cast<std::uint32_t>(writes[i].second.size());
    page.spill_smallest.assign(page.items.front().key());
    page.items = PageItems{};
    std::vector<std::uint64_t>().swap(page.key_prefixes);
    std::string().swap(page.key_shared);
    std::string().swap(page.image);
    page.image_current = false;
    cache_.Resized(&page);
  }
  spilled_count_ += count;
  spill_end_ = at;
  cache_.Hollowed();
  cache_.MeasureDirty();
}

// Gathers the page's items, and their search prefixes, into room just large
// enough when they have an eighth of the page's bytes or more to spare;
// returns the heap bytes this gave back. Pages grow their room ahead of the
// items they take, and a page split keeps the room it had.
std::size_t PageStore::GiveUpRoom(Page& page) {
  const std::size_t before = page.HeapBytes();
  const std::size_t spare =
      page.items.spare_bytes() + (page.key_prefixes.capacity() - page.key_prefixes.size()) * sizeof(std::uint64_t);
  if (spare < before / 8) return 0;
  page.items.shrink_to_fit();
  page.key_prefixes.shrink_to_fit();
  cache_.Resized(&page);
  return before - std::min(before, page.HeapBytes());
}

// The spill area starts at the committed data end; a store without a header
// yet writes the blank one first, as its first commit would.
int PageStore::BeginSpillArea() {
  if (spill_end_ != 0) return 0;
  if (!on_disk_) {
    if (const int rc = WriteBlankHeader(); rc != 0) return rc;
  }
  // Past the file's end: what lies beyond the data end (the last commit's
  // log) stays as a commit without a spill would leave it.
  std::uint64_t size = 0;
  if (const int rc = file_->Size(size); rc != 0) return rc;
  // A write cut short may have left the file's end between units.
  size = (size + kUnit - 1) / kUnit * kUnit;
  spill_start_ = spill_end_ = std::max<std::uint64_t>(
      {size, on_disk_ ? disk_header_.DataEnd() : kHeaderBytes, header_.DataEnd(), kHeaderBytes});
  return 0;
}

// The gaps between regions that lie in the spill area are zeros again, as
// the file's growth would have left them (plain zeros, even in an enciphered
// file: bytes never written).
int PageStore::ClearSpillArea(std::uint64_t new_end) {
  const std::string zeros(kUnit, '\0');
  std::uint64_t gap_start = PageOffset(0);
  for (int k = 1; k <= kMaxClass + 1; ++k) {
    if (k <= kMaxClass && header_.start[k] == header_.end[k]) continue;
    const std::uint64_t gap_end = k <= kMaxClass ? PageOffset(header_.start[k]) : new_end;
    for (std::uint64_t at = std::max(gap_start, spill_start_); at < std::min(gap_end, spill_end_); at += kUnit) {
      if (const int rc = file_->file().Write(at, zeros.data(), zeros.size()); rc != 0) return rc;
    }
    if (k <= kMaxClass) gap_start = PageOffset(header_.end[k]);
  }
  return 0;
}

// The page takes its items back, changed as it went.
void PageStore::Refill(Page& page) {
  read_buffer_.resize(page.spill_size);
  std::size_t got = 0;
  if (file_->Read(page.spill_offset, read_buffer_.data(), read_buffer_.size(), got) != 0) {
    internal_error::Fail(internal_error::kReadFailed);
  }
  if (got != read_buffer_.size()) internal_error::Fail(internal_error::kShortRead);
  const int block_class = page.block_class;
  DecodeImage(read_buffer_, page);
  page.block_class = block_class;
  page.version = next_version_++;
  page.spilled = false;
  std::string().swap(page.spill_smallest);
  --spilled_count_;
  cache_.Resized(&page);
}

}  // namespace norvane::store
