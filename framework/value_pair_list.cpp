/*
 * Compares and copies whole lists of typed values, cell against cell. A cell points at a program
 * variable or owns heap storage, and both are reached through the same reference, so two helpers
 * serve every direction by taking the cells as member pointers. Entries are added through the
 * virtual append, which lets the buffered list give each one its third cell.
 */
#include "framework/value_pair_list.h"

#include <algorithm>
#include <cstring>

namespace norvane::framework {
namespace {

using views::CompareValues;
using views::ValueRef;

// Stops at the first differing pair; an empty list counts as equal.
bool AllEqual(const std::vector<ValuePair>& list, ValueCell ValuePair::*a, ValueCell ValuePair::*b) {
  return std::all_of(list.begin(), list.end(),
                     [&](const ValuePair& pair) { return CompareValues((pair.*a).ref(), (pair.*b).ref()) == 0; });
}

void AssignAll(std::vector<ValuePair>& list, ValueCell ValuePair::*from, ValueCell ValuePair::*to) {
  for (ValuePair& pair : list) (pair.*to).ref().AssignFrom((pair.*from).ref());
}

}  // namespace

ValueCell ValueCell::Refer(const ValueRef& variable) {
  ValueCell cell;
  cell.ref_ = variable;
  return cell;
}

// The reference points into the heap block and not into the cell, so it stays valid when the cell
// is moved, as happens when LIST grows. A null `like` gives a cell without storage.
ValueCell ValueCell::HoldCleared(const ValueRef& like) {
  ValueCell cell;
  if (like.type() == views::VarType::kText) {
    cell.text_ = std::make_unique<std::string>();
    cell.ref_ = ValueRef::Of(*cell.text_);
  } else if (!like.is_null()) {
    cell.bytes_ = std::make_unique<char[]>(like.storage_size());
    cell.ref_ = ValueRef(like.type(), cell.bytes_.get(), like.size(), like.decimals());
    cell.ref_.Clear();
  }
  return cell;
}

ValueCell ValueCell::HoldCopy(const ValueRef& like) {
  ValueCell cell = HoldCleared(like);
  // Type and size are the same on both sides, so the raw bytes are copied without a conversion. A
  // dynamic text has no bytes_ and is assigned instead.
  if (cell.bytes_)
    std::memcpy(cell.bytes_.get(), like.address(), like.storage_size());
  else
    cell.ref_.AssignFrom(like);
  return cell;
}

// ---- ValuePairList -------------------------------------------------------------------

void ValuePairList::append(ValueCell left, ValueCell right) {
  LIST.push_back(ValuePair{std::move(left), std::move(right), ValueCell()});
}

void ValuePairList::add_pair(const ValueRef& left, const ValueRef& right) {
  append(ValueCell::Refer(left), ValueCell::Refer(right));
}

// LEFT follows the variable while RIGHT keeps the present value, so a later equal() tells whether
// the variable has changed.
void ValuePairList::add_item(const ValueRef& variable) {
  append(ValueCell::Refer(variable), ValueCell::HoldCopy(variable));
}

bool ValuePairList::equal() const { return AllEqual(LIST, &ValuePair::LEFT, &ValuePair::RIGHT); }
void ValuePairList::assign_left_to_right() { AssignAll(LIST, &ValuePair::LEFT, &ValuePair::RIGHT); }
void ValuePairList::assign_right_to_left() { AssignAll(LIST, &ValuePair::RIGHT, &ValuePair::LEFT); }

void ValuePairList::clear_left() {
  for (ValuePair& pair : LIST) pair.LEFT.ref().Clear();
}

void ValuePairList::clear_right() {
  for (ValuePair& pair : LIST) pair.RIGHT.ref().Clear();
}

// ---- BufferedPairList ------------------------------------------------------------------

void BufferedPairList::append(ValueCell left, ValueCell right) {
  // Made before right is moved from on the next line. It starts cleared, so equal_right_buffer()
  // is false until assign_right_to_buffer() has run, unless right holds the cleared value too.
  ValueCell buffer = ValueCell::HoldCleared(right.ref());
  LIST.push_back(ValuePair{std::move(left), std::move(right), std::move(buffer)});
}

bool BufferedPairList::equal_right_buffer() const { return AllEqual(LIST, &ValuePair::RIGHT, &ValuePair::BUFFER); }
bool BufferedPairList::equal_left_buffer() const { return AllEqual(LIST, &ValuePair::LEFT, &ValuePair::BUFFER); }
void BufferedPairList::assign_right_to_buffer() { AssignAll(LIST, &ValuePair::RIGHT, &ValuePair::BUFFER); }
void BufferedPairList::assign_left_to_buffer() { AssignAll(LIST, &ValuePair::LEFT, &ValuePair::BUFFER); }
void BufferedPairList::assign_buffer_to_right() { AssignAll(LIST, &ValuePair::BUFFER, &ValuePair::RIGHT); }
void BufferedPairList::assign_buffer_to_left() { AssignAll(LIST, &ValuePair::BUFFER, &ValuePair::LEFT); }

}  // namespace norvane::framework
