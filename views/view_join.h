#pragma once
// Joins. A join node is a nested loop over its children, the parent first:
// it advances the deepest child; when a child runs out it backs up one level,
// advances the parent and restarts the children below it, so the primary
// file's order drives the view. An outer-join node wraps a child and yields
// one cleared row when the child has no rows for the current parent. The
// filter's conditions on an outer-joined file are tested on the outer
// join's rows, the cleared row included, so that they keep their meaning;
// only the join's own conditions go to the child.

#include <memory>
#include <vector>

#include "views/view_cursor.h"

namespace norvane::views {

class JoinCursor : public Cursor {
 public:
  explicit JoinCursor(std::vector<std::unique_ptr<Cursor>> children);

  void Restart() override;
  int Fetch() override;
  int AppendPosition(std::string& record) override;
  int ResetTo(PositionReader& position, bool exact) override;
  int Reread(PositionReader& position) override;
  void ClearBuffers() override;
  void SetDirection(Direction direction) override;
  std::int64_t Count() override { return -1; }
  int PositionByValues(const std::vector<Value>& values) override {
    return children_.front()->PositionByValues(values);
  }
  bool Owns(const ValueRef& variable) const override;
  // Each conjunct goes to the first child from which on every variable it
  // uses is read (a conjunct without view variables to the first).
  void AddCondition(ExprTree condition) override;
  std::size_t DeliverTerms(const std::vector<OrderTerm>& terms) override {
    return children_.front()->DeliverTerms(terms);
  }
  bool DeliversFoldedTexts() const override { return children_.front()->DeliversFoldedTexts(); }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override;

 private:
  std::vector<std::unique_ptr<Cursor>> children_;
  std::size_t level_ = 0;  // the child the next fetch advances
};

class OuterJoinCursor : public Cursor {
 public:
  explicit OuterJoinCursor(std::unique_ptr<Cursor> child) : child_(std::move(child)) {}

  void Restart() override;
  int Fetch() override;
  int AppendPosition(std::string& record) override;
  int ResetTo(PositionReader& position, bool exact) override;
  int Reread(PositionReader& position) override;
  void ClearBuffers() override { child_->ClearBuffers(); }
  void SetDirection(Direction direction) override { child_->SetDirection(direction); }
  std::int64_t Count() override { return -1; }
  int PositionByValues(const std::vector<Value>&) override { return 0; }
  bool Owns(const ValueRef& variable) const override { return child_->Owns(variable); }
  void AddCondition(ExprTree condition) override { conditions_.push_back(std::move(condition)); }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override {
    child_->ForEachFile(visit);
  }

 private:
  int FetchRow();

  std::unique_ptr<Cursor> child_;
  std::vector<ExprTree> conditions_;
  bool child_rows_ = false;   // the child gave a row for this parent
  bool cleared_row_ = false;  // the cleared row was given
};

}  // namespace norvane::views
