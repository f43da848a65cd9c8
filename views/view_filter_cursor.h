#pragma once
// A filter node: passes only the rows of its child for which all its
// conditions are true. Each condition that compares a field of the child's
// file with an expression independent of that file is offered to the child
// as a key range, so that rows outside it are never read.

#include <memory>
#include <vector>

#include "views/view_cursor.h"

namespace norvane::views {

class FilterCursor : public Cursor {
 public:
  explicit FilterCursor(std::unique_ptr<Cursor> child) : child_(std::move(child)) {}

  void Restart() override { child_->Restart(); }
  int Fetch() override;
  int AppendPosition(std::string& record) override { return child_->AppendPosition(record); }
  int AppendRowPosition(std::string& record) override { return child_->AppendRowPosition(record); }
  void KeepRowPositions(bool keep) override { child_->KeepRowPositions(keep); }
  int ResetTo(PositionReader& position, bool exact) override {
    return child_->ResetTo(position, exact);
  }
  int Reread(PositionReader& position) override { return child_->Reread(position); }
  void ClearBuffers() override { child_->ClearBuffers(); }
  void SetDirection(Direction direction) override { child_->SetDirection(direction); }
  std::int64_t Count() override { return conditions_.empty() ? child_->Count() : -1; }
  int PositionByValues(const std::vector<Value>& values) override {
    return child_->PositionByValues(values);
  }
  bool Owns(const ValueRef& variable) const override { return child_->Owns(variable); }
  void AddCondition(ExprTree condition) override;
  std::size_t DeliverTerms(const std::vector<OrderTerm>& terms) override {
    return child_->DeliverTerms(terms);
  }
  bool DeliversFoldedTexts() const override { return child_->DeliversFoldedTexts(); }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override {
    child_->ForEachFile(visit);
  }

 private:
  std::unique_ptr<Cursor> child_;
  std::vector<ExprTree> conditions_;
  bool never_ = false;  // a condition is false whatever the row
};

}  // namespace norvane::views
