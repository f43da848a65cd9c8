#include "store/page_store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/os_error.h"
#include "drivers/error_codes.h"
#include "store/internal_errors.h"
#include "store/page_image.h"

namespace norvane::store {
namespace {

using internal_error::Fail;

}  // namespace

std::size_t ConfiguredCacheBudget() {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kMostMiB = std::size_t{1} << 20;  // a terabyte: far beyond any file
  const char* setting = std::getenv("NORVANE_STORE_CACHE");
  if (setting == nullptr || *setting == '\0') return kDefaultCacheBudget;
  std::size_t mib = 0;
  const char* end = setting + std::strlen(setting);
  const auto [stop, error] = std::from_chars(setting, end, mib);
  if (error != std::errc() || stop != end || mib > kMostMiB) return kDefaultCacheBudget;
  return mib * kMiB;
}

int PageStore::Open(const std::string& name, const OpenOptions& options,
                    std::unique_ptr<PageStore>& out) {
  out.reset();
  if (name.empty()) return drivers::error::kInvalidFilename;
  if ((options.mode & platform::kAccessMask) == platform::kAccessWrite) return drivers::error::kAccessDenied;
  const unsigned mode = options.mode;
  std::unique_ptr<platform::File> file;
  const int rc = platform::File::Open(
      name, mode, options.create_if_missing ? platform::Create::kIfMissing : platform::Create::kNo,
      file);
  if (rc != 0) return drivers::error::Open(rc);

  std::unique_ptr<PageStore> store(new PageStore());
  store->locks_ = std::make_unique<AccessLocks>(*file);
  store->file_ = std::make_unique<StoreFile>(std::move(file), options.owner);
  store->transaction_check_ = options.transaction_check;
  store->cache_.set_budget(options.cache_budget);
  store->dirty_budget_ = options.dirty_budget;
  const unsigned sharing = mode & platform::kShareMask;
  store->read_only_ = (mode & platform::kAccessMask) == platform::kAccessRead;
  store->shared_ = sharing == 0 || sharing == platform::kShareDenyNone;
  store->deny_write_owner_ = sharing == platform::kShareDenyWrite;
  try {
    if (const int begun = store->BeginAccess(); begun != 0) return begun;
    if (const int ended = store->EndAccess(); ended != 0) return ended;
  } catch (const drivers::ConsistencyFailure&) {
    return drivers::error::kInvalidDataFile;
  }
  out = std::move(store);
  return 0;
}

std::unique_ptr<PageStore> PageStore::CreateInMemory() {
  std::unique_ptr<PageStore> store(new PageStore());
  store->memory_only_ = true;
  store->write_access_ = true;
  store->header_loaded_ = true;
  return store;
}

PageStore::~PageStore() {
  cache_.Clear();
  locks_.reset();
}

// ---------------------------------------------------------------- pages

void PageStore::AfterOperation() {
  cache_.MeasureDirtyInBatches();
  SpillIfOverBudget();
  cache_.Trim();
}

Page& PageStore::FetchRoot(std::int32_t number) {
  if (root_page_ && root_page_departures_ == cache_.departures() && root_page_->number == number) {
    root_page_->used = true;
    return *root_page_;
  }
  root_page_ = &Fetch(number);
  root_page_departures_ = cache_.departures();
  return *root_page_;
}

// Descents go through the parent's noted child pointers, which spares a
// look-up in the page table per level while no page has left the cache
// (pages leave only between operations, or when a page is freed).
Page& PageStore::FetchChild(Page& parent, std::size_t index) {
  if (Page* child = NotedChild(parent, index)) {
    child->used = true;
    return *child;
  }
  if (!ChildPagesCurrent(parent)) {
    parent.child_pages.assign(parent.children.size(), nullptr);
    parent.child_pages_departures = cache_.departures();
  }
  Page& child = Fetch(parent.children[index]);
  parent.child_pages[index] = &child;
  return child;
}

// While the cache has room, leaves are decoded as for any fetch. Once it is
// crowded, a leaf not decoded already is searched in its stored image: the
// one on the shelf, or its block read onto the shelf (most such leaves of a
// large file are searched once or twice before they leave again).
PageSource::LeafToFind PageStore::FetchLeafToFind(Page& parent, std::size_t index) {
  if (Page* child = NotedChild(parent, index)) {
    child->used = true;
    return {child, {}};
  }
  const std::int32_t number = parent.children[index];
  if (cache_.Crowded()) {
    // A page on the shelf is not in the cache.
    if (std::optional<std::string_view> image = cache_.shelf().Find(number)) return {nullptr, *image};
    if (!cache_.Find(number)) {
      if (std::optional<std::string_view> image = ReadLeafToShelf(number)) return {nullptr, *image};
    }
  }
  return {&FetchChild(parent, index), {}};
}

void PageStore::PrefetchLeafImage(Page& parent, std::size_t index) {
  cache_.shelf().Prefetch(parent.children[index]);
}

// The block's image goes onto the shelf when it is the page's by its own
// offset and stored size; else it is left for decoding, which tells what
// is wrong with it.
std::optional<std::string_view> PageStore::ReadLeafToShelf(std::int32_t number) {
  if (number < 0 || memory_only_) return std::nullopt;
  ReadPageBlock(number, leaf_block_);
  const std::string_view image = leaf_block_;
  if (ImageOffset(image) != PageOffset(number) || ImageBlockSize(image) != image.size()) return std::nullopt;
  cache_.shelf().Put(number, image);
  return cache_.shelf().Find(number);
}

Page* PageStore::NotedChild(Page& parent, std::size_t index) {
  if (!ChildPagesCurrent(parent) || index >= parent.child_pages.size()) return nullptr;
  return parent.child_pages[index];
}

// Whether the parent's noted child pointers still hold.
bool PageStore::ChildPagesCurrent(const Page& parent) const {
  return parent.child_pages_departures == cache_.departures() &&
         parent.child_pages.size() == parent.children.size();
}

// A page read from its block keeps the image the block holds, as does a
// page a commit wrote: a leaf leaving the cache can then wait on the shelf,
// and a page that only moves is written again as it stands.
Page& PageStore::Fetch(std::int32_t number) {
  if (Page* cached = cache_.Find(number)) {
    if (cached->spilled) Refill(*cached);
    return *cached;
  }
  std::unique_ptr<Page> page = ReadImage(number);
  DecodePage(page->image, number, *page);
  page->version = next_version_++;
  return *cache_.Add(std::move(page));
}

// A page to be, holding the image its block holds: the shelf's, else the
// block's.
std::unique_ptr<Page> PageStore::ReadImage(std::int32_t number) {
  if (number < 0 || memory_only_) Fail(internal_error::kChildNotFound);
  std::unique_ptr<Page> page = cache_.TakeSpare();
  if (!cache_.shelf().Take(number, page->image)) ReadPageBlock(number, page->image);
  // The room of a far larger page read before would count against the budget.
  if (page->image.capacity() > 2 * page->image.size()) page->image.shrink_to_fit();
  page->number = number;
  page->image_current = true;
  return page;
}

// The whole block of page `number`, of the size its class gives.
void PageStore::ReadPageBlock(std::int32_t number, std::string& out) {
  const std::size_t length = static_cast<std::size_t>(header_.ClassOfPage(number)) * kUnit;
  if (ReadBlock(PageOffset(number), length, out) != 0) Fail(internal_error::kReadFailed);
}

int PageStore::ReadBlock(std::uint64_t home, std::size_t length, std::string& out) {
  std::uint64_t offset = home;
  if (auto it = redo_map_.find(static_cast<std::uint32_t>(home)); it != redo_map_.end()) {
    offset = it->second.log_offset;
  }
  out.resize(length);
  std::size_t got = 0;
  const int rc = file_->Read(offset, out.data(), length, got);
  if (rc != 0) return rc;
  if (got != length) Fail(internal_error::kShortRead);
  return 0;
}

Page& PageStore::NewPage(std::uint8_t level) {
  auto page = std::make_unique<Page>();
  page->number = next_temporary_--;
  page->level = level;
  page->dirty = true;
  page->version = next_version_++;
  dirty_ = true;
  return *cache_.Add(std::move(page));
}

// A changed page is encoded again when it is written: its old image goes,
// so that it takes no room among the changed pages.
void PageStore::Changed(Page& page) {
  MarkChanged(page);
  DropImage(page);
}

// Marks the page changed; its image stays, for the caller to keep current.
void PageStore::MarkChanged(Page& page) {
  cache_.MarkDirty(&page);
  page.version = next_version_++;
  dirty_ = true;
}

void PageStore::DropImage(Page& page) {
  std::string().swap(page.image);
  page.image_current = false;
}

// The child numbers lie outside the compressed part of an image: a current
// image takes the new number in place instead of being encoded again.
void PageStore::ChildChanged(Page& page, std::size_t index) {
  if (!page.image_current) {
    Changed(page);
    return;
  }
  MarkChanged(page);
  SetImageChild(page.image, index, page.children[index]);
}

void PageStore::FreePage(Page& page) {
  const std::int32_t number = page.number;
  const int k = page.block_class;
  cache_.Remove(&page);
  dirty_ = true;
  if (number >= 0) Regions(header_, this).Free(number, k);
}

bool PageStore::Root(std::int32_t& number) {
  number = header_.root;
  return header_.root < 0 || header_.HasPages();
}

void PageStore::SetRoot(std::int32_t number) {
  header_.root = number;
  dirty_ = true;
}

// A moved page is written at its new place; its contents, and so its image
// (which carries its number only once written), stay as they are.
void PageStore::MoveBlock(std::int32_t from, std::int32_t to) {
  // A spilled page's image goes to the new place as it is.
  if (Page* cached = cache_.Find(from); cached && cached->spilled) {
    RenumberPage(*cached, to);
    return;
  }
  Page& page = Fetch(from);
  RenumberPage(page, to);
  if (page.image_current) {
    MarkChanged(page);
  } else {
    Changed(page);
  }
}

void PageStore::RenumberPage(Page& page, std::int32_t number) {
  if (page.spilled) {
    tree_.RenumberChild(page.spill_smallest, page.level, page.number, number);
  } else {
    tree_.Renumber(page, number);
  }
  cache_.Renumber(&page, number);
}

// ---------------------------------------------------------------- items

void PageStore::BeginForPages() {
  if (BeginAccess() != 0) Fail(internal_error::kReadFailed);
}

void PageStore::RequireWrite(int number) {
  if (!write_access_) Fail(number);
}

std::optional<Item> PageStore::Search(Tree::Seek seek, std::string_view key) {
  return Guarded([&] {
    BeginForPages();
    std::optional<Item> found;
    if (const std::optional<ItemView> item = tree_.Search(seek, key)) found = Item::Of(*item);
    AfterOperation();
    return found;
  });
}

std::optional<Item> PageStore::Find(std::string_view key) { return Search(Tree::Seek::kFind, key); }

void PageStore::Prefetch(const std::vector<std::string>& keys) {
  Guarded([&] {
    BeginForPages();
    tree_.Prefetch(keys);
    AfterOperation();
  });
}

std::optional<Item> PageStore::FindLastBelow(std::string_view key) {
  return Search(Tree::Seek::kLastBelow, key);
}

std::optional<Item> PageStore::FindNextAbove(std::string_view key) {
  return Search(Tree::Seek::kNextAbove, key);
}

std::vector<Item> PageStore::ItemsAfter(std::string_view key, std::string_view prefix,
                                        std::size_t limit) {
  std::vector<Item> items;
  Walk(key, prefix, limit, false, items);
  return items;
}

std::vector<Item> PageStore::ItemsBefore(std::string_view key, std::string_view prefix,
                                         std::size_t limit) {
  std::vector<Item> items;
  Walk(key, prefix, limit, true, items);
  return items;
}

void PageStore::ItemsAfter(std::string_view key, std::string_view prefix, std::size_t limit,
                           std::vector<Item>& into) {
  Walk(key, prefix, limit, false, into);
}

void PageStore::ItemsBefore(std::string_view key, std::string_view prefix, std::size_t limit,
                            std::vector<Item>& into) {
  Walk(key, prefix, limit, true, into);
}

// Takes the items of each page in turn from where a search from the last one
// taken lands, until the prefix ends (the empty item ends it backwards). The
// items already in `into` are written over, keeping their room.
void PageStore::Walk(std::string_view key, std::string_view prefix, std::size_t limit,
                     bool backward, std::vector<Item>& into) {
  Guarded([&] {
    BeginForPages();
    std::size_t taken = 0;
    auto take = [&](ItemView item) {
      if (taken < into.size()) {
        into[taken].bytes = item.bytes();
        into[taken].key_length = item.key_length;
      } else {
        into.push_back(Item::Of(item));
      }
      ++taken;
    };
    std::string from(key);
    Tree::Position where;
    bool inside = true;  // not yet past the prefix
    auto next = [&] {
      return backward ? tree_.FindLastBelow(from, &where) : tree_.FindNextAbove(from, &where);
    };
    auto within = [&](ItemView item) { return !item.key().empty() && item.key().starts_with(prefix); };
    while (inside && taken < limit && next()) {
      const PageItems& leaf = where.page->items;
      const std::size_t on_page = std::min(backward ? where.index + 1 : leaf.size() - where.index, limit - taken);
      auto nth = [&](std::size_t n) { return leaf[backward ? where.index - n : where.index + n]; };
      // Keys between two that carry the prefix carry it too: when the last
      // item to take here does, every one before it does.
      const bool all_within = within(nth(on_page - 1)) && within(nth(0));
      for (std::size_t n = 0; n < on_page; ++n) {
        const ItemView item = nth(n);
        inside = all_within || within(item);
        if (!inside) break;
        take(item);
      }
      if (taken != 0) from.assign(into[taken - 1].key());
    }
    into.resize(taken);
    AfterOperation();
  });
}

void PageStore::Insert(Item item) {
  RequireInsertable(item);
  Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kInsertInReadAccess);
    tree_.Insert(item);
    AfterOperation();
  });
}

std::optional<Item> PageStore::InsertUnlessPresent(Item item) {
  RequireInsertable(item);
  return Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kInsertInReadAccess);
    std::optional<Item> existing;
    if (const std::optional<ItemView> found = tree_.InsertUnlessPresent(item)) existing = Item::Of(*found);
    AfterOperation();
    return existing;
  });
}

void PageStore::Put(Item item) {
  RequireInsertable(item);
  Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kInsertInReadAccess);
    tree_.Put(item);
    AfterOperation();
  });
}

// The places an earlier update left the item with `key` and its copies in,
// when they still hold them; `slot` is the remembered place to use for it.
bool PageStore::RememberedPlace(std::string_view key, std::size_t& slot,
                                std::vector<Tree::Position>& copies) {
  copies.clear();
  for (std::size_t i = 0; i < update_places_.size(); ++i) {
    if (update_places_[i].key != key) continue;
    slot = i;
    return StillInPlace(update_places_[i], copies);
  }
  slot = next_update_place_;
  next_update_place_ = (next_update_place_ + 1) % update_places_.size();
  return false;
}

// A cached leaf holding the key holds the item itself (branch pages hold
// copies); other items may have come or gone before it since, as long as it
// has not become the first of its page. The copies must stand where they
// stood, the last of them ending the copies by not being a first item (the
// first entry of the root copies the empty item, which no update reaches).
bool PageStore::StillInPlace(const UpdatePlace& place, std::vector<Tree::Position>& copies) {
  for (const PlaceOnPage& remembered : place.copies) {
    Page* page = cache_.Find(remembered.page);
    const bool leaf = copies.empty();
    if (!page || page->is_leaf() != leaf) return false;
    std::size_t index = remembered.index;
    if (index >= page->items.size() || page->items[index].key() != place.key) {
      if (!leaf || !Tree::FindInLeaf(*page, place.key, index)) return false;
    }
    copies.push_back({page, index});
  }
  return !copies.empty() && copies.back().index != 0;
}

// A value of the same length is written over the old one where it stands,
// and over the parent entries that copy it. That moves no item, so the pages
// keep their versions.
bool PageStore::UpdateValue(std::string_view key, const ValueChange& change) {
  return Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kInsertInReadAccess);
    std::size_t slot = 0;
    std::vector<Tree::Position>& copies = update_copies_;
    if (!RememberedPlace(key, slot, copies) && !tree_.FindCopies(key, copies)) {
      AfterOperation();
      return false;
    }
    const ItemView stored = copies.front().page->items[copies.front().index];
    std::string value = change(stored.value());
    if (key.size() + value.size() > kMaxItemLength) throw std::length_error("item too long for a page");
    if (value.size() != stored.value().size()) {
      tree_.Put(Item::Make(key, value));
    } else {
      UpdatePlace& place = update_places_[slot];
      place.key.assign(key);
      place.copies.clear();
      for (const Tree::Position& copy : copies) {
        copy.page->items.OverwriteValue(copy.index, value);
        cache_.MarkDirty(copy.page);
        DropImage(*copy.page);
        place.copies.push_back({copy.page->number, copy.index});
      }
      dirty_ = true;
    }
    AfterOperation();
    return true;
  });
}

void PageStore::RequireInsertable(const Item& item) {
  if (item.size() > kMaxItemLength || item.key_length > item.size()) {
    throw std::length_error("item too long for a page");
  }
}

bool PageStore::Delete(std::string_view key) {
  return Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kDeleteInReadAccess);
    const bool deleted = tree_.Delete(key);
    AfterOperation();
    return deleted;
  });
}

std::uint64_t PageStore::ChangeStamp() {
  return Guarded([&] {
    BeginForPages();
    return cache_.generation();
  });
}

std::array<std::uint8_t, 4> PageStore::IssueNumber() {
  return Guarded([&] {
    BeginForPages();
    RequireWrite(internal_error::kInsertInReadAccess);
    std::array<std::uint8_t, 4> number = header_.last_number;
    for (int i = 3; i >= 0 && ++number[i] == 0; --i) {
    }
    if (number[0] > kLastNumberHighestFirstByte || number == std::array<std::uint8_t, 4>{}) {
      Fail(internal_error::kNumberExhausted);
    }
    header_.last_number = number;
    dirty_ = true;
    return number;
  });
}

// ---------------------------------------------------------------- access

int PageStore::BeginAccess() {
  return Guarded([&] {
    if (memory_only_ || access_begun_) return 0;
    if (shared_) {
      // While a reader's lease on its slot lasts nothing has been committed:
      // the header and the cache are current.
      if (!write_access_ && header_loaded_ && locks_->ResumeReader()) {
        access_begun_ = true;
        return 0;
      }
      if (write_access_) locks_->UnlockReader();
      const int rc = write_access_ ? locks_->LockWriter() : locks_->LockReader();
      if (rc != 0) return drivers::error::System(rc);
    }
    access_begun_ = true;
    // Unshared files keep their header, unless a writer must first repair.
    if (!shared_ && header_loaded_ && !(write_access_ && disk_header_.log_pending())) return 0;
    const int rc = LoadHeader();
    if (rc != 0) {
      ReleaseAccessLock();
      access_begun_ = false;
    }
    return rc;
  });
}

void PageStore::ReleaseAccessLock() {
  locks_->UnlockReader();
  if (!in_transaction_) locks_->UnlockWriter();
}

int PageStore::EndAccess() {
  int rc = 0;
  if (dirty_ && !in_transaction_ && !failed()) rc = Commit();
  if (access_begun_ && !(in_transaction_ && write_access_)) {
    if (!memory_only_) EndAccessLock();
    access_begun_ = false;
  }
  return rc;
}

// A reader keeps its slot for the rest of its lease; a writer gives its
// lock back.
void PageStore::EndAccessLock() {
  if (write_access_) {
    ReleaseAccessLock();
    return;
  }
  locks_->EndRead();
  if (!in_transaction_) locks_->UnlockWriter();
}

int PageStore::EnterWriteAccess() {
  if (memory_only_ || write_access_) return 0;
  if (read_only_) return drivers::error::kAccessDenied;
  const int rc = EndAccess();
  locks_->UnlockReader();  // a commit needs every reader slot, this one too
  write_access_ = true;
  return rc;
}

int PageStore::LeaveWriteAccess() {
  if (memory_only_ || in_transaction_ || !write_access_) return 0;
  const int rc = EndAccess();
  write_access_ = false;
  return rc;
}

void PageStore::Discard() {
  cache_.Clear();
  dirty_ = false;
  redo_map_.clear();
  pending_home_.clear();
  pending_spilled_home_.clear();
  spill_end_ = 0;
  spilled_count_ = 0;
  phase1_done_ = false;
  if (memory_only_) {
    header_ = FileHeader{};
    return;
  }
  header_loaded_ = false;
  locks_->UnlockCommit();
  locks_->UnlockReader();
  locks_->UnlockWriter();
  access_begun_ = false;
}

void PageStore::ReleaseLocks() {
  if (locks_) locks_->ReleaseAccess();
  access_begun_ = false;
}

int PageStore::Truncate() {
  return Guarded([&] {
    if (memory_only_ || read_only_ || dirty_) return 0;
    const bool was_writing = write_access_;
    if (!was_writing) {
      EndAccess();
      // A writer at work may be using the area past the data end.
      if (shared_ && !locks_->TryLockWriter()) return 0;
      write_access_ = true;
    }
    int rc = BeginAccess();
    if (rc == 0 && on_disk_ && !header_.log_pending()) {
      rc = drivers::error::System(file_->SetSize(header_.DataEnd()));
    }
    if (!was_writing) {
      write_access_ = false;
      locks_->UnlockWriter();
      access_begun_ = false;
    }
    return rc;
  });
}

int PageStore::LockNumber(std::uint32_t number) {
  return memory_only_ ? 0 : locks_->LockNumber(number);
}

int PageStore::UnlockNumber(std::uint32_t number) {
  return memory_only_ ? 0 : locks_->UnlockNumber(number);
}

int PageStore::TestNumber(std::uint32_t number) {
  return memory_only_ ? 0 : locks_->TestNumber(number);
}

int PageStore::FileSize(std::uint64_t& size) {
  size = 0;
  return memory_only_ ? 0 : drivers::error::System(file_->Size(size));
}

}  // namespace norvane::store
