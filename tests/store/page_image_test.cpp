/*
 * Checks the byte layout of page images by encoding small pages, inspecting fixed offsets and
 * decoding the result again. A page is built with its full size computed, encoded into a block
 * padded to 256-byte units, then stamped with its page number, which decoding must be given again.
 * Damage is tested by altering a good image and comparing the number carried by the consistency
 * failure.
 */
#include <gtest/gtest.h>

#include "drivers/consistency.h"
#include "store/page_image.h"

namespace norvane::store {
namespace {

// The full size is computed after the items are set, since EncodePage refuses a page whose plain
// size exceeds it.
Page LeafWith(const std::vector<Item>& items) {
  Page page;
  page.items = PageItems(items);
  page.RecomputeFullSize();
  return page;
}

// Little-endian; the casts keep bytes from 0x80 up from being sign-extended where char is signed.
std::size_t Get16(const std::string& image, std::size_t at) {
  return static_cast<unsigned char>(image[at]) | (static_cast<unsigned char>(image[at + 1]) << 8);
}

// Returns 0 when the block decodes; exceptions of other types pass through to the test.
int FailureOf(const std::string& block, std::int32_t number) {
  Page page;
  try {
    DecodePage(block, number, page);
  } catch (const drivers::ConsistencyFailure& failure) {
    return failure.number();
  }
  return 0;
}

TEST(PageImage, LayoutOfAPlainLeaf) {
  Page page = LeafWith({Item{}, Item::Make("abc", "xyz")});
  std::string image;
  EncodePage(page, image);
  SetImageNumber(image, 3);
  ASSERT_EQ(image.size(), 256u);
  EXPECT_EQ(image.substr(0, 4), std::string("\x00\x05\x00\x00", 4));  // 256 x 3 + 512
  // Header of 13 bytes, 5 bytes of flags and lengths for each of the two items, then "abcxyz": 29
  // in all.
  const std::size_t plain = 13 + 5 + 5 + 6;
  EXPECT_EQ(Get16(image, 4), plain);  // stored
  EXPECT_EQ(Get16(image, 6), plain);
  EXPECT_EQ(Get16(image, 8), 13u + 5 + 11);  // full size
  EXPECT_EQ(Get16(image, 10), 2u);
  EXPECT_EQ(image[12], 0);
  EXPECT_EQ(image.substr(plain), std::string(256 - plain, static_cast<char>(0xB0)));
  Page back;
  DecodePage(image, 3, back);
  EXPECT_EQ(back.items.ToItems(), page.items.ToItems());
  EXPECT_EQ(back.block_class, 1);
}

TEST(PageImage, CompressesOnlyWhenAUnitIsSaved) {
  // 600 equal bytes compress from three units to one.
  Page big = LeafWith({Item{}, Item::Make("k", std::string(600, 'z'))});
  std::string image;
  EncodePage(big, image);
  EXPECT_EQ(image.size(), 256u);
  EXPECT_LT(Get16(image, 4), Get16(image, 6));
  SetImageNumber(image, 0);
  Page back;
  DecodePage(image, 0, back);
  EXPECT_EQ(back.items.ToItems(), big.items.ToItems());

  // A run that saves bytes but not a whole unit: stored plain.
  Page small = LeafWith({Item{}, Item::Make("k", "abcdefgh" + std::string(8, 'z'))});
  // The plain size is 13 + 5 + 5 + 17 = 40 bytes, already within one unit.
  EncodePage(small, image);
  EXPECT_EQ(Get16(image, 4), Get16(image, 6));
}

TEST(PageImage, BranchPageCarriesChildNumbersUncompressed) {
  Page branch = LeafWith({});
  branch.level = 1;
  branch.items = PageItems({Item{}, Item::Make(std::string(700, 'm'))});
  branch.children = {7, 0x01020304};
  // LeafWith measured an empty page, so the size must be taken again once items and children are
  // in place.
  branch.RecomputeFullSize();
  std::string image;
  EncodePage(branch, image);
  EXPECT_EQ(image.substr(13, 8), std::string("\x07\x00\x00\x00\x04\x03\x02\x01", 8));
  SetImageNumber(image, 9);
  Page back;
  DecodePage(image, 9, back);
  EXPECT_EQ(back.children, branch.children);
  EXPECT_EQ(back.items.ToItems(), branch.items.ToItems());
  EXPECT_EQ(back.level, 1);
}

TEST(PageImage, DamagedBlocksAreConsistencyFailures) {
  Page page = LeafWith({Item{}, Item::Make("k", std::string(600, 'z'))});
  std::string good;
  EncodePage(page, good);
  SetImageNumber(good, 2);
  // The unaltered image must decode, so that each failure below comes from its own change.
  ASSERT_EQ(FailureOf(good, 2), 0);

  EXPECT_EQ(FailureOf(good, 5), 1477);                 // names another page
  EXPECT_EQ(FailureOf(good + std::string(256, 'x'), 2), 1477);  // block of the wrong size
  std::string stored_big = good;
  stored_big[5] = 2;                                   // stored size rounds to two units
  EXPECT_EQ(FailureOf(stored_big, 2), 1477);
  std::string broken_stream = good;
  broken_stream[13 + 1 + 2] = static_cast<char>(0x7F);  // first literal count far too large
  broken_stream[13] = static_cast<char>(0x7F);
  EXPECT_EQ(FailureOf(broken_stream, 2), 530);
  std::string wrong_count = good;
  wrong_count[10] = 3;
  EXPECT_NE(FailureOf(wrong_count, 2), 0);
  std::string no_items = good;
  no_items[10] = 0;
  EXPECT_EQ(FailureOf(no_items, 2), 1602);
}

TEST(PageImage, RefusesAPlainSizeAboveTheFullSize) {
  Page page = LeafWith({Item{}, Item::Make("abc")});
  // The plain size is 13 + 5 + 5 + 3 = 26, above the 14 claimed here.
  page.full_size = 14;
  std::string image;
  try {
    EncodePage(page, image);
    FAIL();
  } catch (const drivers::ConsistencyFailure& failure) {
    EXPECT_EQ(failure.number(), 1659);
  }
}

}  // namespace
}  // namespace norvane::store
