/*
 * Keeps each image in one heap allocation that two structures point to: the table finds it by page
 * number, and the clock chooses which one leaves next. Put enters an image in both and Release
 * takes it out of both, which keeps them and the byte count in step. A find sets the used flag,
 * which spares the image for one pass of the hand.
 */
#include "store/image_shelf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/little_endian.h"
#include "store/page_image.h"
#include "store/prefetch.h"

namespace norvane::store {

// The allocation (its header and the heap's rounding to 16 bytes included)
// and the slots the table and the clock keep for it.
std::size_t ImageShelf::HeapBytesOf(std::size_t size) {
  // 100 stored bytes need 16 + 100 + 8 = 124, rounded up to 128; no allocation counts as less than
  // 32.
  const std::size_t allocation = std::max<std::size_t>(32, (sizeof(Shelved) + size + 8 + 15) / 16 * 16);
  return allocation + 2 * PageTable<Shelved>::kSlotBytes + sizeof(Shelved*);
}

std::optional<std::string_view> ImageShelf::Find(std::int32_t number) {
  Shelved* image = table_.Find(number);
  if (image == nullptr) return std::nullopt;
  image->used = true;
  return std::string_view(image->data(), image->size);
}

void ImageShelf::Prefetch(std::int32_t number) const {
  constexpr std::size_t kLines = 16;
  if (const Shelved* image = table_.Find(number)) PrefetchLines(image, kLines);
}

void ImageShelf::Put(std::int32_t number, std::string_view image) {
  // A whole block may be passed, so the filler beyond its stored size is cut off here. The image
  // must at least reach past its size field.
  const std::size_t stored = std::min<std::size_t>(little_endian::Get16(image, image_field::kStoredSize), image.size());
  void* room = ::operator new(sizeof(Shelved) + stored);
  auto* shelved = new (room) Shelved{number, static_cast<std::uint32_t>(stored), 0, false};
  std::memcpy(shelved->data(), image.data(), stored);
  if (holes_.empty()) {
    shelved->clock_slot = static_cast<std::uint32_t>(clock_.size());
    clock_.push_back(shelved);
  } else {
    shelved->clock_slot = holes_.back();
    holes_.pop_back();
    clock_[shelved->clock_slot] = shelved;
  }
  table_.Insert(shelved);
  bytes_ += HeapBytesOf(stored);
}

bool ImageShelf::Take(std::int32_t number, std::string& block) {
  Shelved* image = table_.Find(number);
  if (image == nullptr) return false;
  const std::string_view stored(image->data(), image->size);
  block.assign(stored);
  block.resize(std::max(ImageBlockSize(stored), stored.size()), kImageFiller);
  Release(image);
  return true;
}

void ImageShelf::Remove(std::int32_t number) {
  if (Shelved* image = table_.Find(number)) Release(image);
}

// The clock hand passes used images, forgetting their use, and lets go of
// the first unused one.
bool ImageShelf::EvictOne() {
  if (table_.size() == 0) return false;
  // Ends within two turns: at least one image is shelved, and the first turn clears the used flags
  // it passes.
  for (;; hand_ = (hand_ + 1) % clock_.size()) {
    Shelved* image = clock_[hand_];
    if (image == nullptr) continue;
    if (image->used) {
      image->used = false;
      continue;
    }
    Release(image);
    return true;
  }
}

void ImageShelf::Clear() {
  for (Shelved* image : clock_) {
    if (image != nullptr) ::operator delete(image);
  }
  clock_.clear();
  holes_.clear();
  table_.Clear();
  hand_ = 0;
  bytes_ = 0;
}

void ImageShelf::Release(Shelved* image) {
  table_.Erase(image->number);
  clock_[image->clock_slot] = nullptr;
  holes_.push_back(image->clock_slot);
  // Must subtract exactly what Put added, and reads the size from the image, so it comes before
  // the delete.
  bytes_ -= HeapBytesOf(image->size);
  ::operator delete(image);
}

}  // namespace norvane::store
