#pragma once
// The on-disk image of a page: a 13-byte header (own offset, stored size,
// plain size, full size, item count, level), the child numbers of a branch
// page, then the packed items, run-length compressed when that saves at least
// one 256-byte unit, and 0xB0 filler up to the next 256 boundary.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/page.h"

namespace norvane::store {

// Where the fields of a page image lie (little-endian numbers).
namespace image_field {
inline constexpr std::size_t kOwnOffset = 0;    // 4 bytes: PageOffset of the page
inline constexpr std::size_t kStoredSize = 4;   // 2 bytes: the bytes that carry data, these included
inline constexpr std::size_t kPlainSize = 6;    // 2 bytes: the same uncompressed
inline constexpr std::size_t kFullSize = 8;     // 2 bytes: the measure that decides splitting
inline constexpr std::size_t kItemCount = 10;   // 2 bytes
inline constexpr std::size_t kLevel = 12;       // 1 byte: 0 for a leaf
inline constexpr std::size_t kChildren = kPageHeaderBytes;  // branch pages only: per item
inline constexpr std::size_t kChildBytes = 4;  // a child page number, signed
}  // namespace image_field

// What follows the stored size up to the next unit boundary.
inline constexpr char kImageFiller = static_cast<char>(0xB0);

// Builds the image of `page` into `out` (sized to whole units). The own-offset
// field is left for SetImageNumber. Throws ConsistencyFailure when the page
// cannot be written (plain size above full size, image above 15104 bytes).
void EncodePage(const Page& page, std::string& out);

// Sets the own-offset field of an image for page `number`.
void SetImageNumber(std::string& image, std::int32_t number);
// Sets the child number of entry `index` in the image of a branch page.
void SetImageChild(std::string& image, std::size_t index, std::int32_t child);

// Decodes the block of page `number` (class x 256 bytes). Throws
// ConsistencyFailure for anything that does not decode exactly.
void DecodePage(std::string_view block, std::int32_t number, Page& page);
// The same for an image whose own-offset field is not yet set (one written
// past the data end before its commit): the page's number is left as it is.
void DecodeImage(std::string_view block, Page& page);

// The home offset an image names in its first four bytes.
std::uint32_t ImageOffset(std::string_view image);
// The stored size an image gives, rounded up to whole units; 0 when too short.
std::size_t ImageBlockSize(std::string_view image);

}  // namespace norvane::store
