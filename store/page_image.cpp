/*
 * Turns a page into the block of bytes stored for it, and back. Encoding lays out the fixed
 * fields, the child numbers and the packed items, and leaves the own offset zero until
 * SetImageNumber fills it in. Decoding checks the sizes against the block first, then rebuilds
 * level, children and items, and measures the result again to catch damage. A mismatch goes to
 * Fail, so a page can be relied on only after the call has returned.
 */
#include "store/page_image.h"

#include "store/internal_errors.h"
#include "store/item_packing.h"
#include "store/little_endian.h"
#include "store/run_length.h"

namespace norvane::store {
namespace {

using internal_error::Fail;
using little_endian::Get16;
using little_endian::Get32;
using little_endian::Put16;
using little_endian::Put32;

using namespace image_field;

// 0 stays 0, 1 to 256 give 256, and 257 gives 512.
std::size_t RoundUp(std::size_t n) { return (n + kUnit - 1) / kUnit * kUnit; }

}  // namespace

void EncodePage(const Page& page, std::string& out) {
  // The image is built in buffers kept from page to page and copied out at
  // its exact size: images wait in memory until their commit writes them,
  // and a buffer grown item by item holds up to twice its bytes.
  thread_local std::string plain;
  thread_local std::string compressed;
  const std::size_t count = page.items.size();
  // A branch page of 10 items has 13 + 40 = 53 fixed bytes. Both buffers start with them as zeros,
  // so the fields fit whichever one is chosen, and the child numbers stay uncompressed.
  const std::size_t fixed = kChildren + (page.is_leaf() ? 0 : kChildBytes * count);
  plain.assign(fixed, '\0');
  PackItems(page.items, plain);
  const std::size_t plain_size = plain.size();
  if (plain_size > page.full_size) Fail(internal_error::kPlainAboveFull);

  compressed.assign(fixed, '\0');
  // 600 plain bytes compressed to 520 still take 768, so the plain form stays; compressed to 512
  // they save a unit. Fewer units also means fewer bytes, and DecodeImage knows a compressed image
  // by just that.
  const bool compress = CompressRuns(std::string_view(plain).substr(fixed), compressed) &&
                        RoundUp(compressed.size()) < RoundUp(plain_size);
  std::string& image = compress ? compressed : plain;
  const std::size_t stored_size = image.size();
  if (RoundUp(stored_size) > kMaxPageBytes) Fail(internal_error::kPageTooLarge);

  Put16(image, kStoredSize, stored_size);
  Put16(image, kPlainSize, plain_size);
  Put16(image, kFullSize, page.full_size);
  Put16(image, kItemCount, count);
  image[kLevel] = static_cast<char>(page.level);
  if (!page.is_leaf()) {
    for (std::size_t i = 0; i < count; ++i) {
      Put32(image, kChildren + kChildBytes * i, static_cast<std::uint32_t>(page.children[i]));
    }
  }
  image.resize(RoundUp(stored_size), kImageFiller);
  // Assigning to a string can keep its old capacity, so a larger buffer is let go first.
  if (out.capacity() > image.size()) std::string().swap(out);
  out.assign(image);
}

void SetImageNumber(std::string& image, std::int32_t number) {
  Put32(image, kOwnOffset, static_cast<std::uint32_t>(PageOffset(number)));
}

void SetImageChild(std::string& image, std::size_t index, std::int32_t child) {
  Put32(image, kChildren + kChildBytes * index, static_cast<std::uint32_t>(child));
}

std::uint32_t ImageOffset(std::string_view image) { return Get32(image, kOwnOffset); }

std::size_t ImageBlockSize(std::string_view image) {
  if (image.size() < kPageHeaderBytes) return 0;
  return RoundUp(Get16(image, kStoredSize));
}

void DecodePage(std::string_view block, std::int32_t number, Page& page) {
  // A block below one unit skips this test, as it may be too short to hold an offset; DecodeImage
  // then refuses it with the same error.
  if (block.size() >= kUnit && ImageOffset(block) != PageOffset(number)) {
    Fail(internal_error::kBlockSizeMismatch);
  }
  DecodeImage(block, page);
  page.number = number;
}

void DecodeImage(std::string_view block, Page& page) {
  if (block.size() < kUnit || ImageBlockSize(block) != block.size()) {
    Fail(internal_error::kBlockSizeMismatch);
  }
  const std::size_t stored_size = Get16(block, kStoredSize);
  const std::size_t plain_size = Get16(block, kPlainSize);
  const std::uint32_t full_size = Get16(block, kFullSize);
  const std::size_t count = Get16(block, kItemCount);
  const auto level = static_cast<std::uint8_t>(block[kLevel]);
  const std::size_t fixed = kChildren + (level == 0 ? 0 : kChildBytes * count);
  // With fixed <= stored <= plain the subtractions below cannot wrap, and the child numbers lie
  // inside the block.
  if (count == 0 || fixed > stored_size || stored_size > plain_size) {
    Fail(internal_error::kItemsMismatch);
  }

  page.level = level;
  page.children.clear();
  for (std::size_t i = 0; level != 0 && i < count; ++i) {
    page.children.push_back(static_cast<std::int32_t>(Get32(block, kChildren + kChildBytes * i)));
  }
  std::string_view packed = block.substr(fixed, stored_size - fixed);
  // Kept from page to page, so that decoding allocates only the items.
  thread_local std::string plain;
  if (stored_size < plain_size) {
    plain.clear();
    if (!DecompressRuns(packed, plain_size - fixed, plain)) {
      Fail(internal_error::kDecompressionOverrun);
    }
    packed = plain;
  }
  // The full size tells how many bytes the items take, unless it is damaged,
  // which the check below finds.
  const std::size_t overhead = kPageHeaderBytes + count * page.ItemOverhead();
  page.items.clear();
  page.items.reserve(count, full_size > overhead ? full_size - overhead : 0);
  if (!UnpackItems(packed, count, page.items)) Fail(internal_error::kItemsMismatch);
  page.RecomputeFullSize();
  // Level, children and items are already replaced here, so a failure leaves the page partly
  // overwritten.
  if (page.full_size != full_size) Fail(internal_error::kItemsMismatch);
  page.block_class = static_cast<int>(block.size() / kUnit);
}

}  // namespace norvane::store
