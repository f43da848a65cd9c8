#pragma once
// Entries by page number: an open-addressing hash table (linear probing,
// deletion by shifting back), so that finding a cached page costs one or two
// memory reads even with thousands of pages cached. An entry is any type
// with a `number` member; the table holds pointers and owns nothing.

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
      Entry* entry = slots_[slot];
      if (entry == nullptr || entry->number == number) return entry;
    }
  }
  // `entry` must not be in the table under its number yet.
  void Insert(Entry* entry) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    std::size_t slot = Home(entry->number);
    while (slots_[slot] != nullptr) slot = Next(slot);
    slots_[slot] = entry;
    ++count_;
  }
  // Empties the entry's slot, then moves back every later entry of the same
  // run that would otherwise no longer be found from its home slot.
  void Erase(std::int32_t number) {
    if (slots_.empty()) return;
    std::size_t hole = Home(number);
    while (slots_[hole] != nullptr && slots_[hole]->number != number) hole = Next(hole);
    if (slots_[hole] == nullptr) return;
    slots_[hole] = nullptr;
    --count_;
    for (std::size_t slot = Next(hole); slots_[slot] != nullptr; slot = Next(slot)) {
      const std::size_t home = Home(slots_[slot]->number);
      // The entry may stay when its home lies cyclically in (hole, slot].
      const bool stays = hole < slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
      if (stays) continue;
      slots_[hole] = slots_[slot];
      slots_[slot] = nullptr;
      hole = slot;
    }
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  std::size_t size() const { return count_; }
  // What the table itself takes of the heap.
  std::size_t heap_bytes() const { return slots_.capacity() * sizeof(Entry*); }

 private:
  static constexpr std::size_t kFirstSize = 64;

  // Fibonacci hashing spreads the dense page numbers over the table.
  std::size_t Home(std::int32_t number) const {
    const std::uint64_t mixed = static_cast<std::uint32_t>(number) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Entry*> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSize : 2 * old.size(), nullptr);
    count_ = 0;
    for (Entry* entry : old) {
      if (entry != nullptr) Insert(entry);
    }
  }

  std::vector<Entry*> slots_;  // a power of two in size, at most half full
  std::size_t count_ = 0;
};

}  // namespace norvane::store
