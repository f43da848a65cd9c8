#pragma once
// A full check of a store file's structures: every page of the tree decodes,
// lies in the region of its class and appears once, levels step down by one,
// items are strictly ordered, every branch entry is its child's smallest item
// and bounds the child from above by the next entry, the empty item leads the
// leftmost page of every level, and every block of every region holds a page.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/item.h"

namespace norvane::store {

class PageStore;

class ConsistencyWalk {
 public:
  explicit ConsistencyWalk(PageStore& store) : store_(store) {}
  std::vector<std::string> Run();

 private:
  struct Bounds {
    const Item* entry = nullptr;          // the parent's entry for the page
    const std::string* next_key = nullptr;  // the key of the parent's next entry
    bool leftmost = false;
  };
  void Visit(std::int32_t number, int level, const Bounds& bounds);
  void CheckItems(std::int32_t number, const std::vector<Item>& items, const Bounds& bounds);
  void CheckRegions();
  void Fault(std::int32_t number, const std::string& what);

  PageStore& store_;
  std::vector<std::string> faults_;
  std::set<std::int32_t> seen_;
  std::map<int, std::int32_t> pages_per_class_;
};

}  // namespace norvane::store
