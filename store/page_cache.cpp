#include "store/page_cache.h"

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

int PageCache::Bucket(std::int32_t number) {
  const int b = number % kBuckets;
  return b < 0 ? b + kBuckets : b;
}

void PageCache::Hash(Page* page) { buckets_[Bucket(page->number)][page->number] = page; }

void PageCache::Unhash(Page* page) { buckets_[Bucket(page->number)].erase(page->number); }

void PageCache::MoveToRecentEnd(Page* page) {
  List& list = ListOf(page);
  if (list.tail != page) {
    list.Unlink(page);
    list.PushBack(page);
  }
}

Page* PageCache::Find(std::int32_t number) {
  auto& bucket = buckets_[Bucket(number)];
  auto it = bucket.find(number);
  if (it == bucket.end()) return nullptr;
  MoveToRecentEnd(it->second);
  return it->second;
}

Page* PageCache::Add(std::unique_ptr<Page> owned) {
  Page* page = owned.release();
  Hash(page);
  ListOf(page).PushBack(page);
  return page;
}

std::unique_ptr<Page> PageCache::Unlink(Page* page) {
  Unhash(page);
  ListOf(page).Unlink(page);
  return std::unique_ptr<Page>(page);
}

void PageCache::Remove(Page* page) { Unlink(page); }

std::unique_ptr<Page> PageCache::TakeSpare() {
  if (spares_.empty()) return std::make_unique<Page>();
  std::unique_ptr<Page> page = std::move(spares_.back());
  spares_.pop_back();
  std::vector<Item> items = std::move(page->items);
  *page = Page{};
  page->items = std::move(items);
  return page;
}

void PageCache::Renumber(Page* page, std::int32_t number) {
  Unhash(page);
  page->number = number;
  Hash(page);
}

void PageCache::MarkDirty(Page* page) {
  if (page->dirty) return;
  clean_.Unlink(page);
  page->dirty = true;
  dirty_.PushBack(page);
}

void PageCache::MarkClean(Page* page) {
  if (!page->dirty) return;
  dirty_.Unlink(page);
  page->dirty = false;
  clean_.PushBack(page);
}

void PageCache::Clear() {
  for (List* list : {&clean_, &dirty_}) {
    while (list->head) Remove(list->head);
  }
}

// The least recently used clean pages go while the clean pages together
// are larger than the budget; a few always stay.
void PageCache::Evict() {
  while (clean_.count > kKeepAtLeast && clean_.bytes > clean_budget_) {
    std::unique_ptr<Page> evicted = Unlink(clean_.head);
    if (spares_.size() < kSpares) spares_.push_back(std::move(evicted));
  }
}

std::vector<Page*> PageCache::DirtyPages() const {
  std::vector<Page*> pages;
  pages.reserve(dirty_.count);
  for (Page* page = dirty_.head; page; page = page->list_next) pages.push_back(page);
  return pages;
}

}  // namespace norvane::store
