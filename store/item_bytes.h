#pragma once
// The bytes of one item held outside a page: copies handed out, items to
// insert. A few dozen bytes (most key entries, short records) are kept inside
// the item itself, so that most of them need no heap block; longer items
// keep their bytes on the heap.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace norvane::store {

class ItemBytes {
 public:
  static constexpr std::size_t kInline = 48;

  ItemBytes() = default;
  explicit ItemBytes(std::string_view bytes) { assign(bytes); }
  ItemBytes(const ItemBytes& other) { assign(other); }
  ItemBytes(ItemBytes&& other) noexcept { TakeFrom(other); }
  ItemBytes& operator=(const ItemBytes& other) {
    if (this != &other) assign(other);
    return *this;
  }
  ItemBytes& operator=(ItemBytes&& other) noexcept {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  ItemBytes& operator=(std::string_view bytes) { return assign(bytes); }
  ~ItemBytes() { Free(); }

  char* data() { return on_heap() ? heap_ : inline_; }
  const char* data() const { return on_heap() ? heap_ : inline_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  operator std::string_view() const { return {data(), size_}; }
  std::string_view substr(std::size_t at, std::size_t length = std::string_view::npos) const {
    return std::string_view(*this).substr(at, length);
  }
  bool operator==(const ItemBytes& other) const {
    return std::string_view(*this) == std::string_view(other);
  }

  void reserve(std::size_t capacity) {
    if (capacity > Capacity()) Reallocate(capacity, {});
  }
  ItemBytes& assign(std::string_view bytes) {
    if (bytes.size() > Capacity()) {
      size_ = 0;  // nothing of the old bytes is kept
      Reallocate(bytes.size(), bytes);
    } else if (!bytes.empty()) {
      std::memmove(data(), bytes.data(), bytes.size());
    }
    size_ = static_cast<std::uint32_t>(bytes.size());
    return *this;
  }
  ItemBytes& append(std::string_view more) {
    const std::size_t total = size_ + more.size();
    if (total > Capacity()) {
      Reallocate(std::max(total, 2 * Capacity()), more);
    } else if (!more.empty()) {
      std::memmove(data() + size_, more.data(), more.size());
    }
    size_ = static_cast<std::uint32_t>(total);
    return *this;
  }

 private:
  bool on_heap() const { return capacity_ != 0; }
  std::size_t Capacity() const { return on_heap() ? capacity_ : kInline; }
  // Moves the bytes to a heap block of `capacity`, followed by `tail` (which
  // may lie in the old bytes: they are freed only afterwards).
  void Reallocate(std::size_t capacity, std::string_view tail) {
    char* block = new char[capacity];
    std::memcpy(block, data(), size_);
    if (!tail.empty()) std::memcpy(block + size_, tail.data(), tail.size());
    Free();
    heap_ = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void Free() {
    if (on_heap()) delete[] heap_;
    capacity_ = 0;
  }
  // Takes the whole inline room (or the heap pointer within it) in one
  // fixed-size copy: items move often, as the arrays holding them grow.
  void TakeFrom(ItemBytes& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    std::memcpy(inline_, other.inline_, kInline);
    other.size_ = 0;
    other.capacity_ = 0;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // of the heap block; 0 while the bytes are inline
  union {
    char inline_[kInline];
    char* heap_;
  };
};

}  // namespace norvane::store
