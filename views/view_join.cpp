/*
 * Runs a nested loop over child cursors and supplies a cleared row where an outer-joined child has
 * none. A join's position record is its children's records end to end, so writing, resetting and
 * re-reading walk the children in the same order. The outer join puts a flag in front of its
 * child's record to tell a cleared row from a real one. A restart or a reset sets the state from
 * which the next fetch goes on.
 */
#include "views/view_join.h"

#include "views/view_conditions.h"

namespace norvane::views {

JoinCursor::JoinCursor(std::vector<std::unique_ptr<Cursor>> children)
    : children_(std::move(children)) {}

void JoinCursor::Restart() {
  for (auto& child : children_) child->Restart();
  level_ = 0;
}

int JoinCursor::Fetch() {
  for (;;) {
    const int error = children_[level_]->Fetch();
    if (error == 0) {
      if (level_ + 1 == children_.size()) return 0;
      // The child is restarted only once its parent's row is read, since its bounds may depend on
      // that row.
      children_[++level_]->Restart();
      continue;
    }
    // An end at level 0 ends the join; any other error leaves level_ as it is.
    if (error != kEndOfRows || level_ == 0) return error;
    --level_;
  }
}

int JoinCursor::AppendPosition(std::string& record) {
  for (auto& child : children_) {
    if (int error = child->AppendPosition(record)) return error;
  }
  return 0;
}

int JoinCursor::ResetTo(PositionReader& position, bool exact) {
  for (auto& child : children_) {
    if (int error = child->ResetTo(position, exact)) return error;
  }
  // The next fetch advances the deepest child, as it does after a fetched row.
  level_ = children_.size() - 1;
  return 0;
}

int JoinCursor::Reread(PositionReader& position) {
  for (auto& child : children_) {
    if (int error = child->Reread(position)) return error;
  }
  return 0;
}

void JoinCursor::ClearBuffers() {
  for (auto& child : children_) child->ClearBuffers();
}

void JoinCursor::SetDirection(Direction direction) {
  for (auto& child : children_) child->SetDirection(direction);
}

bool JoinCursor::Owns(const ValueRef& variable) const {
  for (const auto& child : children_)
    if (child->Owns(variable)) return true;
  return false;
}

void JoinCursor::AddCondition(ExprTree condition) {
  for (ExprTree& conjunct : SplitConjuncts(std::move(condition))) {
    std::vector<ValueRef> variables;
    CollectVariables(*conjunct, variables);
    std::size_t target = 0;
    for (const ValueRef& variable : variables) {
      for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->Owns(variable)) {
          // A conjunct on children 0 and 2 goes to 2, where both rows are present.
          target = std::max(target, i);
          break;
        }
      }
    }
    children_[target]->AddCondition(std::move(conjunct));
  }
}

void JoinCursor::ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) {
  for (auto& child : children_) child->ForEachFile(visit);
}

void OuterJoinCursor::Restart() {
  child_->Restart();
  child_rows_ = false;
  cleared_row_ = false;
}

int OuterJoinCursor::Fetch() {
  for (;;) {
    if (int error = FetchRow()) return error;
    if (AllTrue(conditions_)) return 0;
  }
}

int OuterJoinCursor::FetchRow() {
  if (cleared_row_) return kEndOfRows;
  const int error = child_->Fetch();
  if (error == 0) {
    // Set before Fetch tests the conditions, so a child row they reject still rules out the
    // cleared row.
    child_rows_ = true;
    return 0;
  }
  if (error != kEndOfRows || child_rows_) return error;
  child_->ClearBuffers();
  cleared_row_ = true;
  return 0;
}

int OuterJoinCursor::AppendPosition(std::string& record) {
  if (cleared_row_) {
    AppendFlag(record, kClearedRow);
    return 0;
  }
  AppendFlag(record, kChildRow);
  return child_->AppendPosition(record);
}

int OuterJoinCursor::ResetTo(PositionReader& position, bool exact) {
  std::uint8_t flag = 0;
  if (int error = position.ReadFlag(flag)) return error;
  child_rows_ = flag == kChildRow;
  // With cleared_row_ set, the next fetch returns kEndOfRows and the parent moves on.
  cleared_row_ = !child_rows_;
  if (cleared_row_) {
    child_->ClearBuffers();
    return 0;
  }
  return child_->ResetTo(position, exact);
}

int OuterJoinCursor::Reread(PositionReader& position) {
  std::uint8_t flag = 0;
  if (int error = position.ReadFlag(flag)) return error;
  if (flag == kChildRow) return child_->Reread(position);
  child_->ClearBuffers();
  return 0;
}

}  // namespace norvane::views
