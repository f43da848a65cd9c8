#pragma once
// Entries by page number: an open-addressing hash table (linear probing,
// deletion by shifting back), so that finding a cached page costs one or two
// memory reads even with thousands of pages cached. An entry is any type
// with a `number` member; the table holds pointers and owns nothing. Each
// slot keeps the number beside the pointer, so that a probe reads no entry.

#include <bit>
#include <cstdint>
#include <vector>

namespace norvane::store {

template <typename Entry>
class PageTable {
 public:
  Entry* Find(std::int32_t number) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t slot = Home(number);; slot = Next(slot)) {
      const Slot& at = slots_[slot];
      if (at.entry == nullptr || at.number == number) return at.entry;
    }
  }
  // `entry` must not be in the table under its number yet.
  void Insert(Entry* entry) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    std::size_t slot = Home(entry->number);
    while (slots_[slot].entry != nullptr) slot = Next(slot);
    slots_[slot] = {entry->number, entry};
    ++count_;
  }
  // Empties the entry's slot, then moves back every later entry of the same
  // run that would otherwise no longer be found from its home slot.
  void Erase(std::int32_t number) {
    if (slots_.empty()) return;
    std::size_t hole = Home(number);
    while (slots_[hole].entry != nullptr && slots_[hole].number != number) hole = Next(hole);
    if (slots_[hole].entry == nullptr) return;
    slots_[hole] = {};
    --count_;
    for (std::size_t slot = Next(hole); slots_[slot].entry != nullptr; slot = Next(slot)) {
      const std::size_t home = Home(slots_[slot].number);
      // The entry may stay when its home lies cyclically in (hole, slot].
      const bool stays = hole < slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
      if (stays) continue;
      slots_[hole] = slots_[slot];
      slots_[slot] = {};
      hole = slot;
    }
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  std::size_t size() const { return count_; }
  static constexpr std::size_t kSlotBytes = 16;  // what a slot takes of the heap

 private:
  struct Slot {
    std::int32_t number = 0;
    Entry* entry = nullptr;
  };
  static_assert(sizeof(Slot) == kSlotBytes);
  static constexpr std::size_t kFirstSize = 64;

  // Fibonacci hashing spreads the dense page numbers over the table.
  std::size_t Home(std::int32_t number) const {
    const std::uint64_t mixed = static_cast<std::uint32_t>(number) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSize : 2 * old.size(), Slot{});
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.entry != nullptr) Insert(slot.entry);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t count_ = 0;
};

}  // namespace norvane::store
