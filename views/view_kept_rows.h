#pragma once
// The conditions of a file cursor's filter in the form its driver takes them
// (drivers/row_condition.h), so that a driver that keeps its rows elsewhere
// (a database server) sends only the rows the filter can keep. What cannot be
// put in that form exactly, or as a condition that holds for every row the
// filter keeps, is left out; the filter still tests every row, so handing
// the conditions over never changes the rows of the view.

#include <optional>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/row_condition.h"
#include "expr/node.h"

namespace norvane::views {

class KeptRows {
 public:
  explicit KeptRows(drivers::FileDeclaration& file) : file_(file) {}

  // A condition the filter above the cursor tests on every row; it must
  // outlive this object.
  void Note(const ExprNode& condition) { noted_.push_back(&condition); }

  // The noted conditions with their values as they are now; null when the
  // file's driver does not test them or none can be handed over.
  const drivers::RowCondition* Evaluate();
  // After Evaluate: every noted condition went over whole, so the driver
  // keeps the file's key range itself, in its own order of the key.
  bool complete() const { return complete_; }

 private:
  std::optional<drivers::RowCondition> Translate(const ExprNode& node, bool negated);
  std::optional<drivers::RowCondition> Comparison(const ExprNode& node, bool negated) const;
  std::optional<drivers::RowCondition> Begins(const ExprNode& node) const;
  // The field of the file that a side names, possibly under UPPER; the
  // leaf's field, upper flag and is_text set from it.
  bool FieldSide(const ExprNode& side, drivers::RowCondition& leaf) const;
  // The value of a side known for the whole scan into the leaf; false when
  // it depends on the file's row or cannot be compared as the field is.
  bool ValueSide(const ExprNode& side, drivers::RowCondition& leaf) const;

  drivers::FileDeclaration& file_;
  std::vector<const ExprNode*> noted_;
  bool texts_as_bytes_ = false;  // the locale's order is the byte order
  bool complete_ = false;
  drivers::RowCondition evaluated_;
};

}  // namespace norvane::views
