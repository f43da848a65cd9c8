#include "store/page_cache.h"

#include <utility>

namespace norvane::store {
namespace {

constexpr std::size_t kKeepAtLeast = 20;

}  // namespace

void PageCache::List::PushBack(Page* page) {
  page->listed_bytes = page->full_size;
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
}

// The last changed page takes the slot of the one leaving.
void PageCache::RemoveDirty(Page* page) {
  Page* last = dirty_.back();
  dirty_[page->dirty_slot] = last;
  last->dirty_slot = page->dirty_slot;
  dirty_.pop_back();
}

void PageCache::Remove(Page* page) {
  ++generation_;
  Unlink(page);
}

std::unique_ptr<Page> PageCache::TakeSpare() {
  if (spares_.empty()) return std::make_unique<Page>();
  std::unique_ptr<Page> page = std::move(spares_.back());
  spares_.pop_back();
  PageItems items = std::move(page->items);
  *page = Page{};
  page->items = std::move(items);
  return page;
}

void PageCache::Renumber(Page* page, std::int32_t number) {
  ++generation_;
  table_.Erase(page->number);
  page->number = number;
  table_.Insert(page);
}

void PageCache::MarkDirty(Page* page) {
  ++generation_;
  if (page->dirty) return;
  clean_.Unlink(page);
  page->dirty = true;
  AddDirty(page);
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
}

// While the clean pages together are larger than the budget, the oldest
// goes, unless it was used since it was last looked at: then it moves to the
// recent end with its use forgotten (a page used again and again stays,
// without the cost of reordering the list at every use). A few always stay.
void PageCache::Evict() {
  while (clean_.count > kKeepAtLeast && clean_.bytes > clean_budget_) {
    Page* oldest = clean_.head;
    if (std::exchange(oldest->used, false)) {
      clean_.Unlink(oldest);
      clean_.PushBack(oldest);
      continue;
    }
    std::unique_ptr<Page> evicted = Unlink(oldest);
    if (spares_.size() < kSpares) spares_.push_back(std::move(evicted));
  }
}

std::vector<Page*> PageCache::DirtyPages() const { return dirty_; }

}  // namespace norvane::store
