#pragma once
// The interface of every node of a view's plan (view_plan.h). Leaves read
// files (view_file_cursor.h); the nodes above filter, join, group and sort
// the rows of their children. A row is "fetched" when the record buffers of
// the files below a node hold it.
//
// Errors are the codes of the file operations; kEndOfRows ends a sequence.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "expr/node.h"
#include "views/view_position.h"
#include "views/view_value.h"

namespace norvane::views {

inline constexpr int kEndOfRows = 33;
inline constexpr int kRowNotFound = 35;

enum class Direction : std::uint8_t { kForward, kBackward };

// One term of an ORDER: its expression and whether it sorts descending.
struct OrderTerm {
  ExprTree tree;
  bool descending = false;
  std::size_t offset = 0;  // of the term in the order text
  std::size_t length = 0;
};

struct RangeCandidate;

class Cursor {
 public:
  virtual ~Cursor() = default;

  // The next fetch begins again with the first row.
  virtual void Restart() = 0;
  // The next row in the current direction: 0, kEndOfRows or an error.
  virtual int Fetch() = 0;
  // Appends the position of the current row (view_position.h).
  virtual int AppendPosition(std::string& record) = 0;
  // The same right after a Fetch, when a node may know it from the read.
  virtual int AppendRowPosition(std::string& record) { return AppendPosition(record); }
  // Whether the reads below ask their files for the positions of the
  // records they read, for AppendRowPosition (off: a plain scan pays nothing).
  virtual void KeepRowPositions(bool) {}
  // Re-reads the row at the position and makes the next fetch continue after
  // it. With `exact`, a row that no longer exists is kRowNotFound; without,
  // the next fetch returns the row that took its place.
  virtual int ResetTo(PositionReader& position, bool exact) = 0;
  // Re-reads the row at the position, leaving the sequence alone.
  virtual int Reread(PositionReader& position) = 0;
  // Blanks and zeroes the record buffers of the files below.
  virtual void ClearBuffers() = 0;
  // The direction of the following fetches; they continue from the current row.
  virtual void SetDirection(Direction direction) = 0;
  // The number of rows, or -1 when it is not known without reading them.
  virtual std::int64_t Count() = 0;
  // After Restart: the first fetch begins at the first row not before
  // `values`, the values of the leading ORDER terms.
  virtual int PositionByValues(const std::vector<Value>& values) = 0;
  // True when the variable lies in a record buffer (or is a memo) of a file below.
  virtual bool Owns(const ValueRef& variable) const = 0;
  // Takes a condition that every row must satisfy.
  virtual void AddCondition(ExprTree condition) = 0;
  // A condition the node's parent tests on every row the node returns; it
  // outlives the node. A file cursor hands it to its file's driver.
  virtual void NoteCondition(const ExprNode& condition);
  // Asked for a key range on a field of the node's file; true when taken.
  virtual bool AcceptRange(const RangeCandidate& candidate);
  // How many leading ORDER terms the node delivers in its own order (a
  // keyed node chooses its key here).
  virtual std::size_t DeliverTerms(const std::vector<OrderTerm>& terms);
  // True when the delivered terms come in a case-insensitive key's order:
  // texts that differ only in case then count as equal.
  virtual bool DeliversFoldedTexts() const;
  // Calls `visit` for every file read below the node.
  virtual void ForEachFile(const std::function<void(drivers::FileDeclaration&)>& visit) = 0;
};

inline void Cursor::NoteCondition(const ExprNode&) {}
inline bool Cursor::AcceptRange(const RangeCandidate&) { return false; }
inline std::size_t Cursor::DeliverTerms(const std::vector<OrderTerm>&) { return 0; }
inline bool Cursor::DeliversFoldedTexts() const { return false; }

}  // namespace norvane::views
