// Placing changed pages in their regions and the two-phase commit through the
// redo log at the end of the file.
//
// Phase 1 writes every changed page that lies beyond the old data end at its
// home, appends every other one and then the new header to the log, makes that
// durable and points the header at offset 0 at the log: the commit point.
// Phase 2 copies the logged images home and writes a clean header. A crash in
// Phase 1 leaves the old state (the log is ignored); a crash in Phase 2 leaves
// a complete log that the next writer applies.
//
// Pages spilled during the transaction (store/page_spill.cpp) lie from the
// old data end on. The log then starts past them, and each spilled image is
// copied from there before anything else is written: to the log, or home
// when it lies beyond the new data end, where no home reaches.

#include <algorithm>

#include "drivers/error_codes.h"
#include "platform/os_error.h"
#include "store/internal_errors.h"
#include "store/little_endian.h"
#include "store/page_image.h"
#include "store/page_store.h"

namespace norvane::store {
namespace {

// What one gathered write (or one read of images to copy) takes at most:
// what an enciphered file copies at a time.
constexpr std::size_t kWriteChunk = 1u << 20;

}  // namespace

const std::string& PageStore::ImageOf(Page& page) {
  if (!page.image_current) {
    EncodePage(page, page.image);
    page.image_current = true;
  }
  return page.image;
}

// Gives every changed page a block of the class its image needs. Returns
// whether any page had to be placed.
bool PageStore::PlaceDirtyPages() {
  Regions regions(header_, this);
  bool placed = false;
  for (Page* page : cache_.DirtyPages()) {
    const int k = static_cast<int>((page->spilled ? page->spill_size : ImageOf(*page).size()) / kUnit);
    if (page->number >= 0 && page->block_class == k) continue;
    if (page->number >= 0) {
      const std::int32_t old_number = page->number;
      RenumberPage(*page, next_temporary_--);
      regions.Free(old_number, page->block_class);
    }
    RenumberPage(*page, regions.Allocate(k));
    page->block_class = k;
    placed = true;
  }
  return placed;
}

void PageStore::PlacePages() {
  do {
    while (PlaceDirtyPages()) {
    }
    Regions(header_, this).Compact();
  } while (PlaceDirtyPages());
}

int PageStore::LockForCommit() {
  return shared_ || deny_write_owner_ ? locks_->LockCommit() : 0;
}

// Writes runs of adjacent images together, one gathered write per run or
// per kWriteChunk bytes of it.
int PageStore::WriteRuns(std::vector<Placed>& writes) {
  std::sort(writes.begin(), writes.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> run;
  std::uint64_t start = 0;
  std::uint64_t run_end = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (run.empty()) start = run_end = writes[i].first;
    run.push_back(writes[i].second);
    run_end += writes[i].second.size();
    const bool run_ends = i + 1 == writes.size() || writes[i + 1].first != run_end;
    if (!run_ends && run_end - start < kWriteChunk) continue;
    if (const int rc = file_->WriteGathered(start, run); rc != 0) return rc;
    run.clear();
  }
  return 0;
}

void PageStore::SortBySource(std::vector<Copy>& copies) {
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.from < b.from; });
}

// Where the run of copies from `i` ends: the sources lie one after another,
// kWriteChunk bytes at most unless one image is larger.
std::size_t PageStore::RunEnd(const std::vector<Copy>& copies, std::size_t i) {
  const std::uint64_t start = copies[i].from;
  std::uint64_t end = start;
  std::size_t j = i;
  while (j < copies.size() && copies[j].from == end && (j == i || end + copies[j].size - start <= kWriteChunk)) {
    end += copies[j++].size;
  }
  return j;
}

// The copies that take spilled images out of the spill area. An image goes
// home at once when that lies at or beyond the old data end and overwrites
// no image still to be read (every later run of sources starts past the end
// of its own); the others go to the log from `log_at` on.
std::vector<PageStore::Copy> PageStore::SpilledCopies(std::uint32_t old_end, std::uint64_t& log_at) {
  std::vector<Copy> copies;
  for (const Page* page : cache_.DirtyPages()) {
    if (!page->spilled) continue;
    const auto home = static_cast<std::uint32_t>(PageOffset(page->number));
    copies.push_back({page->spill_offset, 0, home, page->spill_size});
  }
  SortBySource(copies);
  for (std::size_t i = 0; i < copies.size();) {
    const std::size_t j = RunEnd(copies, i);
    const std::uint64_t run_end = copies[j - 1].from + copies[j - 1].size;
    for (; i < j; ++i) {
      Copy& copy = copies[i];
      if (copy.home >= old_end && copy.home + copy.size <= run_end) {
        copy.to = copy.home;
        continue;
      }
      copy.to = log_at;
      pending_spilled_home_.push_back({log_at, copy.home, copy.home, copy.size});
      log_at += copy.size;
    }
  }
  return copies;
}

// Copies images within the file, a run of neighbouring ones (up to
// kWriteChunk bytes) at a time, each read before any of its run is written.
// Taken in the order of their sources, so a copy overwrites no source still
// to be read as long as its target lies below every later source.
int PageStore::CopyImages(std::vector<Copy>& copies) {
  SortBySource(copies);
  std::string buffer;
  std::vector<Placed> writes;
  for (std::size_t i = 0; i < copies.size();) {
    const std::size_t j = RunEnd(copies, i);
    const std::uint64_t start = copies[i].from;
    const std::uint64_t end = copies[j - 1].from + copies[j - 1].size;
    buffer.resize(end - start);
    std::size_t got = 0;
    if (const int rc = file_->Read(start, buffer.data(), buffer.size(), got); rc != 0) return rc;
    if (got != buffer.size()) return platform::kOsReadFault;
    writes.clear();
    for (; i < j; ++i) {
      const std::size_t at = copies[i].from - start;
      little_endian::Put32(buffer, at + image_field::kOwnOffset, copies[i].home);
      writes.emplace_back(copies[i].to, std::string_view(buffer).substr(at, copies[i].size));
    }
    if (const int rc = WriteRuns(writes); rc != 0) return rc;
  }
  return 0;
}

// A commit that did not reach its commit point: the header at offset 0 is put
// back when it may already point at the new log, and the changes are dropped.
int PageStore::FailPhase1(int os_error, bool header_written) {
  if (header_written) {
    std::string old = disk_header_.Encode();
    if (file_->Write(0, old) == 0) file_->Flush();
  }
  Discard();
  return drivers::error::System(os_error);
}

// A header of zeros but for its signature and size: an empty store, which a
// crash leaves while the first commit (or a page spill before it) is under way.
int PageStore::WriteBlankHeader() {
  disk_header_ = FileHeader{};
  std::string blank = disk_header_.Encode();
  const int rc = file_->Write(0, blank);
  return rc != 0 ? rc : file_->Flush();
}

int PageStore::CommitPhase1() {
  return Guarded([&] {
    if (!dirty_ || memory_only_ || phase1_done_) return 0;
    if (!header_loaded_) {
      Discard();
      return 0;
    }
    if (const int rc = LockForCommit(); rc != 0) {
      Discard();
      return drivers::error::System(rc);
    }
    // A first commit starts with a blank header, so that a crash leaves an empty store.
    if (!on_disk_) {
      if (const int rc = WriteBlankHeader(); rc != 0) return FailPhase1(rc, false);
    }
    const std::uint32_t old_end = on_disk_ ? disk_header_.DataEnd() : kHeaderBytes;
    PlacePages();
    header_.change_count = disk_header_.change_count + 1;
    const std::uint32_t new_end = header_.DataEnd();
    header_.log_start = static_cast<std::uint32_t>(std::max<std::uint64_t>({new_end, old_end, spill_end_}));

    // The images stay with their pages until Phase 2 has written them home.
    std::vector<Placed> direct;
    std::vector<Placed> logged;
    std::uint64_t log_at = header_.log_start;
    pending_home_.clear();
    pending_spilled_home_.clear();
    std::vector<Copy> spilled = SpilledCopies(old_end, log_at);
    for (Page* page : cache_.DirtyPages()) {
      if (page->spilled) continue;
      const std::uint64_t home = PageOffset(page->number);
      ImageOf(*page);
      SetImageNumber(page->image, page->number);
      if (home < old_end) {
        logged.emplace_back(log_at, page->image);
        log_at += page->image.size();
        pending_home_.emplace_back(home, page->image);
      } else {
        direct.emplace_back(home, page->image);
      }
    }
    header_.log_end = static_cast<std::uint32_t>(log_at + kHeaderBytes);
    pending_header_ = header_.Encode();
    logged.emplace_back(log_at, pending_header_);
    pending_home_.emplace_back(0, pending_header_);

    if (const int rc = CopyImages(spilled); rc != 0) return FailPhase1(rc, false);
    if (spill_end_ != 0) {
      if (const int rc = ClearSpillArea(new_end); rc != 0) return FailPhase1(rc, false);
    }
    if (const int rc = WriteRuns(direct); rc != 0) return FailPhase1(rc, false);
    if (const int rc = WriteRuns(logged); rc != 0) return FailPhase1(rc, false);
    if (const int rc = file_->Flush(); rc != 0) return FailPhase1(rc, false);
    FileHeader pointer = disk_header_;
    pointer.log_start = header_.log_start;
    pointer.log_end = header_.log_end;
    std::string pointer_image = pointer.Encode();
    if (const int rc = file_->Write(0, pointer_image); rc != 0) return FailPhase1(rc, true);
    if (const int rc = file_->Flush(); rc != 0) return FailPhase1(rc, true);
    phase1_done_ = true;
    return 0;
  });
}

int PageStore::CommitPhase2() {
  return Guarded([&] {
    if (!phase1_done_) return 0;
    phase1_done_ = false;
    FileHeader clean = header_;
    // The commit is durable from here on: a failure leaves the log for the
    // next writer, and this process reads the file afresh.
    if (CopyImages(pending_spilled_home_) != 0 || WriteRuns(pending_home_) != 0 ||
        WriteCleanHeader(clean) != 0) {
      Discard();
      return 0;
    }
    pending_home_.clear();
    pending_spilled_home_.clear();
    spill_end_ = 0;
    spilled_count_ = 0;
    // Every page written keeps the image its block now holds, so the cache
    // may hold it by that image alone; a spilled page is read from its home
    // when it is needed again.
    for (Page* page : cache_.DirtyPages()) {
      if (page->spilled) {
        cache_.Remove(page);
        continue;
      }
      cache_.MarkClean(page);
    }
    dirty_ = false;
    locks_->UnlockCommit();
    AfterOperation();
    return 0;
  });
}

int PageStore::DropPendingLog() {
  return Guarded([&] {
    if (!phase1_done_) return 0;
    FileHeader base;
    bool empty_store = false;
    int rc = ReadHeaderAt0(base, empty_store);
    if (rc == 0 && !empty_store) rc = WriteCleanHeader(base);
    Discard();
    return rc;
  });
}

int PageStore::Commit() {
  return Guarded([&] {
    if (!dirty_ || in_transaction_ || memory_only_) return 0;
    const int rc = CommitPhase1();
    return rc != 0 ? rc : CommitPhase2();
  });
}

}  // namespace norvane::store
