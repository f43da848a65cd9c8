#include "store/file_header.h"

#include <cstring>

#include "store/internal_errors.h"
#include "store/little_endian.h"

namespace norvane::store {
namespace {

using little_endian::Get16;
using little_endian::Get32;
using little_endian::Put16;
using little_endian::Put32;

constexpr char kSignature[4] = {'k', 'E', 'e', 'L'};
constexpr std::size_t kStartTable = 32;
constexpr std::size_t kEndTable = kStartTable + 4 * (kMaxClass + 1);

// Pages must stay below the lock bytes at 2 GiB.
constexpr std::int32_t kPageLimit = (0x80000000u - kHeaderBytes) / kUnit;

}  // namespace

std::string FileHeader::Encode() const {
  std::string out(kHeaderBytes, '\0');
  Put16(out, 4, kHeaderBytes);
  Put32(out, 6, log_start);
  Put32(out, 10, log_end);
  std::memcpy(&out[14], kSignature, 4);
  std::memcpy(&out[20], last_number.data(), 4);
  Put32(out, 24, change_count);
  Put32(out, 28, static_cast<std::uint32_t>(root));
  for (int k = 0; k <= kMaxClass; ++k) {
    Put32(out, kStartTable + 4 * k, static_cast<std::uint32_t>(start[k]));
    Put32(out, kEndTable + 4 * k, static_cast<std::uint32_t>(end[k]));
  }
  return out;
}

bool FileHeader::RegionsPlausible() const {
  std::int64_t previous_end = 0;
  for (int k = 1; k <= kMaxClass; ++k) {
    if (start[k] < previous_end || end[k] < start[k] || end[k] > kPageLimit || (end[k] - start[k]) % k != 0) {
      return false;
    }
    previous_end = end[k];
  }
  return true;
}

bool FileHeader::Decode(std::string_view bytes, FileHeader& header, bool any_regions) {
  if (bytes.size() < kHeaderBytes || std::memcmp(&bytes[14], kSignature, 4) != 0 ||
      Get32(bytes, 0) != 0 || Get16(bytes, 4) != kHeaderBytes) {
    return false;
  }
  FileHeader h;
  h.log_start = Get32(bytes, 6);
  h.log_end = Get32(bytes, 10);
  std::memcpy(h.last_number.data(), &bytes[20], 4);
  h.change_count = Get32(bytes, 24);
  h.root = static_cast<std::int32_t>(Get32(bytes, 28));
  for (int k = 0; k <= kMaxClass; ++k) {
    h.start[k] = static_cast<std::int32_t>(Get32(bytes, kStartTable + 4 * k));
    h.end[k] = static_cast<std::int32_t>(Get32(bytes, kEndTable + 4 * k));
  }
  if (!any_regions && !h.RegionsPlausible()) return false;
  header = h;
  return true;
}

std::uint32_t FileHeader::DataEnd() const {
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
      if ((number - start[k]) % k != 0) break;
      return k;
    }
  }
  internal_error::Fail(internal_error::kClassOutOfRange);
}

}  // namespace norvane::store
