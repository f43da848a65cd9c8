/*
 * Settles conditions decidable before the scan, offers the rest to the child to narrow its reads,
 * and still tests those on each fetched row.
 */
#include "views/view_filter_cursor.h"

#include "expr/partial.h"
#include "views/view_conditions.h"

namespace norvane::views {

void FilterCursor::AddCondition(ExprTree condition) {
  // Levels as the plan gave them: 0 for what is known before the scan.
  switch (DecideAtLevel(*condition, 0)) {
    case Decision::kTrue: return;
    case Decision::kFalse: never_ = true; return;
    case Decision::kUnknown: break;
  }
  const OwnsVariable in_file = [this](const ValueRef& variable) { return child_->Owns(variable); };
  if (auto candidate = FindRangeCandidate(*condition, in_file)) child_->AcceptRange(*candidate);
  // Comes before the move, which takes the tree out of `condition`; a file cursor's kept rows go
  // on pointing at this node.
  child_->NoteCondition(*condition);
  conditions_.push_back(std::move(condition));
}

int FilterCursor::Fetch() {
  if (never_) return kEndOfRows;
  for (;;) {
    // End of rows is a nonzero code too, so it leaves the loop here.
    if (int error = child_->Fetch()) return error;
    if (AllTrue(conditions_)) return 0;
  }
}

}  // namespace norvane::views
