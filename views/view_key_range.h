#pragma once
// The part of a key that a keyed file cursor reads: equal values for the
// leading components, then optional low and high bounds on the next one.
// The bounds are expressions; they are evaluated when the scan starts (a
// joined file's bounds follow its parent's row). Rows are compared with the
// bounds in the key's own order, so a case-insensitive key compares folded
// texts, and its bounds are the folded limits of the texts the comparisons
// admit (view_folded_limits.h). The cursor's filter still tests every row
// exactly: the range only spares the reads outside it.

#include <optional>
#include <vector>

#include "drivers/declaration.h"
#include "views/view_conditions.h"
#include "views/view_folded_limits.h"
#include "views/view_value.h"

namespace norvane::views {

class KeyRange {
 public:
  KeyRange(drivers::FileDeclaration& file, const drivers::KeyDeclaration& key);
  // An order of the file's rows by `components` (as a key declares them)
  // that is not a key of the file: a sorted copy of it (view_sorted_file.h).
  KeyRange(drivers::FileDeclaration& file, std::vector<std::int32_t> components, bool no_case);

  // Narrows the range by the candidate when it bears on the key's next
  // undecided component and the key's order can serve it; true when taken.
  bool Offer(const RangeCandidate& candidate);
  bool empty() const { return equal_.empty() && !low_ && !high_; }
  // Field number (from 0) and direction of component `i`.
  std::size_t component_field(std::size_t i) const;
  bool component_descending(std::size_t i) const;
  std::size_t component_count() const { return components_.size(); }

  // Evaluates the bounds for a new scan.
  void Evaluate();
  // Writes the values where a scan in the key's forward (or backward)
  // direction starts into the key's components. False when the scan starts
  // at the end of the key itself.
  bool SetStart(bool key_backward);
  // Writes `values` into the leading components and the extreme values of
  // the scan direction into the others.
  void SetValues(const std::vector<Value>& values, bool key_backward);

  enum class Place { kBefore, kInside, kAfter };
  // Where the row in the record buffer lies for a scan in that direction.
  Place Locate(bool key_backward) const;

 private:
  struct Bound {
    const ExprNode* tree = nullptr;
    bool stated_inclusive = true;  // as the comparison states it
    // Where the scan ends: the bound's value, on a case-insensitive key the
    // folded limit of what it admits.
    Value value;
    bool inclusive = true;
  };
  // The bound texts the folded limits were last found for, and the limits.
  struct FoldedCache {
    std::string low, high;
    std::optional<FoldedLimits> limits;
  };

  bool Folded(std::size_t component) const;
  // The folded limits of the comparisons on the component can be found.
  bool FoldsLimits(std::size_t component) const;
  // A comparison can bound the key: a text field is compared as text.
  static bool ComparesInKeyOrder(const FieldComparison& comparison);
  void FoldLimits();
  // Compares component `i` of the row with `value` in key order.
  int CompareInKeyOrder(std::size_t component, const Value& value) const;
  bool AddBound(const FieldComparison& comparison);
  void SetComponent(std::size_t component, const Value* value, bool highest_in_key_order);
  // The bound met first (or last) in key order on the bounded component.
  const std::optional<Bound>& FirstInKeyOrder() const;
  const std::optional<Bound>& LastInKeyOrder() const;

  drivers::FileDeclaration& file_;
  std::vector<std::int32_t> components_;
  bool no_case_;
  std::vector<ValueRef> fields_;  // one per component
  std::optional<FoldedOrder> folded_order_;  // of a case-insensitive key, without digraphs
  std::vector<Bound> equal_;  // one per leading component
  std::optional<Bound> low_, high_;  // in value order, on component equal_.size()
  bool fold_limits_ = false;  // low_ and high_ bound a case-insensitive component
  bool admits_none_ = false;  // their folded limits: no text lies within them
  std::optional<FoldedCache> folded_cache_;
};

}  // namespace norvane::views
