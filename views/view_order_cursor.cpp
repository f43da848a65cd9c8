/*
 * Serves a child's rows in an order its key delivers only in part, by sorting one group of equal
 * leading values at a time. OrderCursor asks the group cursor to Advance, fills a sort cursor from
 * that group and returns its rows until it runs out. The group cursor records the edge rows while
 * the group is read, so a group has to be read to its end before Advance can leave it in that
 * direction. Both cursors hold the ORDER terms by reference, so the terms must outlive them.
 */
#include "views/view_order_cursor.h"

namespace norvane::views {

GroupCursor::GroupCursor(std::unique_ptr<Cursor> child, const std::vector<OrderTerm>& terms,
                         std::size_t delivered)
    : child_(std::move(child)),
      terms_(terms),
      delivered_(delivered),
      folded_(child_->DeliversFoldedTexts()) {}

std::vector<Value> GroupCursor::TermValues() const {
  std::vector<Value> values;
  for (std::size_t i = 0; i < delivered_; ++i) values.push_back(EvaluateValue(*terms_[i].tree));
  return values;
}

int GroupCursor::BeginGroup() {
  values_ = TermValues();
  current_.clear();
  if (int error = child_->AppendPosition(current_)) return error;
  // A new group has one known row, which is both its first and its last; Fetch then moves the edge
  // on the side it reads towards.
  edges_[0] = edges_[1] = current_;
  state_ = State::kFirstPending;
  return 0;
}

void GroupCursor::Restart() {
  child_->Restart();
  state_ = State::kFresh;
  child_ended_ = false;
}

int GroupCursor::Advance() {
  int error;
  if (state_ == State::kFresh) {
    error = child_->Fetch();
  } else if (child_ended_) {
    error = kEndOfRows;
  } else {
    // The child may stand elsewhere by now, so it goes back to the group's edge row and reads one
    // further, which gives the neighbouring group's first row in this direction.
    PositionReader edge(edges_[Side(direction_)]);
    error = child_->ResetTo(edge, false);
    if (error == 0) error = child_->Fetch();
  }
  if (error) {
    child_ended_ = error == kEndOfRows;
    state_ = State::kGroupEnd;
    return error;
  }
  return BeginGroup();
}

int GroupCursor::Fetch() {
  switch (state_) {
    case State::kFirstPending:
      // BeginGroup left this row in the buffers, so it is handed out without another read.
      state_ = State::kInGroup;
      return 0;
    case State::kFresh:
    case State::kGroupEnd:
      return kEndOfRows;
    case State::kInGroup:
      break;
  }
  if (int error = child_->Fetch()) {
    child_ended_ = error == kEndOfRows;
    state_ = State::kGroupEnd;
    return error;
  }
  for (std::size_t i = 0; i < delivered_; ++i) {
    // The row that differs belongs to the next group. It is not recorded as an edge, so Advance
    // reads it again. With no delivered terms the loop never ends a group.
    if (CompareDelivered(EvaluateValue(*terms_[i].tree), values_[i]) != 0) {
      state_ = State::kGroupEnd;
      return kEndOfRows;
    }
  }
  current_.clear();
  if (int error = child_->AppendPosition(current_)) return error;
  edges_[Side(direction_)] = current_;
  return 0;
}

int GroupCursor::AppendPosition(std::string& record) {
  record += current_;
  return 0;
}

int GroupCursor::ResetTo(PositionReader& position, bool exact) {
  if (int error = child_->ResetTo(position, exact)) return error;
  child_ended_ = false;
  return BeginGroup();
}

void GroupCursor::SetDirection(Direction direction) {
  // The child ran out only in the old direction; the other way there may be rows again.
  if (direction != direction_) child_ended_ = false;
  direction_ = direction;
  child_->SetDirection(direction);
}

int GroupCursor::PositionByValues(const std::vector<Value>& values) {
  state_ = State::kFresh;
  // The child orders by the delivered terms only, so further values are left to the sort within
  // the group.
  const std::size_t count = std::min(values.size(), delivered_);
  return child_->PositionByValues(std::vector<Value>(values.begin(), values.begin() + count));
}

OrderCursor::OrderCursor(std::unique_ptr<GroupCursor> group, const std::vector<OrderTerm>& terms,
                         std::size_t delivered)
    : group_(std::move(group)), terms_(terms), delivered_(delivered) {}

void OrderCursor::Restart() {
  group_->Restart();
  sort_.reset();
  seek_values_.clear();
}

int OrderCursor::SortGroup(Direction direction) {
  sort_ = std::make_unique<SortCursor>(*group_, terms_, delivered_);
  if (int error = sort_->Fill(direction)) return error;
  sort_->SetDirection(direction_);
  // Values beyond the delivered terms are sought inside the group, and only if its leading values
  // are the sought ones. With one delivered term and values 5, 'M', a group of 5 is searched for
  // 'M', while a group of 6 is served from its start.
  if (seek_values_.size() <= delivered_) return 0;
  const std::vector<Value>& leading = group_->group_values();
  for (std::size_t i = 0; i < delivered_; ++i)
    if (group_->CompareDelivered(leading[i], seek_values_[i]) != 0) return 0;
  const std::vector<Value> rest(seek_values_.begin() + delivered_, seek_values_.end());
  seek_values_.clear();
  return sort_->Seek(rest);
}

int OrderCursor::Fetch() {
  for (;;) {
    if (!sort_) {
      if (int error = group_->Advance()) return error;
      if (int error = SortGroup(direction_)) return error;
    }
    const int error = sort_->Fetch();
    if (error != kEndOfRows) return error;
    sort_.reset();
    // A sought position concerns only the first group reached; later groups are served whole.
    seek_values_.clear();
  }
}

int OrderCursor::AppendPosition(std::string& record) {
  if (!sort_) return kEndOfRows;
  record += group_->first_row_position();
  AppendRowIndex(record, sort_->index());
  return 0;
}

int OrderCursor::ResetTo(PositionReader& position, bool) {
  const Direction direction = direction_;
  // The record names the group's first row in forward order, so the group has to be rebuilt
  // forward from there, whatever the current direction. The direction is restored afterwards, on
  // failure too.
  group_->SetDirection(Direction::kForward);
  // The group's first row only places the group; its rows are re-read exactly.
  int error = group_->ResetTo(position, false);
  if (error == 0) {
    seek_values_.clear();
    error = SortGroup(Direction::kForward);
  }
  group_->SetDirection(direction);
  if (error) {
    sort_.reset();
    return error;
  }
  sort_->SetDirection(direction);
  std::uint32_t index = 0;
  // The row index follows the group's position in the record, so it can be read only after the
  // group's reset has consumed its part.
  if (int failed = position.ReadRowIndex(index)) return failed;
  return sort_->ResetTo(index);
}

void OrderCursor::SetDirection(Direction direction) {
  direction_ = direction;
  group_->SetDirection(direction);
  if (sort_) sort_->SetDirection(direction);
}

int OrderCursor::PositionByValues(const std::vector<Value>& values) {
  // The full list is kept for SortGroup, as the group cursor passes on only the delivered part.
  seek_values_ = values;
  return group_->PositionByValues(values);
}

}  // namespace norvane::views
