/*
 * Translates the header between its 512 bytes and a FileHeader, and answers questions about the
 * page regions it describes. Decode checks the fixed fields and then, unless told otherwise, the
 * regions. DataEnd relies on what that check ensures: regions ascend with their class and do not
 * overlap, though they may be empty.
 */
#include "store/file_header.h"

#include <cstring>

#include "store/internal_errors.h"
#include "store/little_endian.h"
#include "store/lock_bytes.h"

namespace norvane::store {
namespace {

using little_endian::Get16;
using little_endian::Get32;
using little_endian::Put16;
using little_endian::Put32;

using namespace header_field;

// Pages must stay below the lock bytes at 2 GiB.
constexpr std::int32_t kPageLimit = (kLockBase - kHeaderBytes) / kUnit;

}  // namespace

std::string FileHeader::Encode() const {
  // Bytes no field writes stay zero, among them the own offset, which Decode requires to be 0.
  std::string out(kHeaderBytes, '\0');
  Put16(out, kHeaderSize, kHeaderBytes);
  Put32(out, kLogStart, log_start);
  Put32(out, kLogEnd, log_end);
  out.replace(kSignature, kHeaderSignature.size(), kHeaderSignature);
  std::memcpy(&out[kLastNumber], last_number.data(), last_number.size());
  Put32(out, kChangeCount, change_count);
  Put32(out, kRoot, static_cast<std::uint32_t>(root));
  for (int k = 0; k <= kMaxClass; ++k) {
    Put32(out, kRegionStarts + kRegionBytes * k, static_cast<std::uint32_t>(start[k]));
    Put32(out, kRegionEnds + kRegionBytes * k, static_cast<std::uint32_t>(end[k]));
  }
  return out;
}

bool FileHeader::RegionsPlausible() const {
  std::int64_t previous_end = 0;
  for (int k = 1; k <= kMaxClass; ++k) {
    // Even an empty region may not start before the end of the one below. A class 3 region [10,
    // 16) passes, its 6 pages making two blocks; [10, 15) does not.
    if (start[k] < previous_end || end[k] < start[k] || end[k] > kPageLimit || (end[k] - start[k]) % k != 0) {
      return false;
    }
    previous_end = end[k];
  }
  return true;
}

bool FileHeader::Decode(std::string_view bytes, FileHeader& header, bool any_regions) {
  if (bytes.size() < kHeaderBytes || bytes.substr(kSignature, kHeaderSignature.size()) != kHeaderSignature ||
      Get32(bytes, kOwnOffset) != 0 || Get16(bytes, kHeaderSize) != kHeaderBytes) {
    return false;
  }
  FileHeader h;
  h.log_start = Get32(bytes, kLogStart);
  h.log_end = Get32(bytes, kLogEnd);
  std::memcpy(h.last_number.data(), &bytes[kLastNumber], h.last_number.size());
  h.change_count = Get32(bytes, kChangeCount);
  h.root = static_cast<std::int32_t>(Get32(bytes, kRoot));
  for (int k = 0; k <= kMaxClass; ++k) {
    h.start[k] = static_cast<std::int32_t>(Get32(bytes, kRegionStarts + kRegionBytes * k));
    h.end[k] = static_cast<std::int32_t>(Get32(bytes, kRegionEnds + kRegionBytes * k));
  }
  if (!any_regions && !h.RegionsPlausible()) return false;
  // Assigned only now, so a failed decode leaves the caller's header as it was.
  header = h;
  return true;
}

std::uint32_t FileHeader::DataEnd() const {
  // The highest non-empty class lies last in the file, so the first one met going down decides.
  for (int k = kMaxClass; k >= 1; --k) {
    if (end[k] > start[k]) return static_cast<std::uint32_t>(PageOffset(end[k]));
  }
  return kHeaderBytes;
}

bool FileHeader::HasPages() const {
  for (int k = 1; k <= kMaxClass; ++k) {
    if (end[k] > start[k]) return true;
  }
  return false;
}

int FileHeader::ClassOfPage(std::int32_t number) const {
  for (int k = 1; k <= kMaxClass; ++k) {
    if (number >= start[k] && number < end[k]) {
      // Only a block's first page counts: in a class 3 region [10, 16), 13 gives 3, while 14 falls
      // inside a block and fails.
      if ((number - start[k]) % k != 0) break;
      return k;
    }
  }
  internal_error::Fail(internal_error::kClassOutOfRange);
}

}  // namespace norvane::store
