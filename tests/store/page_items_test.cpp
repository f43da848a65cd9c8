#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/page_items.h"

namespace norvane::store {
namespace {

Item Numbered(std::mt19937& random, std::size_t value_length) {
  const std::string key = "k" + std::to_string(random() % 100000);
  return Item::Make(key, std::string(value_length, static_cast<char>('a' + random() % 26)));
}

// Every change of the list is made to a plain vector of items as well; the
// two must agree after each, through holes, growth and regathering.
TEST(PageItemsTest, AgreesWithAVectorOfItemsThroughEveryKindOfChange) {
  std::mt19937 random(7);
  PageItems items;
  std::vector<Item> model;
  for (int step = 0; step < 4000; ++step) {
    const std::size_t at = model.empty() ? 0 : random() % (model.size() + 1);
    switch (model.size() < 3 ? 0 : random() % 6) {
      case 0:
      case 1: {
        const Item item = Numbered(random, random() % 120);
        items.insert(at, item, random() % 2 == 0);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), item);
        break;
      }
      case 2: {  // a copy of an item of the list itself
        const std::size_t from = random() % model.size();
        items.insert(at, items[from]);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), Item(model[from]));
        break;
      }
      case 3: {
        const std::size_t gone = random() % model.size();
        items.erase(gone);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(gone));
        break;
      }
      case 4: {  // longer or shorter
        const std::size_t changed = random() % model.size();
        const Item item = Numbered(random, random() % 120);
        items.replace(changed, item);
        model[changed] = item;
        break;
      }
      case 5: {
        const std::size_t changed = random() % model.size();
        const std::string value(model[changed].value().size(), '#');
        items.OverwriteValue(changed, value);
        model[changed] = Item::Make(model[changed].key(), value);
        break;
      }
    }
    ASSERT_EQ(items.ToItems(), model) << "step " << step;
  }
  // What the holes took is given back when the list is gathered.
  items.shrink_to_fit();
  EXPECT_EQ(items.ToItems(), model);
  std::size_t bytes = 0;
  for (const Item& item : model) bytes += item.size();
  EXPECT_EQ(items.live_bytes(), bytes);
}

TEST(PageItemsTest, MovingTheTailSplitsTheListAndCopiesStandAlone) {
  std::vector<Item> model;
  for (int i = 0; i < 30; ++i) model.push_back(Item::Make("key" + std::to_string(100 + i), std::string(i, 'v')));
  PageItems lower(model);
  PageItems upper;
  upper.insert(0, Item{});  // the tail goes after what is there
  lower.MoveTailTo(18, upper);
  EXPECT_EQ(lower.ToItems(), std::vector<Item>(model.begin(), model.begin() + 18));
  std::vector<Item> expected_upper{Item{}};
  expected_upper.insert(expected_upper.end(), model.begin() + 18, model.end());
  EXPECT_EQ(upper.ToItems(), expected_upper);

  // A copy keeps its items when the original changes or goes.
  auto original = std::make_unique<PageItems>(lower);
  const PageItems copy = *original;
  original->replace(0, Item::Make("other", std::string(200, 'x')));
  original.reset();
  EXPECT_EQ(copy.ToItems(), std::vector<Item>(model.begin(), model.begin() + 18));
}

TEST(PageItemsTest, AnItemTooLongForItsPlaceIsRefusedAndChangesNothing) {
  PageItems items(std::vector<Item>{Item::Make("a", "1"), Item::Make("b", "2")});
  const Item huge = Item::Make("c", std::string(70000, 'x'));
  EXPECT_THROW(items.insert(2, huge), std::length_error);
  EXPECT_THROW(items.replace(0, huge), std::length_error);
  EXPECT_EQ(items.ToItems(), (std::vector<Item>{Item::Make("a", "1"), Item::Make("b", "2")}));
}

}  // namespace
}  // namespace norvane::store
