// Reading the header at the start of an access, and finishing or dropping
// the redo log of an interrupted commit.

#include <algorithm>

#include "platform/os_error.h"
#include "drivers/error_codes.h"
#include "store/internal_errors.h"
#include "store/page_image.h"
#include "store/page_store.h"

namespace norvane::store {
using drivers::error::kInvalidDataFile;

// Reads the header at offset 0. `empty_store` tells of a file with no header
// yet: empty, or holding only the beginning of a first header whose write
// was cut short.
int PageStore::ReadHeaderAt0(FileHeader& header, bool& empty_store) {
  std::string& bytes = header_buffer_;
  bytes.assign(kHeaderBytes, '\0');
  std::size_t got = 0;
  if (const int rc = file_->Read(0, bytes.data(), bytes.size(), got); rc != 0) return drivers::error::System(rc);
  bytes.resize(got);
  empty_store = false;
  if (got < kHeaderBytes) {
    const std::string blank = FileHeader{}.Encode();
    empty_store = blank.compare(0, got, bytes) == 0;
    return empty_store ? 0 : kInvalidDataFile;
  }
  // Most accesses find the header as the last one left it.
  if (bytes == decoded_header_.bytes) {
    header = decoded_header_.header;
    return 0;
  }
  // A commit overwrites the header at offset 0 with the new one only once the
  // log holding the new one is complete; a write cut short there can leave
  // regions that cannot be, and the log bounds intact. Such a header serves
  // to find the log; LoadHeader refuses it when the log does not hold.
  if (!FileHeader::Decode(bytes, header, true)) return kInvalidDataFile;
  if (!header.log_pending() && !header.RegionsPlausible()) return kInvalidDataFile;
  decoded_header_ = {bytes, header};
  return 0;
}

int PageStore::LoadHeader() {
  FileHeader on_disk;
  bool empty_store = false;
  if (const int rc = ReadHeaderAt0(on_disk, empty_store); rc != 0) return rc;
  if (empty_store) {
    if (!header_loaded_ || on_disk_) {
      cache_.Clear();
      redo_map_.clear();
      header_ = disk_header_ = FileHeader{};
    }
    header_loaded_ = true;
    on_disk_ = false;
    return 0;
  }
  // Nothing has changed since this process last looked: the cache stays.
  if (header_loaded_ && on_disk_ && !on_disk.log_pending() && on_disk == disk_header_) return 0;

  cache_.Clear();
  redo_map_.clear();
  header_ = disk_header_ = on_disk;
  header_loaded_ = true;
  on_disk_ = true;
  if (!on_disk.log_pending()) return 0;

  bool complete = WalkLog(on_disk);
  if (complete && transaction_check_) {
    try {
      complete = !transaction_check_(*this);
    } catch (const drivers::ConsistencyFailure&) {
      complete = false;
    }
  }
  if (!complete) {
    redo_map_.clear();
    cache_.Clear();
    header_ = on_disk;
    if (!on_disk.RegionsPlausible()) {
      header_loaded_ = false;
      return kInvalidDataFile;
    }
  }
  if (!write_access_) return 0;
  return Repair(complete);
}

// Walks the pending log from its start: every image must name a page home
// and fit before the log end, and the last must be the new header, whose own
// log bounds describe exactly this log. On success the redo map is filled and
// `header_` is the logged header.
bool PageStore::WalkLog(const FileHeader& on_disk) {
  const std::uint32_t start = on_disk.log_start;
  const std::uint32_t end = on_disk.log_end;
  if (start > end || start % kUnit != 0) return false;
  if (on_disk.RegionsPlausible() && start < on_disk.DataEnd()) return false;
  std::string image(kHeaderBytes, '\0');
  for (std::uint32_t at = start; at < end;) {
    std::size_t got = 0;
    if (end - at < kHeaderBytes || file_->Read(at, image.data(), image.size(), got) != 0 ||
        got != kHeaderBytes) {
      return false;
    }
    const std::uint32_t home = ImageOffset(image);
    if (home == 0) {
      FileHeader logged;
      if (at + kHeaderBytes != end || !FileHeader::Decode(image, logged) ||
          logged.log_start != start || logged.log_end != end || start < logged.DataEnd()) {
        return false;
      }
      redo_map_[0] = {at, static_cast<std::uint32_t>(kHeaderBytes)};
      header_ = logged;
      return true;
    }
    const std::size_t size = ImageBlockSize(image);
    if (home < kHeaderBytes || (home - kHeaderBytes) % kUnit != 0 || size < kUnit ||
        size > kMaxPageBytes || size > end - at) {
      return false;
    }
    redo_map_[home] = {at, static_cast<std::uint32_t>(size)};
    at += static_cast<std::uint32_t>(size);
  }
  return false;
}

// A process in write access finishes a complete log (copies every logged
// image home) or drops an incomplete one, then writes a clean header. Readers
// are kept out meanwhile.
int PageStore::Repair(bool complete) {
  int os_error = 0;
  if (deny_write_owner_) os_error = locks_->LockWriter();
  if (os_error == 0 && (shared_ || deny_write_owner_)) os_error = locks_->LockCommit();
  if (os_error == 0 && complete) os_error = CopyLogHome();
  redo_map_.clear();
  cache_.Clear();
  int rc = drivers::error::System(os_error);
  if (rc == 0) {
    FileHeader base;
    bool empty_store = false;
    rc = ReadHeaderAt0(base, empty_store);
    if (rc == 0) rc = empty_store ? kInvalidDataFile : WriteCleanHeader(base);
  }
  locks_->UnlockCommit();
  if (deny_write_owner_) locks_->UnlockWriter();
  if (rc != 0) header_loaded_ = false;
  return rc;
}

int PageStore::CopyLogHome() {
  std::vector<std::pair<std::uint32_t, LoggedImage>> images(redo_map_.begin(), redo_map_.end());
  // Pages first in file order, the header last.
  std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return (a.first == 0) != (b.first == 0) ? b.first == 0 : a.first < b.first;
  });
  std::string image;
  for (const auto& [home, logged] : images) {
    image.resize(logged.size);
    std::size_t got = 0;
    if (const int rc = file_->Read(logged.log_offset, image.data(), image.size(), got); rc != 0) {
      return rc;
    }
    if (got != image.size()) return platform::kOsReadFault;
    if (const int rc = file_->Write(home, image); rc != 0) return rc;
  }
  return 0;
}

// Flushes, then writes `base` with its log bounds set to its data end and its
// change count advanced, and flushes again. Returns a drivers' error number.
int PageStore::WriteCleanHeader(FileHeader base) {
  if (const int rc = file_->Flush(); rc != 0) return drivers::error::System(rc);
  base.log_start = base.log_end = base.DataEnd();
  base.change_count += 1;
  std::string bytes = base.Encode();
  if (const int rc = file_->Write(0, bytes); rc != 0) return drivers::error::System(rc);
  if (const int rc = file_->Flush(); rc != 0) return drivers::error::System(rc);
  header_ = disk_header_ = base;
  on_disk_ = true;
  return 0;
}

}  // namespace norvane::store
