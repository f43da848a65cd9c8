#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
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

// Looks `key` up in `image`.
PackedFind FindIn(std::string_view image, std::string_view key, std::optional<Item>* item = nullptr) {
  std::string scratch;
  ItemView found;
  const PackedFind outcome = FindStoredItem(image, key, scratch, found);
  if (item && outcome == PackedFind::kFound) *item = Item::Of(found);
  return outcome;
}

// Every item of the leaf is found in its image, whole.
void ExpectFindsEach(const Leaf& leaf, const std::vector<Item>& items) {
  for (const Item& item : items) {
    std::optional<Item> found;
    ASSERT_EQ(FindIn(leaf.image, item.key(), &found), PackedFind::kFound) << item.key();
    EXPECT_EQ(*found, item);
  }
}

Item Record(int number, std::string value) {
  std::string key = "T\xF3";
  key.push_back(static_cast<char>(number));
  return Item::Make(key, value);
}

std::vector<Item> Records(int count) {
  std::vector<Item> records = {Item::Make("")};
  for (int n = 1; n < count; ++n) records.push_back(Record(n, std::to_string(n * 7919) + "-abcdefghijklmnopqrstuvwxyz"));
  return records;
}

// Records whose values are padded (the image compresses them), and ones
// without runs (it does not): each is found, and keys between them, before
// and after them are not.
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
    for (int n = 0; n <= 40; n += 2) EXPECT_EQ(FindIn(leaf.image, Record(n, "").key()), PackedFind::kAbsent) << n;
    EXPECT_EQ(FindIn(leaf.image, "T"), PackedFind::kAbsent);
    EXPECT_EQ(FindIn(leaf.image, "U"), PackedFind::kAbsent);
  }
}

// A key may share bytes of the value of the item before, and a value may
// begin with bytes shared with the item before; keys long and sharing long
// prefixes are rebuilt past the bytes an item can share.
TEST(StoredItems, RebuildsItemsFromWhatTheyShare) {
  std::vector<Item> long_keys = {Item::Make("")};
  for (int n = 0; n < 100; ++n) long_keys.push_back(Item::Make(std::string(70, 'k') + std::to_string(1000 + n), "1"));
  const std::vector<std::vector<Item>> cases = {
      {Item::Make(""), Item::Make("A", "BCDxyz" + std::string(300, '-')), Item::Make("ABCD", "wv" + std::string(300, '-'))},
      {Item::Make(""), Item::Make("A", "BCDxyz" + std::string(300, '-')), Item::Make("AB", "CDEFG")},
      long_keys,
  };
  for (const std::vector<Item>& items : cases) ExpectFindsEach(Leaf(items), items);
}

// Keys that are prefixes of one another, share long runs of bytes (past the
// most an item shares), differ early or late, with values of every length:
// each key of the leaf is found with its value, and each key between, before
// or after them is not, just as a sorted map says.
TEST(StoredItems, FindsWhatASortedMapHolds) {
  std::mt19937 random(11);
  const std::string alphabet = "ab\x01\xFF";
  for (int round = 0; round < 40; ++round) {
    std::map<std::string, std::string> model;
    const std::string stem(random() % 80, 'k');
    while (model.size() < 2 + random() % 40) {
      std::string key = stem.substr(0, random() % (stem.size() + 1));
      for (std::size_t n = random() % 4; n > 0; --n) key.push_back(alphabet[random() % alphabet.size()]);
      model[key] = std::string(random() % 90, alphabet[random() % 2]);
    }
    std::vector<Item> items;
    for (const auto& [key, value] : model) items.push_back(Item::Make(key, value));
    const Leaf leaf(items);
    ExpectFindsEach(leaf, items);
    for (int probe = 0; probe < 60; ++probe) {
      std::string key = stem.substr(0, random() % (stem.size() + 1));
      for (std::size_t n = random() % 5; n > 0; --n) key.push_back(alphabet[random() % alphabet.size()]);
      if (model.count(key) == 0) ASSERT_EQ(FindIn(leaf.image, key), PackedFind::kAbsent) << round << " " << probe;
    }
  }
}

// An image that is not a leaf's or does not read as far as the walk goes (a
// key past every item walks them all) is told apart, so that the page is
// decoded, which reports the damage; a block's stored part alone serves as
// the block does.
TEST(StoredItems, ToldWhenAnImageDoesNotRead) {
  const std::vector<Item> records = Records(30);
  const Leaf leaf(records);
  const std::string last_key(records.back().key());
  const std::size_t stored = little_endian::Get16(leaf.image, image_field::kStoredSize);
  EXPECT_EQ(FindIn(std::string_view(leaf.image).substr(0, stored), last_key), PackedFind::kFound);
  const auto damaged = [&](std::size_t at, char byte) {
    std::string image = leaf.image;
    image[at] = byte;
    return image;
  };
  for (const std::string& image : {damaged(image_field::kItemCount, 31), damaged(image_field::kItemCount, 0),
                                   damaged(image_field::kLevel, 1), damaged(image_field::kStoredSize + 1, 0x7F),
                                   damaged(kPageHeaderBytes, 0), std::string(leaf.image, 0, 12)}) {
    EXPECT_EQ(FindIn(image, "zzz"), PackedFind::kMalformed);
  }
}

}  // namespace
}  // namespace norvane::store
