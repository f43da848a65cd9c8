#pragma once
// What the tree needs of the pages of a file: fetching by number, creating,
// marking changed and freeing, and the root number.

#include <cstdint>
#include <string_view>

#include "store/page.h"

namespace norvane::store {

class PageSource {
 public:
  virtual ~PageSource() = default;
  // The page `number`, from the cache or the file; throws ConsistencyFailure.
  virtual Page& Fetch(std::int32_t number) = 0;
  // The root page, whose number Root gave.
  virtual Page& FetchRoot(std::int32_t number) { return Fetch(number); }
  // The child `index` of the branch page `parent`.
  virtual Page& FetchChild(Page& parent, std::size_t index) { return Fetch(parent.children[index]); }
  // For a search that wants one item: the child `index` of the level-1 page
  // `parent`, decoded (`page`) or, when the source holds it by its stored
  // image alone, that image (`page` null), good until the next fetch.
  struct LeafToFind {
    Page* page = nullptr;
    std::string_view image;
  };
  virtual LeafToFind FetchLeafToFind(Page& parent, std::size_t index) { return {&FetchChild(parent, index), {}}; }
  // Brings the start of the stored image of that child into the processor's
  // cache when the source holds the child by its image alone.
  virtual void PrefetchLeafImage(Page& /*parent*/, std::size_t /*index*/) {}
  // That child when it is cached, and its parent holds a pointer to it that
  // still holds; null otherwise. Never reads the file.
  virtual Page* NotedChild(Page& /*parent*/, std::size_t /*index*/) { return nullptr; }
  // A new empty page of `level` with a temporary number, marked changed.
  virtual Page& NewPage(std::uint8_t level) = 0;
  // Marks `page` changed (dirty, new version).
  virtual void Changed(Page& page) = 0;
  // Marks `page` changed where only the number of its child `index` changed.
  virtual void ChildChanged(Page& page, std::size_t /*index*/) { Changed(page); }
  // Frees the block of an emptied page and drops the page.
  virtual void FreePage(Page& page) = 0;
  // A count that changes whenever a page stops being held (freed, or let go
  // by a cache): pointers to pages noted under the same count still hold.
  virtual std::uint64_t Departures() const = 0;
  // The root page number; false when the file has no tree yet.
  virtual bool Root(std::int32_t& number) = 0;
  virtual void SetRoot(std::int32_t number) = 0;
};

}  // namespace norvane::store
