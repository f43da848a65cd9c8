// The list queue against a plain model: entries added, inserted, rewritten,
// removed and freed in a random order keep their bytes and view positions,
// also when they take the room of entries given up before.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/list_queue.h"

namespace norvane::framework {
namespace {

struct Row {
  char name[8];
};

struct Entry {
  std::string name;
  std::string position;
};

TEST(ListQueueTest, EntriesMatchAModelThroughReuse) {
  Row buffer{};
  std::string position;
  ListQueue queue(&buffer, sizeof buffer, position);
  queue.add_field(views::ValueRef(views::VarType::kString, buffer.name, sizeof buffer.name), "NAME");
  std::vector<Entry> model;
  std::mt19937 random(7);
  int serial = 0;
  const auto fill = [&] {
    const std::string name = std::to_string(++serial);
    std::memset(buffer.name, ' ', sizeof buffer.name);
    std::memcpy(buffer.name, name.data(), name.size());
    // Positions of every length, so that reused entries shrink and grow.
    position = std::string(serial % 40, 'p') + name;
    return Entry{std::string(buffer.name, sizeof buffer.name), position};
  };
  for (int step = 0; step < 3000; ++step) {
    const int rows = static_cast<int>(model.size());
    const int at = rows == 0 ? 1 : static_cast<int>(random() % rows) + 1;
    switch (random() % 10) {
      case 0: case 1: case 2: model.push_back(fill()); queue.add(); break;
      case 3: case 4: model.insert(model.begin() + (at - 1), fill()); queue.insert(at); break;
      case 5:
        if (rows == 0) break;
        ASSERT_TRUE(queue.fetch(at));
        model[at - 1] = fill();
        queue.update();
        break;
      case 6: case 7:
        if (rows == 0) break;
        ASSERT_TRUE(queue.fetch(at));
        queue.remove();
        model.erase(model.begin() + (at - 1));
        break;
      case 8:
        // Now and then a list far longer than the spares kept.
        if (step % 500 == 8)
          for (int i = 0; i < 400; ++i) model.push_back(fill()), queue.add();
        break;
      default:
        if (random() % 4 == 0) {
          queue.free();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(queue.records(), static_cast<int>(model.size())) << "step " << step;
    for (int row = 1; row <= queue.records(); ++row) {
      ASSERT_TRUE(queue.fetch(row));
      ASSERT_EQ(std::string(buffer.name, sizeof buffer.name), model[row - 1].name) << "step " << step;
      ASSERT_EQ(position, model[row - 1].position) << "step " << step;
    }
  }
  EXPECT_FALSE(queue.fetch(queue.records() + 1));
}

}  // namespace
}  // namespace norvane::framework
