#include "store/regions.h"

#include "store/internal_errors.h"

namespace norvane::store {

void Regions::Move(std::int32_t from, std::int32_t to) {
  if (mover_ && from != to) mover_->MoveBlock(from, to);
}

bool Regions::CanMakeRoomBelow(int k, std::int32_t need) const {
  FileHeader copy = h_;
  return Regions(copy, nullptr).RoomBelow(k, need);
}

// Makes the gap below region k at least `need` pages by moving lower regions
// down; region 1 never moves down. False when that cannot be done.
bool Regions::RoomBelow(int k, std::int32_t need) {
  while (Gap(k) < need) {
    const int j = k - 1;
    if (j <= 1) return false;
    if (h_.Blocks(j) == 0) {
      if (!RoomBelow(j, need - Gap(k))) return false;
      h_.start[j] = h_.end[j] = h_.end[j - 1];
      continue;
    }
    if (!RoomBelow(j, j)) return false;
    Move(h_.end[j] - j, h_.start[j] - j);
    h_.start[j] -= j;
    h_.end[j] -= j;
  }
  return true;
}

// Makes the gap above region k at least `need` pages by moving higher regions
// up; region 59 has nothing above it.
void Regions::RoomAbove(int k, std::int32_t need) {
  if (k >= kMaxClass) return;
  const int j = k + 1;
  while (h_.start[j] - h_.end[k] < need) {
    const std::int32_t missing = need - (h_.start[j] - h_.end[k]);
    if (h_.Blocks(j) > 1) {
      RoomAbove(j, j);
      Move(h_.start[j], h_.end[j]);
      h_.start[j] += j;
      h_.end[j] += j;
      continue;
    }
    if (missing > j) internal_error::Fail(internal_error::kShiftTooLarge);
    RoomAbove(j, missing);
    if (h_.Blocks(j) == 1) Move(h_.start[j], h_.start[j] + missing);
    h_.start[j] += missing;
    h_.end[j] += missing;
  }
}

std::int32_t Regions::Allocate(int k) {
  if (k < 1 || k > kMaxClass) internal_error::Fail(internal_error::kClassOutOfRange);
  if (k > 1 && CanMakeRoomBelow(k, k)) {
    RoomBelow(k, k);
    h_.start[k] -= k;
    return h_.start[k];
  }
  RoomAbove(k, k);
  const std::int32_t number = h_.end[k];
  h_.end[k] += k;
  return number;
}

void Regions::Free(std::int32_t number, int k) {
  const std::int32_t last = h_.end[k] - k;
  Move(last, number);
  h_.end[k] -= k;
}

void Regions::Compact() {
  for (int k = 2; k <= kMaxClass; ++k) {
    if (h_.Blocks(k) <= 1) {
      const std::int32_t size = h_.end[k] - h_.start[k];
      if (size != 0) Move(h_.start[k], h_.end[k - 1]);
      h_.start[k] = h_.end[k - 1];
      h_.end[k] = h_.start[k] + size;
      continue;
    }
    while (Gap(k) >= k) {
      Move(h_.end[k] - k, h_.start[k] - k);
      h_.start[k] -= k;
      h_.end[k] -= k;
    }
  }
}

}  // namespace norvane::store
