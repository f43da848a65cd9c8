#pragma once
// Pages by page number: an open-addressing hash table (linear probing,
// deletion by shifting back), so that finding a cached page costs one or two
// memory reads even with thousands of pages cached.

#include <cstdint>
#include <vector>

#include "store/page.h"

namespace norvane::store {

class PageTable {
 public:
  Page* Find(std::int32_t number) const;
  // `page` must not be in the table under its number yet.
  void Insert(Page* page);
  void Erase(std::int32_t number);
  void Clear();
  std::size_t size() const { return count_; }

 private:
  std::size_t Home(std::int32_t number) const;
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void Grow();

  std::vector<Page*> slots_;  // a power of two in size, at most half full
  std::size_t count_ = 0;
};

}  // namespace norvane::store
