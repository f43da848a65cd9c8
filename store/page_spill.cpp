// Page spill: a transaction whose changed pages in memory pass the dirty
// budget writes its oldest changed leaves, encoded, from the data end the
// file had at its last commit. Nothing points there until the next commit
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

void PageStore::SpillIfOverBudget() {
  if (memory_only_ || !write_access_ || cache_.dirty_count() - spilled_count_ <= dirty_budget_) return;
  // Branch pages stay: they are few, and renumbering a page at the commit
  // finds its parent through them.
  std::vector<Page*> leaves;
  for (Page* page : cache_.DirtyPages()) {
    if (!page->spilled && page->is_leaf() && !page->items.empty() && page->number != header_.root) {
      leaves.push_back(page);
    }
  }
  const std::size_t keep = dirty_budget_ - dirty_budget_ / 8;
  const std::size_t count = std::min(leaves.size(), cache_.dirty_count() - spilled_count_ - keep);
  if (count == 0) return;
  std::nth_element(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(count - 1), leaves.end(),
                   [](const Page* a, const Page* b) { return a->version < b->version; });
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
  }
  spilled_count_ += count;
  spill_end_ = at;
  cache_.Hollowed();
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

// The page takes its items back, changed as it went; with `keep_image` it
// keeps the image it was spilled as.
void PageStore::Refill(Page& page, bool keep_image) {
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
  if (keep_image) {
    page.image.swap(read_buffer_);
    page.image_current = true;
  }
}

}  // namespace norvane::store
