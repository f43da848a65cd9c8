#pragma once
// The built dynamic indexes of an open file: an INDEX declared without
// components gets its order from BUILDdyn, and its entries live in a
// private store in memory until the file is closed.

#include <cstdint>
#include <map>
#include <memory>

#include "store/page_store.h"
#include "store/record_layout.h"

namespace norvane::store {

struct DynamicIndex {
  KeyDescription key;  // with the components of the build
  std::shared_ptr<PageStore> entries;
  std::uint32_t count = 0;
};

class DynamicIndexes {
 public:
  // The built index of key `number`; null when it has not been built.
  const DynamicIndex* Find(std::uint8_t number) const {
    auto found = indexes_.find(number);
    return found == indexes_.end() ? nullptr : &found->second;
  }
  // A new build replaces the index of its key.
  void Forget(std::uint8_t number) { indexes_.erase(number); }
  void Keep(DynamicIndex index) {
    const std::uint8_t number = index.key.number;
    indexes_.insert_or_assign(number, std::move(index));
  }
  void Clear() { indexes_.clear(); }

 private:
  std::map<std::uint8_t, DynamicIndex> indexes_;  // by key number
};

}  // namespace norvane::store
