/*
 * Turns comparisons on a file's fields into one stretch of a key, and tells a scan where to start
 * and when to stop. Offer gives the range its shape, one component after the other; Evaluate then
 * fills in the bound values and has to run before SetStart or Locate, which read those stored
 * values. SetStart writes its values through fields_ and Locate reads the row through the same
 * fields_, so each start overwrites the key's components in the record buffer.
 */
#include "views/view_key_range.h"

#include "expr/eval.h"
#include "views/view_file_access.h"

namespace norvane::views {

KeyRange::KeyRange(drivers::FileDeclaration& file, const drivers::KeyDeclaration& key)
    : KeyRange(file, key.components, (key.attributes & drivers::kKeyDeclNoCase) != 0) {}

KeyRange::KeyRange(drivers::FileDeclaration& file, std::vector<std::int32_t> components,
                   bool no_case)
    : file_(file), components_(std::move(components)), no_case_(no_case) {
  for (std::size_t i = 0; i < components_.size(); ++i)
    fields_.push_back(FieldVariable(file_, component_field(i)));
  // Without this order FoldsLimits is false, and a case-insensitive string component then takes
  // only equalities and prefix bounds.
  if (no_case_ && FoldedLimitsApply()) folded_order_.emplace();
}

std::size_t KeyRange::component_field(std::size_t i) const {
  return drivers::ComponentField(components_[i]);
}

bool KeyRange::component_descending(std::size_t i) const {
  return drivers::ComponentDescending(components_[i]);
}

bool KeyRange::Folded(std::size_t component) const {
  return no_case_ && IsTextLike(fields_[component].value_class());
}

bool KeyRange::FoldsLimits(std::size_t component) const {
  return Folded(component) && fields_[component].type() == VarType::kString && folded_order_;
}

// A text field compared with a number compares as reals, in an order no key
// of texts follows.
bool KeyRange::ComparesInKeyOrder(const FieldComparison& comparison) {
  return !IsTextLike(comparison.field.value_class()) || IsTextLike(comparison.bound->value_class);
}

bool KeyRange::Offer(const RangeCandidate& candidate) {
  // Only the component right after the equal ones can be narrowed. On a key of A then B, a
  // condition on B is refused until an equality on A has been taken.
  const std::size_t next = equal_.size();
  if (next >= component_count()) return false;
  const ValueRef& component = fields_[next];
  const FieldComparison& first = candidate.first;
  if (first.field.address() != component.address() || first.field.type() != component.type() ||
      !ComparesInKeyOrder(first))
    return false;
  // A case-insensitive key holds folded texts: it serves equality (UPPER and
  // LOWER fold as the key does), and bounds through the folded limits of
  // the texts they admit; where those cannot be found, only the bounds of a
  // prefix, which enclose the same texts folded or not.
  const bool folded = Folded(next);
  if (first.cased && (!folded || first.op != Operator::kEqual)) return false;
  // An equality supersedes bounds taken earlier on the same component. They have to be cleared,
  // because growing equal_ makes low_ and high_ refer to the next component.
  if (first.op == Operator::kEqual) {
    equal_.push_back({first.bound, true, Value{}, true});
    low_.reset();
    high_.reset();
    fold_limits_ = false;
    return true;
  }
  const bool fold_limits = folded && FoldsLimits(next);
  if (folded && !fold_limits && !candidate.prefix) return false;
  bool taken = AddBound(first);
  // AddBound stands before the || so that the second bound is tried even when the first was taken.
  // One free side is enough for the candidate to count as taken.
  if (candidate.second && ComparesInKeyOrder(*candidate.second))
    taken = AddBound(*candidate.second) || taken;
  if (taken) fold_limits_ = fold_limits;
  return taken;
}

bool KeyRange::AddBound(const FieldComparison& comparison) {
  const bool inclusive =
      comparison.op == Operator::kGreaterEqual || comparison.op == Operator::kLessEqual;
  const bool lower =
      comparison.op == Operator::kGreater || comparison.op == Operator::kGreaterEqual;
  std::optional<Bound>& bound = lower ? low_ : high_;
  // The first bound on a side stays: after x > 5, x > 9 is refused and the range still starts at
  // 5. The range is then wider than need be, which costs reads but no correctness, since the
  // filter tests the rows.
  if (bound) return false;
  bound = Bound{comparison.bound, inclusive, Value{}, inclusive};
  return true;
}

void KeyRange::Evaluate() {
  for (Bound& bound : equal_) bound.value = EvaluateValue(*bound.tree);
  for (std::optional<Bound>* side : {&low_, &high_}) {
    if (std::optional<Bound>& bound = *side) {
      bound->value = EvaluateValue(*bound->tree);
      // FoldLimits may have set this to true in the scan before, so each evaluation begins again
      // from what the comparison states.
      bound->inclusive = bound->stated_inclusive;
    }
  }
  if (fold_limits_) FoldLimits();
}

void KeyRange::FoldLimits() {
  // Copied before the limits replace the values below, so that the cache is compared with the
  // texts as evaluated, not as folded. A joined file evaluated again with the same texts then
  // skips the search.
  const std::string low = low_ ? low_->value.text : std::string();
  const std::string high = high_ ? high_->value.text : std::string();
  if (!folded_cache_ || folded_cache_->low != low || folded_cache_->high != high) {
    auto text_bound = [](const std::optional<Bound>& bound) -> std::optional<TextBound> {
      if (!bound) return std::nullopt;
      return TextBound{bound->value.text, bound->stated_inclusive};
    };
    const std::size_t length = fields_[equal_.size()].size();
    folded_cache_ =
        FoldedCache{low, high, FindFoldedLimits(length, text_bound(low_), text_bound(high_))};
  }
  const std::optional<FoldedLimits>& limits = folded_cache_->limits;
  // With no text admitted the old values stay in place, and Locate answers kAfter for whatever row
  // comes first, which ends the scan.
  admits_none_ = !limits;
  if (!limits) return;
  // Both limits are admitted texts themselves.
  if (low_) low_->value.text = limits->least;
  if (high_) high_->value.text = limits->greatest;
  // A strict comparison has already been applied in finding the limits; excluding the limit again
  // would lose the rows that hold exactly that text.
  for (std::optional<Bound>* side : {&low_, &high_})
    if (*side) (*side)->inclusive = true;
}

// Bounds exist only on a component after the equal ones, so with every
// component equal there are none (low_ and high_ are empty).
const std::optional<KeyRange::Bound>& KeyRange::FirstInKeyOrder() const {
  if (equal_.size() >= component_count()) return low_;
  return component_descending(equal_.size()) ? high_ : low_;
}

const std::optional<KeyRange::Bound>& KeyRange::LastInKeyOrder() const {
  if (equal_.size() >= component_count()) return high_;
  return component_descending(equal_.size()) ? low_ : high_;
}

void KeyRange::SetComponent(std::size_t component, const Value* value, bool highest_in_key_order) {
  if (value) {
    AssignValue(fields_[component], *value);
    return;
  }
  // A descending component reverses the extremes: the highest place in key order is its lowest
  // value.
  const bool highest_value = highest_in_key_order != component_descending(component);
  SetExtremeValue(file_, component_field(component), highest_value);
}

bool KeyRange::SetStart(bool key_backward) {
  const std::size_t bounded = equal_.size();
  const std::optional<Bound>& start = key_backward ? LastInKeyOrder() : FirstInKeyOrder();
  // A bound on the far side only does not help the start. With x <= 10 on an ascending first
  // component, a forward scan gets false and an untouched buffer, while a backward scan starts at
  // 10.
  if (bounded == 0 && !start) return false;
  for (std::size_t i = 0; i < component_count(); ++i) {
    const Value* value = nullptr;
    if (i < bounded) value = &equal_[i].value;
    // Components past the start value get the extreme met first in the scan. With A = 5 and B >= 3
    // on an ascending key of A, B, C, a forward scan starts at 5, 3 and the lowest C. A strict B >
    // 3 starts there too; Locate then reports the rows with B = 3 as kBefore.
    if (i == bounded && start) value = &start->value;
    SetComponent(i, value, key_backward);
  }
  return true;
}

void KeyRange::SetValues(const std::vector<Value>& values, bool key_backward) {
  for (std::size_t i = 0; i < component_count(); ++i)
    SetComponent(i, i < values.size() ? &values[i] : nullptr, key_backward);
}

int KeyRange::CompareInKeyOrder(std::size_t component, const Value& value) const {
  std::string scratch;
  const ValueView row = ReadValueView(fields_[component], scratch);
  const bool folded = Folded(component);
  const int order = folded && folded_order_ && IsTextLike(value.value_class)
                        ? folded_order_->Compare(row.text, value.text)
                        : CompareValue(row, ViewOf(value), folded);
  return component_descending(component) ? -order : order;
}

KeyRange::Place KeyRange::Locate(bool key_backward) const {
  if (admits_none_) return Place::kAfter;
  // In the scan's direction: a row that comes before `bound` is before the
  // start (or past the end, for the bound that ends the scan).
  auto before = [&](std::size_t component, const Bound& bound) {
    // For a descending component bounded by 3 and 9, a forward scan starts at 9. Row value 12
    // compares as 1, is negated to -1 in key order and so lies before the start; row value 2 lies
    // after the end at 3.
    const int order = CompareInKeyOrder(component, bound.value);
    const int along = key_backward ? -order : order;
    return along < 0 || (along == 0 && !bound.inclusive);
  };
  auto after = [&](std::size_t component, const Bound& bound) {
    const int order = CompareInKeyOrder(component, bound.value);
    const int along = key_backward ? -order : order;
    return along > 0 || (along == 0 && !bound.inclusive);
  };
  // The first equal component that differs decides, whatever the later ones hold, as in the key's
  // own order. Equal bounds are inclusive, so a match passes both tests and goes on to the next
  // component.
  for (std::size_t i = 0; i < equal_.size(); ++i) {
    if (before(i, equal_[i])) return Place::kBefore;
    if (after(i, equal_[i])) return Place::kAfter;
  }
  if (equal_.size() >= component_count()) return Place::kInside;
  const std::optional<Bound>& start = key_backward ? LastInKeyOrder() : FirstInKeyOrder();
  const std::optional<Bound>& end = key_backward ? FirstInKeyOrder() : LastInKeyOrder();
  if (start && before(equal_.size(), *start)) return Place::kBefore;
  if (end && after(equal_.size(), *end)) return Place::kAfter;
  return Place::kInside;
}

}  // namespace norvane::views
