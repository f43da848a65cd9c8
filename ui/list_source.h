#pragma once
// What a list control displays: the rows of a queue, read through this
// interface whenever the list draws. The list never copies rows.

#include <string>
#include <string_view>

namespace norvane::ui {

class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int RowCount() const = 0;
  virtual int FieldCount() const = 0;
  // Field `field` (1-based) of row `row` (1-based) shown through the column's
  // display picture (empty: the field's own form).
  virtual std::string CellText(int row, int field, std::string_view picture) const = 0;
  // The field as a number (icon numbers, colours).
  virtual long CellNumber(int row, int field) const = 0;
};

}  // namespace norvane::ui
