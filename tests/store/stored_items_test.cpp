#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/little_endian.h"
#include "store/page.h"
#include "store/page_image.h"
#include "store/stored_items.h"

namespace norvane::store {
namespace {

// A leaf of `items` and its image, as the file would hold them.
struct Leaf {
  explicit Leaf(const std::vector<Item>& items) {
    page.items = PageItems(items);
    page.RecomputeFullSize();
    EncodePage(page, image);
  }
  Page page;
  std::string image;
};

// Every item of the leaf is found through its index, whole.
void ExpectFindsEach(const Leaf& leaf, const std::vector<Item>& items) {
  const std::unique_ptr<StoredItems> stored = StoredItems::Of(leaf.image);
  ASSERT_NE(stored, nullptr);
  std::string scratch;
  for (const Item& item : items) {
    const std::optional<ItemView> found = stored->Find(leaf.image, item.key(), scratch);
    ASSERT_TRUE(found) << item.key();
    EXPECT_EQ(Item::Of(*found), item);
  }
}

Item Record(int number, std::string value) {
  std::string key = "T\xF3";
  key.push_back(static_cast<char>(number));
  return Item::Make(key, value);
}

// Records whose values are padded (the image compresses them), and ones
// without runs (it does not): each is found, decoding only its value.
TEST(StoredItems, FindsEveryItemAndNothingElse) {
  std::vector<Item> padded = {Item::Make("")};
  std::vector<Item> plain = {Item::Make("")};
  for (int n = 1; n < 40; n += 2) {
    padded.push_back(Record(n, "name" + std::to_string(n) + std::string(n * 3, ' ') + "end"));
    plain.push_back(Record(n, std::to_string(n * 7919) + "-abcdefghijklmnopqrstuvwxyz"));
  }
  for (const std::vector<Item>* case_items : {&padded, &plain}) {
    const std::vector<Item>& items = *case_items;
    const Leaf leaf(items);
    const bool compressed = little_endian::Get16(leaf.image, image_field::kStoredSize) <
                            little_endian::Get16(leaf.image, image_field::kPlainSize);
    EXPECT_EQ(compressed, case_items == &padded);
    ExpectFindsEach(leaf, items);
    const std::unique_ptr<StoredItems> stored = StoredItems::Of(leaf.image);
    ASSERT_NE(stored, nullptr);
    std::string scratch;
    for (int n = 0; n <= 40; n += 2) EXPECT_FALSE(stored->Find(leaf.image, Record(n, "").key(), scratch)) << n;
    EXPECT_FALSE(stored->Find(leaf.image, "T", scratch));
    EXPECT_FALSE(stored->Find(leaf.image, "U", scratch));
  }
}

// A key may share bytes of the value of the item before; found all the same.
TEST(StoredItems, KeysTakeSharedBytesFromTheValueBefore) {
  const std::vector<Item> items = {Item::Make(""), Item::Make("A", "BCDxyz" + std::string(300, '-')),
                                   Item::Make("ABCD", "wv" + std::string(300, '-'))};
  ExpectFindsEach(Leaf(items), items);
}

// No index where it would take more room than the image (keys that share
// long prefixes pack into little), where a value begins with bytes shared
// with the item before (the image does not hold them with it), or where the
// image does not decode: the page is then decoded, which reports the damage.
TEST(StoredItems, LeavesAlonePagesItCannotServe) {
  std::vector<Item> long_keys = {Item::Make("")};
  for (int n = 0; n < 100; ++n) long_keys.push_back(Item::Make(std::string(40, 'k') + std::to_string(1000 + n), "1"));
  const std::vector<Item> shared_value = {Item::Make(""), Item::Make("A", "BCDxyz" + std::string(300, '-')),
                                          Item::Make("AB", "CDEFG")};
  for (const auto& items : {long_keys, shared_value}) {
    const Leaf leaf(items);
    EXPECT_EQ(StoredItems::Of(leaf.image), nullptr);
  }
  std::vector<Item> records = {Item::Make("")};
  for (int n = 1; n < 30; ++n) records.push_back(Record(n, std::to_string(n * 7919) + "-abcdefghijklmnopqrstuvwxyz"));
  const Leaf leaf(records);
  ASSERT_NE(StoredItems::Of(leaf.image), nullptr);
  const auto damaged = [&](std::size_t at, char byte) {
    std::string image = leaf.image;
    image[at] = byte;
    return image;
  };
  for (const std::string& image : {damaged(image_field::kItemCount, 31), damaged(image_field::kItemCount, 2),
                                   damaged(image_field::kLevel, 1), damaged(image_field::kStoredSize + 1, 0x7F),
                                   damaged(kPageHeaderBytes, 0)}) {
    EXPECT_EQ(StoredItems::Of(image), nullptr);
  }
}

}  // namespace
}  // namespace norvane::store
