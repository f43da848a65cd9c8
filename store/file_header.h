#pragma once
// The 512-byte header at the start of a store file: the bounds of a pending
// redo log, the file-wide number counter, the change count, the root page and
// the region of each page size class.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/page.h"

namespace norvane::store {

// Where the header's fields lie; numbers are little-endian unless noted.
namespace header_field {
inline constexpr std::size_t kOwnOffset = 0;      // 4 bytes: always 0
inline constexpr std::size_t kHeaderSize = 4;     // 2 bytes: kHeaderBytes
inline constexpr std::size_t kLogStart = 6;       // 4 bytes
inline constexpr std::size_t kLogEnd = 10;        // 4 bytes
inline constexpr std::size_t kSignature = 14;     // 4 bytes: kHeaderSignature
inline constexpr std::size_t kLastNumber = 20;    // 4 bytes, big-endian
inline constexpr std::size_t kChangeCount = 24;   // 4 bytes
inline constexpr std::size_t kRoot = 28;          // 4 bytes, signed
inline constexpr std::size_t kRegionStarts = 32;  // a page number for each class 0 to kMaxClass
inline constexpr std::size_t kRegionBytes = 4;    // each region bound, signed
inline constexpr std::size_t kRegionEnds = kRegionStarts + kRegionBytes * (kMaxClass + 1);  // 272
}  // namespace header_field

inline constexpr std::string_view kHeaderSignature = "kEeL";

// The highest first byte the big-endian number counter may reach.
inline constexpr std::uint8_t kLastNumberHighestFirstByte = 0xFD;

struct FileHeader {
  std::uint32_t log_start = 0;
  std::uint32_t log_end = 0;
  std::array<std::uint8_t, 4> last_number{};  // big-endian counter
  std::uint32_t change_count = 0;
  std::int32_t root = 0;
  std::array<std::int32_t, kMaxClass + 1> start{};  // region of class k: [start[k], end[k])
  std::array<std::int32_t, kMaxClass + 1> end{};

  bool operator==(const FileHeader&) const = default;

  std::string Encode() const;
  // False when `bytes` is shorter than 512, lacks the signature or the header
  // size, or (unless `any_regions`) describes regions that cannot be.
  static bool Decode(std::string_view bytes, FileHeader& header, bool any_regions = false);

  // Whether the regions can be: in class order, of whole blocks, below the
  // lock bytes.
  bool RegionsPlausible() const;

  bool log_pending() const { return log_start != log_end; }
  // 256 x end[m] + 512 for the highest non-empty class m; 512 when none.
  std::uint32_t DataEnd() const;
  // The class whose region holds page `number`; throws ConsistencyFailure
  // when no region does.
  int ClassOfPage(std::int32_t number) const;
  // Whether some region holds a block (asked on every descent: stops at the
  // first non-empty class).
  bool HasPages() const;
  std::int32_t Blocks(int k) const { return (end[k] - start[k]) / k; }
};

}  // namespace norvane::store
