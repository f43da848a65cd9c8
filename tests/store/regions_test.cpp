#include <gtest/gtest.h>

#include <map>

#include "store/regions.h"

namespace norvane::store {
namespace {

// Keeps block contents by page number, as the file would, and checks that
// no move lands on a live block.
class Blocks : public BlockMover {
 public:
  explicit Blocks(FileHeader& h) : h_(h) {}
  std::int32_t Allocate(int k, int tag) {
    const std::int32_t number = Regions(h_, this).Allocate(k);
    EXPECT_EQ(live_.count(number), 0u);
    live_[number] = tag;
    return number;
  }
  void Free(std::int32_t number, int k) {
    live_.erase(number);
    Regions(h_, this).Free(number, k);
  }
  void MoveBlock(std::int32_t from, std::int32_t to) override {
    ASSERT_EQ(live_.count(from), 1u);
    ASSERT_EQ(live_.count(to), 0u) << from << " -> " << to;
    live_[to] = live_[from];
    live_.erase(from);
    ++moves;
  }
  // Every block of every region holds exactly one live page and nothing else.
  void ExpectNoHoles() const {
    std::size_t blocks = 0;
    for (int k = 1; k <= kMaxClass; ++k) {
      ASSERT_GE(h_.start[k], h_.end[k - 1]);
      for (std::int32_t n = h_.start[k]; n < h_.end[k]; n += k) {
        EXPECT_EQ(live_.count(n), 1u) << "class " << k << " block " << n;
        ++blocks;
      }
    }
    EXPECT_EQ(blocks, live_.size());
  }
  int TagAt(std::int32_t n) const { return live_.at(n); }
  int moves = 0;

 private:
  FileHeader& h_;
  std::map<std::int32_t, int> live_;
};

TEST(Regions, GrowsRegionsInClassOrder) {
  FileHeader h;
  Blocks blocks(h);
  EXPECT_EQ(blocks.Allocate(1, 1), 0);
  EXPECT_EQ(blocks.Allocate(3, 2), 1);
  EXPECT_EQ(blocks.Allocate(1, 3), 1);  // region 3 moves up by one page, its block with it
  EXPECT_EQ(h.start[3], 2);
  EXPECT_EQ(blocks.TagAt(2), 2);
  EXPECT_EQ(blocks.Allocate(2, 4), 2);  // region 3 (one block) moves up by two
  EXPECT_EQ(h.start[3], 4);
  EXPECT_EQ(blocks.Allocate(3, 5), 7);
  EXPECT_EQ(blocks.Allocate(2, 6), 4);  // region 3 has two blocks: its first goes past its end
  EXPECT_EQ(h.start[3], 7);
  EXPECT_EQ(h.end[3], 13);
  EXPECT_EQ(blocks.TagAt(10), 2);
  blocks.ExpectNoHoles();
  EXPECT_EQ(h.DataEnd(), 256u * 13 + 512);
}

TEST(Regions, FreeingAMiddleBlockMovesTheLastIntoIt) {
  FileHeader h;
  Blocks blocks(h);
  for (int i = 0; i < 5; ++i) blocks.Allocate(2, i);
  blocks.Free(4, 2);
  EXPECT_EQ(blocks.TagAt(4), 4);  // the former last block
  EXPECT_EQ(h.end[2], 8);
  blocks.ExpectNoHoles();
}

TEST(Regions, AllocationBelowUsesAndMakesGaps) {
  FileHeader h;
  Blocks blocks(h);
  blocks.Allocate(1, 0);
  for (int i = 0; i < 3; ++i) blocks.Allocate(2, 10 + i);
  for (int i = 0; i < 2; ++i) blocks.Allocate(4, 20 + i);
  blocks.Free(h.start[2], 2);  // region 2 shrinks: a gap of 2 below region 4
  blocks.Free(h.start[2], 2);  // now 4
  const std::int32_t start4 = h.start[4];
  EXPECT_EQ(blocks.Allocate(4, 30), start4 - 4);  // taken from the gap below
  blocks.ExpectNoHoles();
  // A class-5 block: region 4 moves down into no gap (region 2 sits against it),
  // so region 5 grows at its top.
  blocks.Allocate(5, 40);
  blocks.ExpectNoHoles();
}

TEST(Regions, CompactionClosesGaps) {
  FileHeader h;
  Blocks blocks(h);
  for (int i = 0; i < 4; ++i) blocks.Allocate(1, i);
  for (int i = 0; i < 3; ++i) blocks.Allocate(3, 10 + i);
  blocks.Allocate(5, 20);
  blocks.Allocate(7, 30);
  for (int i = 0; i < 3; ++i) blocks.Free(h.start[1], 1);  // a gap of 3 below region 3
  blocks.Free(h.start[3], 3);                                // and one of 3 below region 5
  Regions(h, &blocks).Compact();
  for (int k = 2; k <= kMaxClass; ++k) EXPECT_EQ(h.start[k], h.end[k - 1]) << k;
  blocks.ExpectNoHoles();
}

TEST(Regions, CompactionLeavesAGapSmallerThanABlockOfAMultiBlockRegion) {
  FileHeader h;
  Blocks blocks(h);
  blocks.Allocate(1, 0);
  blocks.Allocate(1, 1);
  blocks.Allocate(3, 2);
  blocks.Allocate(3, 3);
  blocks.Free(1, 1);
  Regions(h, &blocks).Compact();
  EXPECT_EQ(h.start[3] - h.end[2], 1);
  blocks.ExpectNoHoles();
}

TEST(Regions, ManyRandomOperationsKeepRegionsWithoutHoles) {
  FileHeader h;
  Blocks blocks(h);
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int step = 0; step < 3000; ++step) {
    if (next() % 3 != 0) {
      const int k = 1 + static_cast<int>(next() % 8) * (next() % 2 ? 1 : 7) % kMaxClass;
      blocks.Allocate(k, step);
    } else {
      // Free a random live block of some class.
      const int k = 1 + static_cast<int>(next() % kMaxClass);
      if (h.Blocks(k) == 0) continue;
      const std::int32_t n = h.start[k] + k * static_cast<std::int32_t>(next() % h.Blocks(k));
      blocks.Free(n, k);
    }
    if (step % 200 == 0) Regions(h, &blocks).Compact();
  }
  blocks.ExpectNoHoles();
}

}  // namespace
}  // namespace norvane::store
