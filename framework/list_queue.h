#pragma once
// A list queue: the program's in-memory list of fixed records, kept from a
// queue buffer whose fields are program variables, and shown by a list
// control that reads its rows on demand through the control's format.
// Each entry keeps the buffer's bytes and the row's view position, held at
// its own length rather than in a fixed 1,024-byte field, so a row of the
// people browse costs its 66 bytes and its position.
//
// FieldVariable binds a control to any variable (a record field, a queue
// field) shown and taken through the control's display picture.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list_source.h"
#include "ui/variable.h"
#include "expr/value_ref.h"
#include "text/pictures.h"

namespace norvane::framework {

// Compiled pictures by their text, so that drawing a cell compiles nothing.
class PictureCache {
 public:
  const views::Picture& get(std::string_view text) const;

 private:
  mutable std::map<std::string, views::Picture, std::less<>> pictures_;
};

// A value as a control shows it through a picture, trailing blanks removed;
// an empty picture shows the value's own text.
std::string DisplayThrough(const views::Picture& picture, bool empty_picture, const views::ValueRef& value);

class FieldVariable final : public ui::Variable {
 public:
  explicit FieldVariable(const views::ValueRef& field) : field_(field) {}
  std::string Display(std::string_view picture) const override;
  bool Accept(std::string_view screen_text, std::string_view picture) override;

 private:
  views::ValueRef field_;
  PictureCache pictures_;
};

class ListQueue final : public ui::ListSource {
 public:
  // The queue buffer: `size` bytes at `buffer`, and its view-position field.
  ListQueue(void* buffer, std::size_t size, std::string& view_position);

  // Declares the next field of the queue (fields are numbered from 1 in the
  // order they are added); it must lie within the buffer.
  void add_field(const views::ValueRef& field, std::string_view name);

  int records() const { return static_cast<int>(entries_.size()); }
  void add() { insert(records() + 1); }
  // Inserts the buffer as entry `position` (1-based; beyond the end appends).
  void insert(int position);
  // Copies entry `position` into the buffer; false when there is none.
  bool fetch(int position);
  // Rewrites or deletes the entry fetched last (the current entry).
  void update();
  void remove();
  void free();
  std::string field_name(int n) const;
  const std::string& view_position(int position) const { return entries_.at(position - 1).position; }

  // ---- ListSource ----------------------------------------------------------------
  int RowCount() const override { return records(); }
  int FieldCount() const override { return static_cast<int>(fields_.size()); }
  std::string CellText(int row, int field, std::string_view picture) const override;
  long CellNumber(int row, int field) const override;

 private:
  struct Entry {
    std::string bytes;
    std::string position;
  };
  struct Field {
    views::ValueRef ref;  // in the buffer
    std::size_t offset;
    std::string name;
  };
  views::ValueRef in_entry(const Entry& entry, const Field& field) const;
  void give_up(Entry&& entry);

  char* buffer_;
  std::size_t size_;
  std::string& view_position_;
  std::vector<Field> fields_;
  std::vector<Entry> entries_;
  // Entries given up, whose texts keep their room: a page read again into
  // the list allocates nothing. A page's worth is enough; a whole loaded
  // list is not kept.
  static constexpr std::size_t kMostSpares = 256;
  std::vector<Entry> spares_;
  int current_ = 0;
  PictureCache pictures_;
};

}  // namespace norvane::framework
