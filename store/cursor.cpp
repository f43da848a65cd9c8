/*
 * Answers from the remembered page while its version and the key there still match, and otherwise
 * searches the tree by key and remembers the new place. Setting an item drops the place, so the
 * next read searches.
 */
#include "store/cursor.h"

#include "store/page_store.h"

namespace norvane::store {

std::optional<Item> Cursor::Current() {
  return store_.Guarded([&]() -> std::optional<Item> {
    store_.BeginForPages();
    if (item_.key().empty()) return std::nullopt;
    if (page_version_ != 0) {
      Page* page = store_.cache_.Find(page_number_);
      if (page && page->version == page_version_ && index_ < page->items.size() &&
          page->items[index_].key() == item_.key()) {
        return Item::Of(page->items[index_]);
      }
    }
    Tree::Position where;
    const std::optional<ItemView> found = store_.tree_.Find(item_.key(), &where);
    store_.AfterOperation();
    if (!found) {
      page_version_ = 0;
      return std::nullopt;
    }
    page_number_ = where.page->number;
    page_version_ = where.page->version;
    index_ = where.index;
    return Item::Of(*found);
  });
}

void Cursor::SetTo(const Item& item) {
  item_ = item;
  page_version_ = 0;
}

void Cursor::InsertHere(const Item& item) {
  store_.Insert(item);
  SetTo(item);
}

void Cursor::DeleteCurrent() {
  store_.Delete(item_.key());
  // item_ still holds the deleted key, which is all this search needs; with nothing below it, the
  // empty item makes Current return none.
  std::optional<Item> previous = store_.FindLastBelow(item_.key());
  SetTo(previous ? *previous : Item{});
}

}  // namespace norvane::store
