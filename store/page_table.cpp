#include "store/page_table.h"

#include <bit>

namespace norvane::store {
namespace {

constexpr std::size_t kFirstSize = 64;

}  // namespace

// Fibonacci hashing spreads the dense page numbers over the table.
std::size_t PageTable::Home(std::int32_t number) const {
  const std::uint64_t mixed = static_cast<std::uint32_t>(number) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
}

Page* PageTable::Find(std::int32_t number) const {
  if (slots_.empty()) return nullptr;
  for (std::size_t slot = Home(number);; slot = Next(slot)) {
    Page* page = slots_[slot];
    if (page == nullptr || page->number == number) return page;
  }
}

void PageTable::Insert(Page* page) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  std::size_t slot = Home(page->number);
  while (slots_[slot] != nullptr) slot = Next(slot);
  slots_[slot] = page;
  ++count_;
}

// Empties the page's slot, then moves back every later page of the same run
// that would otherwise no longer be found from its home slot.
void PageTable::Erase(std::int32_t number) {
  if (slots_.empty()) return;
  std::size_t hole = Home(number);
  while (slots_[hole] != nullptr && slots_[hole]->number != number) hole = Next(hole);
  if (slots_[hole] == nullptr) return;
  slots_[hole] = nullptr;
  --count_;
  for (std::size_t slot = Next(hole); slots_[slot] != nullptr; slot = Next(slot)) {
    const std::size_t home = Home(slots_[slot]->number);
    // The page may stay when its home lies cyclically in (hole, slot].
    const bool stays = hole < slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
    if (stays) continue;
    slots_[hole] = slots_[slot];
    slots_[slot] = nullptr;
    hole = slot;
  }
}

void PageTable::Clear() {
  slots_.clear();
  count_ = 0;
}

void PageTable::Grow() {
  std::vector<Page*> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSize : 2 * old.size(), nullptr);
  count_ = 0;
  for (Page* page : old) {
    if (page != nullptr) Insert(page);
  }
}

}  // namespace norvane::store
