#pragma once
// The state of a view on one thread: its filter and order texts, the
// parsed order terms, the captured positioning values, what the next fetch
// must do first, and the plan. A view used from two threads has two states;
// each thread keeps its own list, and a state lives from the view's first
// use on the thread until CLOSE (or the thread's end).

#include <memory>
#include <string>
#include <vector>

#include "views/view_cursor.h"
#include "views/view_declaration.h"

namespace norvane::views {

enum class PendingAction {
  kNone,
  kRestart,        // restart, then position by the captured values if any
  kResetToRecord,  // continue after the primary file's record `reset_position`
};

struct ViewState {
  const ViewFile* view = nullptr;
  std::uint64_t serial = 0;  // the view's serial (view_declaration.h)
  std::vector<drivers::FileDeclaration*> files;  // of the declaration, in its order
  std::string filter_text;
  std::string order_text;
  std::vector<OrderTerm> order;
  std::vector<Value> captured;  // one per leading order term
  PendingAction pending = PendingAction::kRestart;
  std::string reset_position;       // the primary file's POSITION for kResetToRecord
  std::vector<Value> reset_values;  // and the record's values of the order terms
  // The key (from 1) the primary file was SET to when the view was opened;
  // 0 for its own order.
  std::size_t primary_key = 0;
  std::unique_ptr<Cursor> plan;
  bool rebuild = true;
  bool plan_holds_built_values = true;  // view_plan.h
  bool watch_pending = false;
  int read_scopes = 0;  // INVIEWs on the view not yet ended
  bool row_positions = false;  // the plan's reads ask for their positions (Cursor::KeepRowPositions)
  Direction last_direction = Direction::kForward;

  // Replaces the order (the plan, which refers to the old terms, goes first);
  // the same order again only starts afresh.
  void SetOrderText(std::string text);
  // The plan is built again before the next fetch, which starts afresh.
  void Invalidate();
  // The next fetch starts afresh; the plan is built again only when it holds
  // values known when it was built.
  void StartAfresh();
};

// This thread's state of the view, created on first use.
ViewState& ThreadViewState(const ViewFile& view);
// This thread's state of the view; none before its first use.
ViewState* FindThreadViewState(const ViewFile& view);
// Destroys this thread's state of the view (its plan and temporary files with it).
void DropThreadViewState(const ViewFile& view);

}  // namespace norvane::views
