#pragma once
// The leaf of a plan: reads one file, in record order or through a key.
//
// In record order the file is SET before the first read. Through a key the
// cursor reads forwards or backwards (a key read backwards serves
// descending ORDER terms), from the start of the key or from the start of
// its range (view_key_range.h): a row before the range sets the start
// values into the key's components and SETs the key there again, a row
// past the range ends the scan. The key is chosen by the first range or
// ORDER request the cursor can serve, or given at once when the program
// had SET the file to a key. A joined file that no key can serve with a
// range is read once and kept sorted on the range's field instead
// (view_sorted_file.h); its rows' positions are then row indexes. Every
// start of a sequence tells the driver the rows the filter above keeps
// (view_kept_rows.h); when all of it went over, the driver keeps the range
// in its own order of the key, which may differ from ours for odd texts,
// and the cursor neither SETs the range's start nor stops at its end.

#include <memory>
#include <optional>

#include "drivers/driver.h"
#include "views/view_cursor.h"
#include "views/view_declaration.h"
#include "views/view_kept_rows.h"
#include "views/view_key_range.h"
#include "views/view_sorted_file.h"

namespace norvane::views {

class FileCursor : public Cursor {
 public:
  // `may_sort`: the cursor may keep a sorted copy of its file for a range.
  FileCursor(drivers::FileDeclaration& file, const Projection& projection, bool may_sort);

  // Reads through key `index` (from 0) from now on.
  void UseKey(std::size_t index);

  void Restart() override;
  int Fetch() override;
  int AppendPosition(std::string& record) override;
  int AppendRowPosition(std::string& record) override;
  void KeepRowPositions(bool keep) override { keep_positions_ = keep; }
  int ResetTo(PositionReader& position, bool exact) override;
  int Reread(PositionReader& position) override;
  void ClearBuffers() override;
  void SetDirection(Direction direction) override { direction_ = direction; }
  std::int64_t Count() override;
  int PositionByValues(const std::vector<Value>& values) override;
  bool Owns(const ValueRef& variable) const override;
  void AddCondition(ExprTree condition) override;
  void NoteCondition(const ExprNode& condition) override { kept_.Note(condition); }
  bool AcceptRange(const RangeCandidate& candidate) override;
  std::size_t DeliverTerms(const std::vector<OrderTerm>& terms) override;
  bool DeliversFoldedTexts() const override {
    return key_ && (key_->attributes & drivers::kKeyDeclNoCase) != 0;
  }
  void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) override {
    visit(file_);
  }

 private:
  bool KeyBackward() const { return (direction_ == Direction::kBackward) != reversed_; }
  int Start();
  // Evaluates the kept rows for a new sequence.
  void KeepRows();
  bool RangeByDriver() const { return kept_rows_ && kept_.complete(); }
  bool SortForRange(const RangeCandidate& candidate);
  // SETs the key at the values in its components, with the rows kept.
  int SetKeyAt();
  int ReadOne();
  std::size_t TermsServedBy(const drivers::KeyDeclaration& key,
                            const std::vector<OrderTerm>& terms, bool& reversed) const;
  bool ComponentIsTerm(const drivers::KeyDeclaration& key, std::size_t component,
                       const ExprNode& term) const;

  drivers::FileDeclaration& file_;
  bool no_memos_ = false;  // reads skip the memos: the file has some, the view uses none
  const drivers::KeyDeclaration* key_ = nullptr;
  std::optional<KeyRange> range_;
  KeptRows kept_;
  const drivers::RowCondition* kept_rows_ = nullptr;  // as evaluated at the scan's start
  bool may_sort_;
  std::optional<SortedFile> sorted_;
  bool reversed_ = false;  // the key is read against the view's direction
  Direction direction_ = Direction::kForward;
  bool restart_pending_ = true;
  bool row_pending_ = false;   // the row in the buffer is the next fetch's
  // The reads, kept for the room of their texts; the text of the last is the
  // file's position of the record it took (`read_position_`), unless the
  // driver gave none or the file moved since.
  drivers::DriverCall read_;
  bool read_position_ = false;
  bool keep_positions_ = false;
  bool repositioned_ = false;  // the scan was set to its range start again
};

}  // namespace norvane::views
