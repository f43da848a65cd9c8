#include "store/btree.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "store/internal_errors.h"
#include "store/prefetch.h"
#include "store/stored_items.h"

namespace norvane::store {
namespace {

using internal_error::Fail;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Far above any real tree: two entries a page give 2^40 items at this height.
constexpr std::uint8_t kMaxLevel = 40;
// A page that a run of items in order fills up leaves this share of its
// items (one in three) as room for later inserts.
constexpr std::size_t kRunRoomShare = 3;

// The first of `count` ascending numbers from `first` that is not below
// `value` (`count` when all are). Written so that the compiler chooses
// between the halves with a conditional move: a search within a page then
// costs no mispredicted branches. Both places the next step may look at are
// fetched ahead, so that the memory waits of the steps overlap.
std::size_t FirstNotBelow(const std::uint64_t* first, std::size_t count, std::uint64_t value) {
  if (count == 0) return 0;
  const std::uint64_t* base = first;
  while (count > 1) {
    const std::size_t half = count / 2;
    __builtin_prefetch(base + half / 2);
    __builtin_prefetch(base + half + half / 2);
    base = base[half] < value ? base + half : base;
    count -= half;
  }
  return static_cast<std::size_t>(base - first) + (*base < value);
}

// FirstNotBelow for the search of a page: numbers that rise evenly (record
// numbers above all) give away where `value` lies, so the first look goes
// where the value would stand between the first and last numbers. When the
// answer is there, the search has read three places instead of one per
// halving; otherwise the halves continue on the side the look left.
std::size_t FirstNotBelowGuessing(const std::uint64_t* first, std::size_t count, std::uint64_t value) {
  if (count < 8) return FirstNotBelow(first, count, value);
  const std::uint64_t low = first[0];
  const std::uint64_t high = first[count - 1];
  if (value <= low) return 0;
  if (value > high) return count;
  // The answer lies in [1, count - 1].
  const double share = static_cast<double>(value - low) / static_cast<double>(high - low);
  const std::size_t guess =
      std::clamp<std::size_t>(static_cast<std::size_t>(share * static_cast<double>(count - 1) + 0.5), 1, count - 1);
  if (first[guess] < value) return guess + 1 + FirstNotBelow(first + guess + 1, count - guess - 1, value);
  if (first[guess - 1] < value) return guess;
  return 1 + FirstNotBelow(first + 1, guess - 1, value);
}

// The first index in [low, high) whose key is above `key` (at or above for
// `below`), comparing the items' keys; `high` when there is none.
std::size_t FirstAboveByKeys(const Page& page, std::string_view key, bool below, std::size_t low,
                             std::size_t high) {
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = CompareKeys(page.items[middle].key(), key);
    if (order < 0 || (order == 0 && !below)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The index of the last item of `page` at or below `key` (strictly below for
// `below`); kNone when there is none. A key that does not begin with what all
// the page's keys share lies before or after all of them; otherwise the search
// compares the prefixes after the shared bytes, and the items' keys only among
// those whose prefix ties with the key's.
std::size_t LastAtOrBelow(Page& page, std::string_view key, bool below) {
  // A page searched only a few times after it was read is searched by its
  // keys alone: working out its prefixes would cost more than the searches
  // they save. Most leaves of a large file changed here and there are: a
  // record is found, found again to be changed, and written.
  if (!page.KeyPrefixesCurrent() && page.searches_by_keys < kSearchesByKeys) {
    ++page.searches_by_keys;
    const std::size_t above = FirstAboveByKeys(page, key, below, 0, page.items.size());
    return above == 0 ? kNone : above - 1;
  }
  const std::vector<std::uint64_t>& prefixes = page.KeyPrefixes();
  const std::string_view shared = page.key_shared;
  const std::size_t skip = shared.size();
  if (skip != 0) {
    const std::string_view head = key.substr(0, skip);
    if (head != shared) return CompareKeys(head, shared) < 0 ? kNone : prefixes.size() - 1;
  }
  const std::uint64_t prefix = KeyPrefix(key.substr(skip));
  // The first index whose key is above `key` (at or above for `below`):
  // past the smaller prefixes, then through the tying ones by their keys.
  std::size_t low = FirstNotBelowGuessing(prefixes.data(), prefixes.size(), prefix);
  std::size_t high = low;
  if (page.prefix_exact_tail == key.size() - skip) {
    // Prefixes as exact as keys: an equal one is the key's own item.
    high = low < prefixes.size() && prefixes[low] == prefix && !below ? low + 1 : low;
    low = high;
  } else if (low < prefixes.size() && prefixes[low] == prefix) {
    high = prefix == UINT64_MAX ? prefixes.size()
                                : low + FirstNotBelow(prefixes.data() + low, prefixes.size() - low, prefix + 1);
  }
  const std::size_t above = FirstAboveByKeys(page, key, below, low, high);
  return above == 0 ? kNone : above - 1;
}

}  // namespace

Page& Tree::Child(Page& parent, std::size_t index) {
  Page& child = pages_.FetchChild(parent, index);
  if (child.level + 1 != parent.level) Fail(internal_error::kChildNotFound);
  return child;
}

bool Tree::Descend(std::string_view key, Bound bound, std::vector<Step>& path, std::uint8_t stop_level) {
  path.clear();
  std::int32_t root = 0;
  if (!pages_.Root(root)) return false;
  Page* page = &pages_.FetchRoot(root);
  for (;;) {
    const std::size_t index = LastAtOrBelow(*page, key, bound == Bound::kBelow);
    path.push_back({page, index});
    if (page->level <= stop_level) break;
    if (index == kNone) Fail(internal_error::kChildNotFound);
    page = &Child(*page, index);
  }
  return page->level == stop_level;
}

// A find that needs no position stops above the leaves: the page store may
// hold the leaf by its stored image alone, which is then searched as it is.
std::optional<ItemView> Tree::Find(std::string_view key, Position* where) {
  if (key.empty()) return std::nullopt;
  if (where == nullptr) {
    if (const PrefetchedFind* start = NextPrefetched(key)) return FindInChild(*start->parent, start->index, key);
  }
  Descend(key, Bound::kAtOrBelow, path_, where ? 0 : 1);
  if (path_.empty()) return std::nullopt;
  const Step& last = path_.back();
  if (!last.page->is_leaf()) {
    if (last.index == kNone) Fail(internal_error::kChildNotFound);
    return FindInChild(*last.page, last.index, key);
  }
  if (last.index == kNone) return std::nullopt;
  const ItemView item = last.page->items[last.index];
  if (item.key() != key) return std::nullopt;
  if (where) *where = {last.page, last.index};
  return item;
}

// Finds come in the order of the keys prefetched, but for keys a caller
// passes over: the next few are looked at.
const Tree::PrefetchedFind* Tree::NextPrefetched(std::string_view key) {
  constexpr std::size_t kLookAhead = 3;
  if (next_prefetched_ == prefetched_.size() || pages_.Departures() != prefetched_departures_) return nullptr;
  const std::size_t end = std::min(prefetched_.size(), next_prefetched_ + kLookAhead);
  for (std::size_t i = next_prefetched_; i < end; ++i) {
    const PrefetchedFind& start = prefetched_[i];
    if (start.key != key) continue;
    next_prefetched_ = i + 1;
    return start.parent->version == start.version ? &start : nullptr;
  }
  return nullptr;
}

// An image that does not read is decoded, which reports what is wrong.
std::optional<ItemView> Tree::FindInChild(Page& parent, std::size_t index, std::string_view key) {
  const PageSource::LeafToFind leaf = pages_.FetchLeafToFind(parent, index);
  Page* page = leaf.page;
  if (page == nullptr) {
    ItemView found;
    switch (FindStoredItem(leaf.image, key, found_, found)) {
      case PackedFind::kFound: return found;
      case PackedFind::kAbsent: return std::nullopt;
      case PackedFind::kMalformed: page = &Child(parent, index); break;
    }
  }
  if (page->level + 1 != parent.level) Fail(internal_error::kChildNotFound);
  std::size_t at = 0;
  if (!FindInLeaf(*page, key, at)) return std::nullopt;
  return page->items[at];
}

bool Tree::FindInLeaf(Page& leaf, std::string_view key, std::size_t& index) {
  if (!leaf.is_leaf()) return false;
  const std::size_t at = LastAtOrBelow(leaf, key, false);
  if (at == kNone || leaf.items[at].key() != key) return false;
  index = at;
  return true;
}

std::optional<ItemView> Tree::FindLastBelow(std::string_view key, Position* where) {
  if (key.empty() || !Descend(key, Bound::kBelow, path_)) return std::nullopt;
  const Step& leaf = path_.back();
  if (leaf.index == kNone) Fail(internal_error::kChildNotFound);
  const ItemView item = leaf.page->items[leaf.index];
  if (item.key().empty()) return std::nullopt;
  if (CompareKeys(item.key(), key) >= 0) Fail(internal_error::kChildNotFound);
  if (where) *where = {leaf.page, leaf.index};
  return item;
}

std::optional<ItemView> Tree::FindNextAbove(std::string_view key, Position* where) {
  if (!Descend(key, Bound::kAtOrBelow, path_)) return std::nullopt;
  std::size_t depth = path_.size() - 1;
  std::size_t next = path_[depth].index == kNone ? 0 : path_[depth].index + 1;
  // Climb while the page is used up, then take the leftmost path of the next child.
  while (next >= path_[depth].page->items.size()) {
    if (depth == 0) return std::nullopt;
    --depth;
    next = path_[depth].index + 1;
  }
  Page* page = path_[depth].page;
  while (!page->is_leaf()) {
    page = &Child(*page, next);
    next = 0;
  }
  // Damaged separators could lead anywhere; the answer must lie above `key`.
  if (next >= page->items.size() || CompareKeys(page->items[next].key(), key) <= 0) {
    Fail(internal_error::kChildNotFound);
  }
  if (where) *where = {page, next};
  return page->items[next];
}

void Tree::Prefetch(const std::vector<std::string>& keys) {
  prefetched_.clear();
  next_prefetched_ = 0;
  std::int32_t root = 0;
  if (keys.empty() || !pages_.Root(root)) return;
  prefetched_departures_ = pages_.Departures();
  std::vector<Page*> pages(keys.size(), &pages_.FetchRoot(root));
  std::vector<std::size_t> found(keys.size(), kNone);
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Page* page = pages[i];
      if (page == nullptr) continue;
      const std::size_t index = LastAtOrBelow(*page, keys[i], false);
      if (page->is_leaf()) {
        found[i] = index;
        if (index != kNone) PrefetchLines(page->items.PlaceOf(index), 1);
        continue;
      }
      Page* child = index == kNone ? nullptr : pages_.NotedChild(*page, index);
      if (child) PrefetchLines(child, 3);
      if (index != kNone && page->level == 1) {
        prefetched_.push_back({keys[i], page, index, page->version});
        if (!child) pages_.PrefetchLeafImage(*page, index);
      }
      pages[i] = child;
      deeper = deeper || child != nullptr;
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (pages[i] && found[i] != kNone) PrefetchLines(pages[i]->items[found[i]].data, 2);
  }
}

std::optional<ItemView> Tree::Search(Seek seek, std::string_view key, Position* where) {
  switch (seek) {
    case Seek::kFind: return Find(key, where);
    case Seek::kLastBelow: return FindLastBelow(key, where);
    case Seek::kNextAbove: return FindNextAbove(key, where);
  }
  return std::nullopt;
}

void Tree::CreateRoot() {
  Page& root = pages_.NewPage(0);
  root.items.insert(0, ItemView{});
  root.RecomputeFullSize();
  pages_.SetRoot(root.number);
}

void Tree::Insert(ItemView item) {
  if (InsertUnlessPresent(item)) Fail(internal_error::kDuplicateKey);
}

// The leaf where `item` is or would go (a new tree gets its root). From a
// hint the path holds the leaf alone, which serves as long as the item
// needs no split.
Tree::Step& Tree::LeafForInsert(ItemView item) {
  const std::string_view key = item.key();
  if (LeafHint* hint = HintFor(item)) {
    // Items in order go after the leaf's last one, which one comparison shows.
    const PageItems& items = hint->leaf->items;
    const bool after_last = !items.empty() && CompareKeys(items.back().key(), key) < 0;
    path_.assign(1, after_last ? Step{hint->leaf, items.size() - 1, true}
                               : Step{hint->leaf, LastAtOrBelow(*hint->leaf, key, false)});
    insert_hint_ = hint;
    return path_.back();
  }
  if (!Descend(key, Bound::kAtOrBelow, path_)) {
    CreateRoot();
    Descend(key, Bound::kAtOrBelow, path_);
  }
  NoteHint();
  return path_.back();
}

// A current hint whose leaf takes `item` without splitting: the item's key
// lies from the leaf's first item to below the hint's bound. (A leaf's first
// item changes only with its version.)
Tree::LeafHint* Tree::HintFor(ItemView item) {
  const std::uint64_t departures = pages_.Departures();
  // The hint used last first: runs of inserts go on where they were.
  if (insert_hint_ && Takes(*insert_hint_, item, departures)) return insert_hint_;
  for (LeafHint& hint : hints_) {
    if (&hint != insert_hint_ && Takes(hint, item, departures)) return &hint;
  }
  return nullptr;
}

// The bounds first: they are the hint's own and spare a look at the leaf.
bool Tree::Takes(const LeafHint& hint, ItemView item, std::uint64_t departures) {
  const std::string_view key = item.key();
  if (hint.leaf == nullptr || CompareKeys(key, hint.lower) < 0) return false;
  if (hint.bounded && CompareKeys(key, hint.upper) >= 0) return false;
  if (hint.departures != departures || hint.leaf->version != hint.version) return false;
  return !hint.leaf->NeedsSplitWith(item);
}

// Notes the leaf of the path just descended with its bound: the entry after
// the one followed in the deepest branch that has one.
void Tree::NoteHint() {
  Page* leaf = path_.back().page;
  LeafHint* hint = nullptr;
  for (LeafHint& held : hints_) {
    if (held.leaf == leaf) hint = &held;
  }
  if (hint == nullptr) {
    hint = &hints_[next_hint_];
    next_hint_ = (next_hint_ + 1) % hints_.size();
  }
  hint->leaf = leaf;
  hint->version = leaf->version;
  hint->lower.assign(leaf->items.empty() ? std::string_view() : leaf->items.front().key());
  hint->departures = pages_.Departures();
  hint->bounded = false;
  for (std::size_t depth = path_.size() - 1; depth-- > 0;) {
    const Step& step = path_[depth];
    if (step.index + 1 < step.page->items.size()) {
      hint->upper.assign(step.page->items[step.index + 1].key());
      hint->bounded = true;
      break;
    }
  }
  insert_hint_ = hint;
}

bool Tree::Holds(const Step& leaf, std::string_view key) {
  return leaf.index != kNone && !leaf.above && leaf.page->items[leaf.index].key() == key;
}

// Adds `item` after the leaf's item, then splits along the path as needed.
void Tree::InsertAtLeaf(Step& leaf, ItemView item) {
  const std::size_t at = leaf.index == kNone ? 0 : leaf.index + 1;
  Page& page = *leaf.page;
  page.full_size += page.ItemCost(item);
  page.InsertItem(at, item);
  pages_.Changed(page);
  // The leaf keeps its hint; a split below changes its version again.
  if (insert_hint_ && insert_hint_->leaf == &page) insert_hint_->version = page.version;
  SplitAlongPath(path_.size());
}

std::optional<ItemView> Tree::InsertUnlessPresent(ItemView item) {
  Step& leaf = LeafForInsert(item);
  if (Holds(leaf, item.key())) return leaf.page->items[leaf.index];
  InsertAtLeaf(leaf, item);
  return std::nullopt;
}

// An item of the same length takes the new bytes where it stands, unless it
// is the first of its page (its parent entry is a copy of it).
void Tree::Put(ItemView item) {
  Step& leaf = LeafForInsert(item);
  if (!Holds(leaf, item.key())) {
    InsertAtLeaf(leaf, item);
    return;
  }
  if (leaf.index != 0 && leaf.page->items[leaf.index].size() == item.size()) {
    leaf.page->items.replace(leaf.index, item);
    pages_.Changed(*leaf.page);
    return;
  }
  Delete(item.key());
  Insert(item);
}

bool Tree::FindCopies(std::string_view key, std::vector<Position>& copies) {
  copies.clear();
  if (key.empty() || !Descend(key, Bound::kAtOrBelow, path_) || !Holds(path_.back(), key)) return false;
  const ItemView item = path_.back().page->items[path_.back().index];
  for (std::size_t depth = path_.size(); depth-- > 0;) {
    const Step& step = path_[depth];
    if (!(step.page->items[step.index] == item)) Fail(internal_error::kParentEntryMissing);
    copies.push_back({step.page, step.index});
    if (step.index != 0) break;  // the parent's entry copies only a first item
  }
  return true;
}

// Splits, from the deepest up, the first `depth_count` pages of the path
// that have grown beyond the split rule.
void Tree::SplitAlongPath(std::size_t depth_count) {
  for (std::size_t depth = depth_count; depth-- > 0;) {
    Page* parent = depth == 0 ? nullptr : path_[depth - 1].page;
    const std::size_t index = depth == 0 ? 0 : path_[depth - 1].index;
    SplitIfNeeded(*path_[depth].page, parent, index);
  }
}

void Tree::InsertEntry(Page& parent, std::size_t at, ItemView smallest, std::int32_t child) {
  parent.InsertItem(at, smallest);
  parent.ForgetChildPages();
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at), child);
  parent.full_size += parent.ItemCost(smallest);
}

void Tree::RemoveEntry(Page& parent, std::size_t at) {
  parent.full_size -= parent.ItemCost(parent.items[at]);
  parent.EraseItem(at);
  parent.ForgetChildPages();
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(at));
}

// Moves the root's contents into a new page of the same level and makes the
// root a page one level higher with a single entry for it.
Page& Tree::PushRootDown(Page& root) {
  Page& child = pages_.NewPage(root.level);
  child.items = std::move(root.items);
  root.ForgetKeyPrefixes();
  root.ForgetChildPages();
  child.children = std::move(root.children);
  child.full_size = root.full_size;
  child.last_insert = root.last_insert;
  child.run_inserts = root.run_inserts;
  root.items.clear();
  root.children.clear();
  root.level = static_cast<std::uint8_t>(root.level + 1);
  root.full_size = kPageHeaderBytes;
  InsertEntry(root, 0, child.items.front(), child.number);
  pages_.Changed(root);
  return child;
}

// Whether items [from, to) of `page` would make a page within the split rule.
bool Tree::RangeFits(const Page& page, std::size_t from, std::size_t to) {
  std::uint32_t size = kPageHeaderBytes;
  for (std::size_t i = from; i < to; ++i) size += page.ItemCost(page.items[i]);
  return !Page::NeedsSplitAt(size, to - from);
}

// Where SplitOff cuts `page`. A page taking a run of items in order (records
// appended, a key built from sorted entries) is cut so that the pages the run
// passes end two thirds full: items that follow the run in the page leave at
// once, cut just after the newest item (or just before it when the items up
// to it are too many); at the page's end, the newest third of its items goes
// on with the run. Middle cuts would leave those pages half empty, and full
// pages would split at nearly every later insert among their items (a key
// built full splits at almost every change of a record afterwards). Any
// other page is cut at its middle; the middle item joins the half with fewer
// items, and when they tie the half away from the page's latest insertion,
// so that the half that grows keeps room: otherwise items arriving in order
// into pages of two (items of several kilobytes) would split every page on
// their path each time, and the tree would grow a level per item.
std::size_t Tree::SplitPoint(const Page& page) {
  const std::size_t n = page.items.size();
  if (page.run_inserts >= 2) {
    const std::size_t after_newest = page.last_insert + 1;
    const std::size_t run_cut = after_newest < n ? after_newest : n - std::max<std::size_t>(1, n / kRunRoomShare);
    for (const std::size_t cut : {run_cut, page.last_insert}) {
      if (cut > 0 && cut < n && RangeFits(page, 0, cut) && RangeFits(page, cut, n)) return cut;
    }
  }
  const std::size_t middle = n / 2;
  const std::size_t below = middle;
  const std::size_t above = n - middle - 1;
  const bool middle_stays = below < above || (below == above && page.last_insert > middle);
  return middle_stays ? middle + 1 : middle;
}

Page& Tree::SplitOff(Page& page) {
  const std::size_t cut = SplitPoint(page);
  Page& upper = pages_.NewPage(page.level);
  if (page.last_insert >= cut) {  // the run goes on in the upper half
    upper.last_insert = page.last_insert - cut;
    upper.run_inserts = std::exchange(page.run_inserts, 0);
    upper.items.reserve(cut + 1, page.items.live_bytes());  // as much as this page took, most likely
  }
  page.items.MoveTailTo(cut, upper.items);
  // The room of a half that left would stay unused a long while.
  if (cut <= page.items.capacity() / 2) page.items.shrink_to_fit();
  page.ForgetKeyPrefixes();
  if (!page.is_leaf()) {
    page.ForgetChildPages();
    upper.children.assign(page.children.begin() + static_cast<std::ptrdiff_t>(cut), page.children.end());
    page.children.resize(cut);
  }
  page.RecomputeFullSize();
  upper.RecomputeFullSize();
  pages_.Changed(page);
  return upper;
}

void Tree::SplitIfNeeded(Page& page, Page* parent, std::size_t index) {
  if (!page.NeedsSplit()) return;
  if (page.items.size() < 2) Fail(internal_error::kUnsplittablePage);
  if (parent == nullptr) {
    // Entries too long to share a page (only a damaged file holds such items)
    // would make the tree grow without end.
    if (page.level >= kMaxLevel) Fail(internal_error::kUnsplittablePage);
    Page& child = PushRootDown(page);
    SplitIfNeeded(child, &page, 0);
    SplitIfNeeded(page, nullptr, 0);
    return;
  }
  Page& upper = SplitOff(page);
  InsertEntry(*parent, index + 1, upper.items.front(), upper.number);
  pages_.Changed(*parent);
  SplitIfNeeded(upper, parent, index + 1);
  SplitIfNeeded(page, parent, index);
}

bool Tree::Delete(std::string_view key) {
  if (key.empty() || !Descend(key, Bound::kAtOrBelow, path_)) return false;
  Step& leaf = path_.back();
  if (leaf.index == kNone || leaf.page->items[leaf.index].key() != key) return false;
  Page& page = *leaf.page;
  page.full_size -= page.ItemCost(page.items[leaf.index]);
  page.EraseItem(leaf.index);
  pages_.Changed(page);
  // Bring the parent entries in line on the way back up.
  std::size_t alive = path_.size();  // the pages of the path still in the tree
  for (std::size_t depth = path_.size() - 1; depth > 0; --depth) {
    Page& child = *path_[depth].page;
    Page& parent = *path_[depth - 1].page;
    const std::size_t index = path_[depth - 1].index;
    if (child.items.empty()) {
      RemoveEntry(parent, index);
      pages_.Changed(parent);
      pages_.FreePage(child);
      alive = depth;
    } else if (!(parent.items[index] == child.items.front())) {
      parent.full_size -= parent.ItemCost(parent.items[index]);
      parent.ReplaceItem(index, child.items.front());
      parent.full_size += parent.ItemCost(parent.items[index]);
      pages_.Changed(parent);
    } else {
      break;
    }
  }
  // A longer entry can have pushed a parent over the split rule.
  SplitAlongPath(alive);
  return true;
}

void Tree::Renumber(Page& page, std::int32_t number) {
  std::int32_t root = 0;
  if (pages_.Root(root) && root == page.number) {
    pages_.SetRoot(number);
    return;
  }
  // A page that a delete has just emptied is on its way out: its parent's
  // entry for it is gone, or goes next, once the delete reaches that level.
  if (page.items.empty()) return;
  RenumberChild(page.items.front().key(), page.level, page.number, number);
}

void Tree::RenumberChild(std::string_view smallest, std::uint8_t level, std::int32_t old_number,
                         std::int32_t number) {
  const std::uint8_t parent_level = static_cast<std::uint8_t>(level + 1);
  std::vector<Step> path;
  if (!Descend(smallest, Bound::kAtOrBelow, path, parent_level)) {
    Fail(internal_error::kParentNotFound);
  }
  Step& step = path.back();
  if (step.index == kNone || step.page->children[step.index] != old_number) {
    Fail(internal_error::kParentEntryMissing);
  }
  step.page->children[step.index] = number;
  pages_.ChildChanged(*step.page, step.index);
}

}  // namespace norvane::store
