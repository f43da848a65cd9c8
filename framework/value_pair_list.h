#pragma once
// Lists of value cells that refer to program variables, compared and copied
// in either direction: a view's range limits, a browse's field bindings and
// reset fields, the linking fields of a relation.
//
// A `ValuePairList` entry is a pair (LEFT, RIGHT); a `BufferedPairList`
// entry also has a BUFFER cell, a value of the right cell's type that the
// list holds itself. Comparisons use the runtime's typed comparison of two
// values, assignments its conversions (expr/value_ref.h).

#include <memory>
#include <string>
#include <vector>

#include "expr/value_ref.h"

namespace norvane::framework {

// One cell: a reference to a program variable, or a value of its own.
class ValueCell {
 public:
  ValueCell() = default;
  // Refers to `variable`, which must outlive the cell.
  static ValueCell Refer(const views::ValueRef& variable);
  // Holds a value of the same type and size as `like`, copied from it or cleared.
  static ValueCell HoldCopy(const views::ValueRef& like);
  static ValueCell HoldCleared(const views::ValueRef& like);

  const views::ValueRef& ref() const { return ref_; }

 private:
  views::ValueRef ref_;
  std::unique_ptr<char[]> bytes_;     // the held storage of a record-type value
  std::unique_ptr<std::string> text_; // the held storage of a dynamic text
};

struct ValuePair {
  ValueCell LEFT;
  ValueCell RIGHT;
  ValueCell BUFFER;  // used by BufferedPairList only
};

class ValuePairList {
 public:
  ValuePairList() = default;
  ValuePairList(ValuePairList&&) = default;
  ValuePairList& operator=(ValuePairList&&) = default;
  virtual ~ValuePairList() = default;

  void init() { LIST.clear(); }
  void kill() { LIST.clear(); }
  // Both cells refer to the given variables.
  virtual void add_pair(const views::ValueRef& left, const views::ValueRef& right);
  // LEFT refers to the variable; RIGHT holds a copy of its current value.
  void add_item(const views::ValueRef& variable);

  bool equal() const;  // every LEFT equals its RIGHT
  void assign_left_to_right();
  void assign_right_to_left();
  void clear_left();
  void clear_right();

  std::vector<ValuePair> LIST;

 protected:
  virtual void append(ValueCell left, ValueCell right);
};

class BufferedPairList : public ValuePairList {
 public:
  bool equal_right_buffer() const;
  bool equal_left_buffer() const;
  void assign_right_to_buffer();
  void assign_left_to_buffer();
  void assign_buffer_to_right();
  void assign_buffer_to_left();

 protected:
  // Also creates BUFFER as a cleared value of the right cell's type.
  void append(ValueCell left, ValueCell right) override;
};

}  // namespace norvane::framework
