#pragma once
// Ordering rows beyond what a key delivers. A group node splits the rows of
// its child into groups of equal values of the ORDER terms the child
// delivers; an order node sorts each group on the remaining terms with a
// sort cursor and serves the groups one after the other. With no delivered
// terms the whole child is one group.
//
// The group node keeps, for the current group, the positions of its first
// and last rows in the child's forward order; it moves to the next group
// in either direction by re-reading the group's edge row and reading one row
// further, so the child's sequence may be disturbed while a group is served.

#include <memory>
#include <string>
#include <vector>

#include "views/view_cursor.h"
#include "views/view_sort_cursor.h"

namespace norvane::views {

class GroupCursor : public Cursor {
 public:
  GroupCursor(std::unique_ptr<Cursor> child, const std::vector<OrderTerm>& terms,
              std::size_t delivered);

  // Compares two values of a delivered term as the child orders them.
  int CompareDelivered(const Value& a, const Value& b) const {
    return CompareValue(a, b, folded_);
  }

  // Moves to the next group in the current direction: its first row is in
  // the buffers and is the next fetch's. kEndOfRows when there is none.
  int Advance();
  const std::vector<Value>& group_values() const { return values_; }
  // The position record of the group's first row in forward order.
  const std::string& first_row_position() const { return edges_[1]; }

  void Restart() override;
  // The rows of the current group; kEndOfRows at the group's end.
  int Fetch() override;
  int AppendPosition(std::string& record) override;
  // Starts a group at the row of the position: the next fetch returns it.
  int ResetTo(PositionReader& position, bool exact) override;
  int Reread(PositionReader& position) override { return child_->Reread(position); }
  void ClearBuffers() override { child_->ClearBuffers(); }
  void SetDirection(Direction direction) override;
  std::int64_t Count() override { return child_->Count(); }
  int PositionByValues(const std::vector<Value>& values) override;
  bool Owns(const ValueRef& variable) const override { return child_->Owns(variable); }
  void AddCondition(ExprTree condition) override { child_->AddCondition(std::move(condition)); }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override {
    child_->ForEachFile(visit);
  }

 private:
  enum class State { kFresh, kFirstPending, kInGroup, kGroupEnd };

  int BeginGroup();
  std::vector<Value> TermValues() const;
  static std::size_t Side(Direction direction) { return direction == Direction::kForward ? 0 : 1; }

  std::unique_ptr<Cursor> child_;
  const std::vector<OrderTerm>& terms_;
  std::size_t delivered_;
  bool folded_;
  Direction direction_ = Direction::kForward;
  State state_ = State::kFresh;
  bool child_ended_ = false;  // the child ran out in the current direction
  std::vector<Value> values_;
  std::string current_;       // position record of the row in the buffers
  std::string edges_[2];      // last and first row of the group in forward order
};

class OrderCursor : public Cursor {
 public:
  OrderCursor(std::unique_ptr<GroupCursor> group, const std::vector<OrderTerm>& terms,
              std::size_t delivered);

  void Restart() override;
  int Fetch() override;
  // The position of the group's first row, then the sort cursor's row index.
  int AppendPosition(std::string& record) override;
  int ResetTo(PositionReader& position, bool exact) override;
  int Reread(PositionReader& position) override { return ResetTo(position, true); }
  void ClearBuffers() override { group_->ClearBuffers(); }
  void SetDirection(Direction direction) override;
  std::int64_t Count() override { return group_->Count(); }
  int PositionByValues(const std::vector<Value>& values) override;
  bool Owns(const ValueRef& variable) const override { return group_->Owns(variable); }
  void AddCondition(ExprTree condition) override { group_->AddCondition(std::move(condition)); }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override {
    group_->ForEachFile(visit);
  }

 private:
  int SortGroup(Direction direction);

  std::unique_ptr<GroupCursor> group_;
  const std::vector<OrderTerm>& terms_;
  std::size_t delivered_;
  Direction direction_ = Direction::kForward;
  std::unique_ptr<SortCursor> sort_;
  std::vector<Value> seek_values_;  // captured values still to be sought
};

}  // namespace norvane::views
