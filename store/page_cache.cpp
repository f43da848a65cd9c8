#include "store/page_cache.h"

#include <utility>

namespace norvane::store {
namespace {

constexpr std::size_t kKeepAtLeast = 20;

}  // namespace

void PageCache::List::PushBack(Page* page) {
  page->listed_bytes = page->HeapBytes();
  bytes += page->listed_bytes;
  page->list_prev = tail;
  page->list_next = nullptr;
  (tail ? tail->list_next : head) = page;
  tail = page;
  ++count;
}

void PageCache::List::Unlink(Page* page) {
  (page->list_prev ? page->list_prev->list_next : head) = page->list_next;
  (page->list_next ? page->list_next->list_prev : tail) = page->list_prev;
  page->list_prev = page->list_next = nullptr;
  --count;
  bytes -= page->listed_bytes;
}

PageCache::~PageCache() { Clear(); }

Page* PageCache::Find(std::int32_t number) {
  Page* page = table_.Find(number);
  if (page) page->used = true;
  return page;
}

Page* PageCache::Add(std::unique_ptr<Page> owned) {
  Page* page = owned.release();
  table_.Insert(page);
  if (page->dirty) {
    AddDirty(page);
  } else {
    clean_.PushBack(page);
  }
  return page;
}

std::unique_ptr<Page> PageCache::Unlink(Page* page) {
  ++departures_;
  table_.Erase(page->number);
  if (page->dirty) {
    RemoveDirty(page);
  } else {
    clean_.Unlink(page);
  }
  return std::unique_ptr<Page>(page);
}

void PageCache::AddDirty(Page* page) {
  page->dirty_slot = dirty_.size();
  dirty_.push_back(page);
  dirty_measured_.push_back(page->HeapBytes());
  dirty_bytes_ += dirty_measured_.back();
  NoteToMeasure(page->dirty_slot);
}

// The last changed page takes the slot of the one leaving.
void PageCache::RemoveDirty(Page* page) {
  const std::size_t slot = page->dirty_slot;
  dirty_bytes_ -= dirty_measured_[slot];
  Page* last = dirty_.back();
  dirty_[slot] = last;
  dirty_measured_[slot] = dirty_measured_.back();
  last->dirty_slot = slot;
  dirty_.pop_back();
  dirty_measured_.pop_back();
  if (last != page) NoteToMeasure(slot);
}

void PageCache::MeasureDirty() {
  for (const std::size_t slot : remeasure_) {
    if (slot >= dirty_.size()) continue;
    const std::size_t bytes = dirty_[slot]->HeapBytes();
    dirty_bytes_ += bytes - dirty_measured_[slot];
    dirty_measured_[slot] = bytes;
  }
  remeasure_.clear();
  ShareBudget();
}

void PageCache::Remove(Page* page) {
  ++generation_;
  Unlink(page);
}

std::unique_ptr<Page> PageCache::TakeSpare() {
  std::unique_ptr<Page> page;
  if (spares_.empty()) {
    page = std::make_unique<Page>();
  } else {
    page = std::move(spares_.back());
    spares_.pop_back();
    spare_bytes_ -= page->HeapBytes();
    std::string image = std::move(page->image);
    *page = Page();
    page->image = std::move(image);  // its room serves the next block read
  }
  if (!spare_items_.empty()) {
    page->items = std::move(spare_items_.back());
    spare_items_.pop_back();
  }
  return page;
}

void PageCache::KeepSpare(std::unique_ptr<Page> page) {
  KeepSpareItems(page->items);
  const std::size_t bytes = page->HeapBytes();
  if (spares_.size() >= kSpares && spare_bytes_ + bytes > clean_budget_ / 16) return;
  spare_bytes_ += bytes;
  spares_.push_back(std::move(page));
}

void PageCache::KeepSpareItems(PageItems& items) {
  if (spare_items_.size() < kSpareItems) spare_items_.push_back(std::move(items));
  items = PageItems();
}

void PageCache::Renumber(Page* page, std::int32_t number) {
  ++generation_;
  table_.Erase(page->number);
  page->number = number;
  shelf_.Remove(number);  // a block taken anew holds no page the shelf could keep
  table_.Insert(page);
}

// The page changes after it is marked: it is measured again at the next
// MeasureDirty.
void PageCache::MarkDirty(Page* page) {
  ++generation_;
  if (!page->dirty) {
    clean_.Unlink(page);
    page->dirty = true;
    AddDirty(page);
    return;
  }
  NoteToMeasure(page->dirty_slot);
}

void PageCache::MarkClean(Page* page) {
  if (!page->dirty) return;
  RemoveDirty(page);
  page->dirty = false;
  clean_.PushBack(page);
}

void PageCache::Clear() {
  ++generation_;
  ++departures_;
  table_.Clear();
  while (Page* page = clean_.head) {
    clean_.Unlink(page);
    delete page;
  }
  for (Page* page : dirty_) delete page;
  dirty_.clear();
  dirty_measured_.clear();
  dirty_bytes_ = 0;
  remeasure_.clear();
  ShareBudget();
  shelf_.Clear();
}

// While the clean pages and the shelf together take more than `bytes`,
// decoded pages leave while they take more than an eighth of the budget (or
// the shelf is empty), else the shelf's images. A few pages always stay.
void PageCache::EvictDownTo(std::size_t bytes) {
  const std::size_t decoded_floor = clean_budget_ / 8;
  while (held_bytes() > bytes) {
    const bool decoded_may_go = clean_.count > kKeepAtLeast;
    if (decoded_may_go && (clean_.bytes > decoded_floor || shelf_.count() == 0)) {
      EvictOldestDecoded();
    } else if (!shelf_.EvictOne()) {
      break;
    }
  }
}

// The oldest page is looked at: when it was used since it was last looked
// at, it moves to the recent end with its use forgotten (a page used again
// and again stays, without the cost of reordering the list at every use);
// otherwise it leaves, a leaf that holds its stored image going to the
// shelf.
void PageCache::EvictOldestDecoded() {
  Page* oldest = clean_.head;
  if (std::exchange(oldest->used, false)) {
    clean_.Unlink(oldest);
    clean_.PushBack(oldest);
    return;
  }
  if (oldest->is_leaf() && oldest->image_current) shelf_.Put(oldest->number, oldest->image);
  KeepSpare(Unlink(oldest));
}

std::vector<Page*> PageCache::DirtyPages() const { return dirty_; }

}  // namespace norvane::store
