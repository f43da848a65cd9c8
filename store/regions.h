#pragma once
// Placement of page blocks in the size-class regions of a file. The class-k
// pages occupy exactly start[k], start[k] + k, ..., end[k] - k (no holes);
// regions lie in class order with gaps allowed between them. Placing and
// freeing a block may move other blocks; every move goes through the mover.

#include <cstdint>

#include "store/file_header.h"

namespace norvane::store {

class BlockMover {
 public:
  virtual ~BlockMover() = default;
  // The page at block `from` now lives at block `to` (same class).
  virtual void MoveBlock(std::int32_t from, std::int32_t to) = 0;
};

class Regions {
 public:
  // `mover` may be null to plan without moving anything.
  Regions(FileHeader& header, BlockMover* mover) : h_(header), mover_(mover) {}

  // A new block of class `k`: just below region k when the gap there is (or
  // can be made) large enough, otherwise at the top of region k.
  std::int32_t Allocate(int k);
  // Frees block `number` of class `k`: the region's last block fills it.
  void Free(std::int32_t number, int k);
  // Moves every region from class 2 up down against the one below it.
  void Compact();

 private:
  bool RoomBelow(int k, std::int32_t need);
  void RoomAbove(int k, std::int32_t need);
  bool CanMakeRoomBelow(int k, std::int32_t need) const;
  void Move(std::int32_t from, std::int32_t to);
  std::int32_t Gap(int k) const { return h_.start[k] - h_.end[k - 1]; }

  FileHeader& h_;
  BlockMover* mover_;
};

}  // namespace norvane::store
