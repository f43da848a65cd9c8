#include "store/consistency_walk.h"

#include "drivers/consistency.h"
#include "store/page_store.h"

namespace norvane::store {

std::vector<std::string> PageStore::CheckConsistency() {
  return Guarded([&] {
    if (BeginAccess() != 0) return std::vector<std::string>{"the header cannot be read"};
    // A new walk for each check, because the seen pages, counts and faults are never reset.
    return ConsistencyWalk(*this).Run();
  });
}

void ConsistencyWalk::Fault(std::int32_t number, const std::string& what) {
  faults_.push_back("page " + std::to_string(number) + ": " + what);
}

std::vector<std::string> ConsistencyWalk::Run() {
  std::int32_t root = 0;
  if (store_.Root(root)) {
    int level = 0;
    try {
      level = store_.Fetch(root).level;
    } catch (const drivers::ConsistencyFailure& failure) {
      Fault(root, "does not read (internal error " + std::to_string(failure.number()) + ")");
      return faults_;
    }
    Visit(root, level, Bounds{nullptr, nullptr, true});
  }
  // Negative page numbers are left out of the counts, so a changed tree could disagree with the
  // header without being damaged.
  if (!store_.dirty()) CheckRegions();
  return faults_;
}

void ConsistencyWalk::Visit(std::int32_t number, int level, const Bounds& bounds) {
  if (!seen_.insert(number).second) return Fault(number, "is reached twice");
  std::vector<Item> items;
  std::vector<std::int32_t> children;
  try {
    Page& page = store_.Fetch(number);
    if (page.level != level) Fault(number, "has level " + std::to_string(page.level));
    const std::uint32_t full_size = page.full_size;
    page.RecomputeFullSize();
    if (page.full_size != full_size) Fault(number, "has a wrong full size");
    if (page.NeedsSplit()) Fault(number, "exceeds the split rule");
    if (number >= 0) {
      ++pages_per_class_[page.block_class];
      if (store_.header_.ClassOfPage(number) != page.block_class) {
        Fault(number, "lies outside the region of its class");
      }
    }
    if (!page.is_leaf() && page.children.size() != page.items.size()) {
      Fault(number, "has a child number per item missing");
    }
    items = page.items.ToItems();
    children = page.children;
  } catch (const drivers::ConsistencyFailure& failure) {
    return Fault(number, "does not read (internal error " + std::to_string(failure.number()) + ")");
  }
  store_.cache_.Evict();
  CheckItems(number, items, bounds);
  if (level == 0 || children.size() != items.size()) return;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string next_key = i + 1 < items.size() ? std::string(items[i + 1].key()) : std::string();
    const std::string* next = i + 1 < items.size() ? &next_key : bounds.next_key;
    Visit(children[i], level - 1, Bounds{&items[i], next, bounds.leftmost && i == 0});
  }
}

void ConsistencyWalk::CheckItems(std::int32_t number, const std::vector<Item>& items,
                                 const Bounds& bounds) {
  if (items.empty()) return Fault(number, "is empty");
  if (bounds.leftmost != items.front().bytes.empty()) {
    Fault(number, bounds.leftmost ? "does not start with the empty item" : "holds the empty item");
  }
  if (bounds.entry && !(*bounds.entry == items.front())) {
    Fault(number, "differs from its parent entry");
  }
  // Stops at the first disorder, since the bound test below takes the last item for the largest.
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (CompareKeys(items[i - 1].key(), items[i].key()) >= 0) {
      return Fault(number, "holds items out of order at " + std::to_string(i));
    }
  }
  if (bounds.next_key && CompareKeys(items.back().key(), *bounds.next_key) >= 0) {
    Fault(number, "reaches past the next entry of its parent");
  }
}

void ConsistencyWalk::CheckRegions() {
  const FileHeader& h = store_.header_;
  for (int k = 1; k <= kMaxClass; ++k) {
    const std::int32_t blocks = h.Blocks(k);
    // Asking count first keeps the lookup from adding an empty entry.
    const std::int32_t found = pages_per_class_.count(k) ? pages_per_class_[k] : 0;
    if (blocks != found) {
      faults_.push_back("region " + std::to_string(k) + " has " + std::to_string(blocks) +
                        " blocks but " + std::to_string(found) + " pages");
    }
  }
}

}  // namespace norvane::store
