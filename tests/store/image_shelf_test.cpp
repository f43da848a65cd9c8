#include "store/image_shelf.h"

#include <gtest/gtest.h>

#include <string>

#include "store/little_endian.h"
#include "store/page.h"
#include "store/page_image.h"

namespace norvane::store {
namespace {

// A block whose stored size is `stored`, filled with `fill` and filler after.
std::string Block(std::size_t stored, char fill) {
  std::string block(stored, fill);
  block[image_field::kStoredSize] = static_cast<char>(stored & 0xFF);
  block[image_field::kStoredSize + 1] = static_cast<char>(stored >> 8);
  block.resize((stored + kUnit - 1) / kUnit * kUnit, kImageFiller);
  return block;
}

// Images are found by number as their stored bytes, taken back as their
// blocks, and counted in the heap bytes; the clock lets the oldest unused
// go first, a used one once more around.
TEST(ImageShelf, HoldsStoredBytesAndLetsTheOldestUnusedGo) {
  ImageShelf shelf;
  for (std::int32_t n = 0; n < 10; ++n) shelf.Put(n * 1000, Block(300 + n, static_cast<char>('a' + n)));
  EXPECT_EQ(shelf.count(), 10u);
  ASSERT_TRUE(shelf.Find(3000));
  EXPECT_EQ(shelf.Find(3000)->size(), 303u);
  EXPECT_EQ(shelf.Find(3000)->back(), 'd');
  EXPECT_FALSE(shelf.Find(3001));
  const std::size_t bytes = shelf.bytes();
  EXPECT_GE(bytes, 10 * 300u);
  EXPECT_LT(bytes, 10 * (300u + 80));

  ASSERT_TRUE(shelf.EvictOne());
  EXPECT_FALSE(shelf.Find(0)) << "the oldest unused";
  ASSERT_TRUE(shelf.Find(1000));
  ASSERT_TRUE(shelf.EvictOne());
  EXPECT_TRUE(shelf.Find(1000)) << "used: passed over once";
  EXPECT_FALSE(shelf.Find(2000));

  std::string block;
  ASSERT_TRUE(shelf.Take(5000, block));
  EXPECT_EQ(block, Block(305, 'f'));
  EXPECT_FALSE(shelf.Take(5000, block));
  shelf.Remove(6000);
  shelf.Put(6000, Block(20, 'z'));  // a number that left may come back
  EXPECT_EQ(shelf.Find(6000)->size(), 20u);
  EXPECT_EQ(shelf.count(), 7u);
  while (shelf.EvictOne()) {
  }
  EXPECT_EQ(shelf.count(), 0u);
  EXPECT_EQ(shelf.bytes(), 0u);
}

}  // namespace
}  // namespace norvane::store
