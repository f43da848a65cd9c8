#include <gtest/gtest.h>

#include "store/item_packing.h"

namespace norvane::store {
namespace {

TEST(ItemPacking, SharesPrefixesAndOmitsEqualLengths) {
  const std::vector<Item> items = {Item::Make("apple", "12"), Item::Make("apply", "34"),
                                   Item::Make("b", "")};
  std::string packed;
  PackItems(PageItems(items), packed);
  const std::string expected = std::string("\xC0\x07\x00\x05\x00", 5) + "apple12" +
                               // equal lengths: flags (4 shared) and the unshared bytes only
                               std::string("\x04", 1) + "y34" +
                               std::string("\xC0\x01\x00\x01\x00", 5) + "b";
  EXPECT_EQ(packed, expected);
  PageItems back;
  ASSERT_TRUE(UnpackItems(packed, items.size(), back));
  EXPECT_EQ(back.ToItems(), items);
  // Reused items (an evicted page's) are more and longer: none remain.
  PageItems reused(std::vector<Item>(5, Item::Make(std::string(300, 'x'), "old value")));
  ASSERT_TRUE(UnpackItems(packed, items.size(), reused));
  EXPECT_EQ(reused.ToItems(), items);
}

TEST(ItemPacking, SharedCountStopsAt63) {
  const std::string common(100, 'p');
  const std::vector<Item> items = {Item::Make(common + "a"), Item::Make(common + "b")};
  std::string packed;
  PackItems(PageItems(items), packed);
  const std::size_t second = 5 + 101;
  EXPECT_EQ(static_cast<unsigned char>(packed[second]), 63u);
  EXPECT_EQ(packed.size(), second + 1 + (101 - 63));
  PageItems back;
  ASSERT_TRUE(UnpackItems(packed, 2, back));
  EXPECT_EQ(back.ToItems(), items);
}

TEST(ItemPacking, RejectsMalformedData) {
  const std::vector<Item> items = {Item::Make("key", "value"), Item::Make("kez", "v")};
  std::string packed;
  PackItems(PageItems(items), packed);
  PageItems back;
  EXPECT_FALSE(UnpackItems(packed, 3, back));                  // fewer items than counted
  EXPECT_FALSE(UnpackItems(packed + "x", 2, back));            // bytes left over
  EXPECT_FALSE(UnpackItems(packed.substr(0, 6), 1, back));     // cut inside the item
  std::string shared_too_far = packed;
  shared_too_far[0] = static_cast<char>(0xC5);                 // first item shares bytes
  EXPECT_FALSE(UnpackItems(shared_too_far, 2, back));
  std::string key_too_long = packed;
  key_too_long[3] = 9;                                         // key longer than the item
  EXPECT_FALSE(UnpackItems(key_too_long, 2, back));
}

// Keys must rise strictly from item to item, however much of them the
// packing shares: by the first byte after the shared ones, by the rest, or
// by one key ending where the other goes on.
TEST(ItemPacking, KeysMustRiseStrictly) {
  const std::string common(100, 'p');
  struct Case {
    std::vector<Item> items;
    bool rise;
  } cases[] = {
      {{Item::Make("a", "zzz"), Item::Make("b", "zzz")}, true},
      {{Item::Make("ab"), Item::Make("abc")}, true},
      {{Item::Make(common + "a"), Item::Make(common + "b")}, true},
      {{Item::Make("b"), Item::Make("a")}, false},
      {{Item::Make("abc"), Item::Make("ab")}, false},
      {{Item::Make("k", "xy"), Item::Make("k", "xz")}, false},  // equal keys, values share too
      {{Item::Make(common + "b"), Item::Make(common + "a")}, false},  // beyond the 63 shared
      {{Item::Make("a"), Item::Make("c"), Item::Make("b")}, false},
  };
  for (const Case& c : cases) {
    std::string packed;
    PackItems(PageItems(c.items), packed);
    PageItems back;
    EXPECT_EQ(UnpackItems(packed, c.items.size(), back), c.rise) << c.items.back().key().substr(0, 8);
  }
}

}  // namespace
}  // namespace norvane::store
