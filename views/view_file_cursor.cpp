/*
 * Reads one file for a view's plan, in file order, in the order of a key, or through a sort when
 * no key suits a range. AcceptRange and DeliverTerms choose between these, and the first key taken
 * stays. Restart only sets a flag; the next Fetch calls Start and then reads on until a row lies
 * inside the range. Whatever moves the file or changes its record must clear `read_position_`, or
 * AppendRowPosition would answer an old position.
 */
#include "views/view_file_cursor.h"

#include "views/view_file_access.h"

namespace norvane::views {

using drivers::Operation;

FileCursor::FileCursor(drivers::FileDeclaration& file, const Projection& projection, bool may_sort)
    : file_(file),
      no_memos_(!file.memos.empty() && !projection.all && projection.memos.empty()),
      kept_(file),
      may_sort_(may_sort) {}

void FileCursor::UseKey(std::size_t index) {
  // Key and range are set together, and Start relies on it: it uses `range_` unchecked whenever
  // `key_` is set. The pointer goes into the file's key list, which must stay unchanged meanwhile.
  key_ = &file_.keys[index];
  range_.emplace(file_, *key_);
}

void FileCursor::Restart() {
  restart_pending_ = true;
  row_pending_ = false;
}

int FileCursor::SetKeyAt() {
  read_position_ = false;
  return CallFileError(file_, Operation::kSETkeykey, key_, {}, kept_rows_);
}

int FileCursor::Start() {
  restart_pending_ = false;
  repositioned_ = false;
  read_position_ = false;
  if (sorted_) return sorted_->Start(direction_ == Direction::kBackward);
  KeepRows();
  if (!key_) return CallFileError(file_, Operation::kSETfile, nullptr, {}, kept_rows_);
  range_->Evaluate();
  // A scan that starts at its range's start needs no second start.
  repositioned_ = !RangeByDriver() && range_->SetStart(KeyBackward());
  if (repositioned_) return SetKeyAt();
  return CallFileError(file_, Operation::kSETkey, key_, {}, kept_rows_);
}

void FileCursor::KeepRows() { kept_rows_ = kept_.Evaluate(); }

int FileCursor::ReadOne() {
  if (no_memos_) {
    if (int error = CallFileError(file_, Operation::kNOMEMO)) return error;
  }
  const bool backward = key_ ? KeyBackward() : direction_ == Direction::kBackward;
  const int error = ReadRecord(file_, backward ? Operation::kPREVIOUS : Operation::kNEXT, read_, keep_positions_);
  read_position_ = error == 0 && !read_.text.empty();
  return error;
}

int FileCursor::Fetch() {
  if (restart_pending_) {
    if (int error = Start()) return error;
  }
  if (sorted_) return sorted_->Fetch(direction_ == Direction::kBackward);
  for (;;) {
    if (row_pending_) {
      row_pending_ = false;
    } else if (int error = ReadOne()) {
      return error;
    }
    if (!range_ || range_->empty() || RangeByDriver()) return 0;
    // With a range of 10 to 20 and an ascending key holding 5, 12 and 25, the 5 causes one jump to
    // the range's start, 12 is returned and 25 ends the sequence. After that one jump, rows still
    // before the range are read past one by one.
    switch (range_->Locate(KeyBackward())) {
      case KeyRange::Place::kInside:
        return 0;
      case KeyRange::Place::kAfter:
        return kEndOfRows;
      case KeyRange::Place::kBefore:
        if (!repositioned_) {
          repositioned_ = true;
          if (range_->SetStart(KeyBackward())) {
            if (int error = SetKeyAt()) return error;
          }
        }
        break;
    }
  }
}

int FileCursor::AppendPosition(std::string& record) {
  if (sorted_) return sorted_->AppendPosition(record);
  // A position taken by key is restored by key, and one taken in file order by file, so this
  // choice must match those in ResetTo and Reread.
  const FileCallResult position = key_ ? CallFile(file_, Operation::kPOSITIONkey, key_)
                                       : CallFile(file_, Operation::kPOSITIONfile);
  if (position.error) return position.error;
  AppendFilePosition(record, position.text);
  return 0;
}

// Right after a fetch the read's own answer serves, when the driver gave one.
int FileCursor::AppendRowPosition(std::string& record) {
  if (sorted_ || !read_position_) return AppendPosition(record);
  AppendFilePosition(record, read_.text);
  return 0;
}

int FileCursor::ResetTo(PositionReader& position, bool exact) {
  if (sorted_) {
    restart_pending_ = false;
    return sorted_->ResetTo(position, true);
  }
  std::string_view saved;
  if (int error = position.ReadFilePosition(saved)) return error;
  restart_pending_ = false;
  // This takes the place of Start: Fetch must neither restart nor jump to the range's start, or it
  // would leave the restored place.
  repositioned_ = true;
  row_pending_ = false;
  read_position_ = false;
  KeepRows();
  const int reset = key_ ? CallFileError(file_, Operation::kRESETkey, key_, saved, kept_rows_)
                         : CallFileError(file_, Operation::kRESETfile, nullptr, saved, kept_rows_);
  if (reset) return reset;
  if (int error = ReadOne()) return error;
  if (range_) range_->Evaluate();
  std::string now;
  if (int error = AppendRowPosition(now)) return error;
  PositionReader reader(now);
  std::string_view read;
  reader.ReadFilePosition(read);
  // The position of the row just read shows whether the saved record was found. If another row
  // came instead and `exact` is off, `row_pending_` makes the next Fetch take it from the buffers,
  // still subject to the range test.
  if (read == saved) return 0;
  if (exact) return kRowNotFound;
  row_pending_ = true;
  return 0;
}

int FileCursor::Reread(PositionReader& position) {
  if (sorted_) return sorted_->ResetTo(position, false);
  std::string_view saved;
  if (int error = position.ReadFilePosition(saved)) return error;
  read_position_ = false;
  if (no_memos_) {
    if (int error = CallFileError(file_, Operation::kNOMEMO)) return error;
  }
  return key_ ? CallFileError(file_, Operation::kREGETkey, key_, saved)
              : CallFileError(file_, Operation::kREGETfile, nullptr, saved);
}

void FileCursor::ClearBuffers() { ClearRecord(file_); }

std::int64_t FileCursor::Count() {
  if (sorted_ || (range_ && !range_->empty())) return -1;
  const FileCallResult records = CallFile(file_, Operation::kRECORDSfile);
  return records.error ? -1 : records.result;
}

int FileCursor::PositionByValues(const std::vector<Value>& values) {
  if (!key_ || values.empty()) return 0;
  restart_pending_ = false;
  // Left false because the values may lie before the range: for a value of 3 and a range from 10,
  // Fetch may still jump once to the range's start.
  repositioned_ = false;
  read_position_ = false;
  KeepRows();
  range_->Evaluate();
  range_->SetValues(values, KeyBackward());
  return SetKeyAt();
}

bool FileCursor::Owns(const ValueRef& variable) const { return BelongsToFile(file_, variable); }

void FileCursor::AddCondition(ExprTree) {}

bool FileCursor::AcceptRange(const RangeCandidate& candidate) {
  if (key_) return range_->Offer(candidate);
  if (sorted_) return sorted_->range().Offer(candidate);
  for (std::size_t i = 0; i < file_.keys.size(); ++i) {
    if (file_.keys[i].components.empty()) continue;
    // The candidate is offered to a trial range first, so a key that refuses it leaves the cursor
    // unchanged. The first key in declaration order that accepts is taken.
    KeyRange trial(file_, file_.keys[i]);
    if (!trial.Offer(candidate)) continue;
    UseKey(i);
    range_->Offer(candidate);
    return true;
  }
  return may_sort_ && SortForRange(candidate);
}

bool FileCursor::SortForRange(const RangeCandidate& candidate) {
  const int field = FieldIndexOf(file_, candidate.first.field);
  if (field < 0 || candidate.first.cased) return false;
  sorted_.emplace(file_, static_cast<std::size_t>(field));
  if (sorted_->range().Offer(candidate)) return true;
  // A set `sorted_` redirects fetches and positions, so a refused one must not remain.
  sorted_.reset();
  return false;
}

bool FileCursor::ComponentIsTerm(const drivers::KeyDeclaration& key, std::size_t component,
                                 const ExprNode& term) const {
  KeyRange shape(file_, key);
  const ValueRef field = FieldVariable(file_, shape.component_field(component));
  const ExprNode* node = &term;
  // A key that ignores case orders a text like its UPPER or LOWER, so such a call around the field
  // still matches; just one layer is removed.
  if ((key.attributes & drivers::kKeyDeclNoCase) && node->shape == NodeShape::kCall &&
      (node->function == BuiltIn::kUpper || node->function == BuiltIn::kLower))
    node = node->operand(0);
  return node && node->shape == NodeShape::kVariable &&
         node->variable.address() == field.address() && node->variable.type() == field.type();
}

std::size_t FileCursor::TermsServedBy(const drivers::KeyDeclaration& key,
                                      const std::vector<OrderTerm>& terms, bool& reversed) const {
  std::size_t served = 0;
  for (; served < terms.size() && served < key.components.size(); ++served) {
    if (!ComponentIsTerm(key, served, *terms[served].tree)) break;
    // `relation` is true when term and component run opposite ways. The served terms must agree in
    // it, since the key is read in one direction. For a key of ascending A and descending B, the
    // ORDER -A, +B serves 2 terms reversed, while -A, -B serves 1.
    const bool relation = terms[served].descending != (key.components[served] < 0);
    if (served == 0) reversed = relation;
    if (relation != reversed) break;
  }
  return served;
}

std::size_t FileCursor::DeliverTerms(const std::vector<OrderTerm>& terms) {
  if (sorted_) return 0;
  if (key_) {
    bool reversed = false;
    const std::size_t served = TermsServedBy(*key_, terms, reversed);
    if (served > 0) reversed_ = reversed;
    return served;
  }
  std::size_t best = 0, best_key = 0;
  bool best_reversed = false;
  for (std::size_t i = 0; i < file_.keys.size(); ++i) {
    bool reversed = false;
    const std::size_t served = TermsServedBy(file_.keys[i], terms, reversed);
    // The strict comparison keeps the earlier key on a tie.
    if (served > best) {
      best = served;
      best_key = i;
      best_reversed = reversed;
    }
  }
  if (best == 0) return 0;
  UseKey(best_key);
  reversed_ = best_reversed;
  return best;
}

}  // namespace norvane::views
