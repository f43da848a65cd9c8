/*
 * Moves fixed-size records between one shared buffer and a vector of byte copies, and reads single
 * cells for a list control straight out of those copies. A field is declared once against the
 * buffer, and its offset then finds the same field in a stored entry. insert and fetch choose the
 * current entry that update and remove work on; remove and free leave none. Entries given up go to
 * a spare pool, which insert draws on before it makes a new one.
 */
#include "framework/list_queue.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/text_rules.h"

namespace norvane::framework {

const views::Picture& PictureCache::get(std::string_view text) const {
  auto found = pictures_.find(text);
  // Map elements stay where they are as others are added, so a returned reference outlives later
  // lookups.
  if (found == pictures_.end()) found = pictures_.emplace(std::string(text), views::CompilePicture(text)).first;
  return found->second;
}

std::string DisplayThrough(const views::Picture& picture, bool empty_picture, const views::ValueRef& value) {
  return std::string(platform::TrimRight(empty_picture ? value.Text() : views::FormatValue(picture, value.Text())));
}

// ---- FieldVariable ---------------------------------------------------------------------

std::string FieldVariable::Display(std::string_view picture) const {
  return DisplayThrough(pictures_.get(picture), picture.empty(), field_);
}

bool FieldVariable::Accept(std::string_view screen_text, std::string_view picture) {
  // A text picture takes what was typed as it stands; the others read it back.
  const views::Picture& compiled = pictures_.get(picture);
  const bool as_typed = picture.empty() || compiled.kind == views::PictureKind::kString;
  field_.Assign(as_typed ? std::string(screen_text) : views::DeformatText(compiled, screen_text));
  return true;
}

// ---- ListQueue ---------------------------------------------------------------------------

ListQueue::ListQueue(void* buffer, std::size_t size, std::string& view_position)
    : buffer_(static_cast<char*>(buffer)), size_(size), view_position_(view_position) {}

void ListQueue::add_field(const views::ValueRef& field, std::string_view name) {
  const char* address = static_cast<const char*>(field.address());
  // in_entry adds this offset to an entry's bytes, which are as long as the buffer, so a field
  // outside the buffer would be read from beyond them.
  if (address < buffer_ || address + field.storage_size() > buffer_ + size_)
    throw std::logic_error("a list queue field lies outside its buffer");
  fields_.push_back(Field{field, static_cast<std::size_t>(address - buffer_), std::string(name)});
}

void ListQueue::insert(int position) {
  // With 5 entries, position 9 becomes 6 and appends, and 0 becomes 1.
  const int at = std::clamp(position, 1, records() + 1);
  const auto place = entries_.begin() + (at - 1);
  Entry* entry = nullptr;
  if (spares_.empty()) {
    entry = &*entries_.emplace(place);
  } else {
    entry = &*entries_.insert(place, std::move(spares_.back()));
    spares_.pop_back();
  }
  // assign writes into the room a spare's strings already have; putting new strings in their place
  // would lose it.
  entry->bytes.assign(buffer_, size_);
  entry->position.assign(view_position_);
  current_ = at;
}

bool ListQueue::fetch(int position) {
  // On failure the buffer, the view position and the current entry stay as they were.
  if (position < 1 || position > records()) return false;
  const Entry& entry = entries_[position - 1];
  std::memcpy(buffer_, entry.bytes.data(), size_);
  view_position_ = entry.position;
  current_ = position;
  return true;
}

void ListQueue::update() {
  // After remove or free the current entry is 0, so this does nothing until the next fetch or
  // insert.
  if (current_ < 1 || current_ > records()) return;
  entries_[current_ - 1] = Entry{std::string(buffer_, size_), view_position_};
}

void ListQueue::remove() {
  if (current_ < 1 || current_ > records()) return;
  give_up(std::move(entries_[current_ - 1]));
  entries_.erase(entries_.begin() + (current_ - 1));
  current_ = 0;
}

void ListQueue::free() {
  // The page read last took the spares: the entries become the spares whole.
  if (spares_.empty()) {
    spares_.swap(entries_);
    // A freed list of 1000 rows leaves 256 spares; the rest are released.
    if (spares_.size() > kMostSpares) spares_.resize(kMostSpares);
  } else {
    for (Entry& entry : entries_) give_up(std::move(entry));
  }
  entries_.clear();
  current_ = 0;
}

void ListQueue::give_up(Entry&& entry) {
  if (spares_.size() < kMostSpares) spares_.push_back(std::move(entry));
}

std::string ListQueue::field_name(int n) const {
  return n >= 1 && n <= FieldCount() ? fields_[n - 1].name : std::string();
}

views::ValueRef ListQueue::in_entry(const Entry& entry, const Field& field) const {
  // The cast only satisfies ValueRef's constructor: both callers just read through the result.
  return views::ValueRef(field.ref.type(), const_cast<char*>(entry.bytes.data()) + field.offset, field.ref.size(),
                         field.ref.decimals());
}

std::string ListQueue::CellText(int row, int field, std::string_view picture) const {
  if (row < 1 || row > records() || field < 1 || field > FieldCount()) return {};
  return DisplayThrough(pictures_.get(picture), picture.empty(), in_entry(entries_[row - 1], fields_[field - 1]));
}

long ListQueue::CellNumber(int row, int field) const {
  if (row < 1 || row > records() || field < 1 || field > FieldCount()) return 0;
  return in_entry(entries_[row - 1], fields_[field - 1]).Integer();
}

}  // namespace norvane::framework
