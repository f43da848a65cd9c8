/*
 * Serves file operations on a view by driving a tree of cursors, the plan, over the files it
 * joins. Each call enters at ViewEntry, and Dispatch picks the handler, which works on the calling
 * thread's ViewState. RESET with a file and WATCH only note in that state what is to happen; the
 * next FetchRow carries it out, so an error of a deferred start surfaces there. A handler that
 * uses the plan calls EnsurePlan first, since the plan may be absent or due for a rebuild.
 */
#include "views/view_driver.h"

#include <limits>

#include "drivers/error_state.h"
#include "expr/error.h"
#include "expr/parser.h"
#include "views/view_declaration.h"
#include "views/view_file_access.h"
#include "views/view_order_list.h"
#include "views/view_plan.h"
#include "views/view_state.h"

namespace norvane::views {
namespace {

using drivers::DriverCall;
using drivers::DriverFileState;
using drivers::FileDeclaration;
using Op = drivers::Operation;

constexpr int kUnsupported = 80;

const drivers::DriverDescriptor& Descriptor() {
  static const drivers::DriverDescriptor descriptor{
      "VIEW",
      {Op::kOPEN, Op::kCLOSE, Op::kSETview, Op::kNEXT, Op::kPREVIOUS, Op::kSKIP, Op::kRECORDSfile,
       Op::kPOSITIONfile, Op::kRESETfile, Op::kREGETfile, Op::kRESETviewfile, Op::kWATCH,
       Op::kFLUSH, Op::kINVIEW, Op::kENDVIEW, Op::kBUFFER, Op::kDELETE, Op::kHOLDfile,
       Op::kHOLDfilesec, Op::kPUT, Op::kRELEASE, Op::kSET_PROPERTY, Op::kGET_PROPERTY, Op::kNAME,
       Op::kSEND},
      {},
      "View",
      ViewEntry};
  return descriptor;
}

FileDeclaration& Primary(const ViewFile& view) { return *view.declaration().primary.file; }

// Sends INVIEW or ENDVIEW to every file of the view; their errors (80 from
// drivers that do not want them) are ignored.
void TellFiles(const ViewState& state, Op operation) {
  for (FileDeclaration* file : state.files) CallFile(*file, operation);
}

// INVIEW before a plan-level operation and ENDVIEW after it, unless the
// program holds the files in one scope for a series of them (INVIEW on the view).
class InViewScope {
 public:
  // `own_` is fixed at construction, so the destructor sends ENDVIEW exactly when INVIEW was sent,
  // on error returns too.
  explicit InViewScope(const ViewState& state) : state_(state), own_(state.read_scopes == 0) {
    if (own_) TellFiles(state_, Op::kINVIEW);
  }
  ~InViewScope() {
    if (own_) TellFiles(state_, Op::kENDVIEW);
  }
  InViewScope(const InViewScope&) = delete;
  InViewScope& operator=(const InViewScope&) = delete;

 private:
  const ViewState& state_;
  const bool own_;
};

int BeginReadScope(ViewState& state) {
  // Scopes nest, and only the outermost reaches the files: after two INVIEWs the count is 2, the
  // first ENDVIEW lowers it to 1 and sends nothing, the second lowers it to 0 and sends ENDVIEW.
  if (state.read_scopes++ == 0) TellFiles(state, Op::kINVIEW);
  return 0;
}

int EndReadScope(ViewState& state) {
  // An ENDVIEW without an open scope is ignored; a count that went below zero would keep the next
  // INVIEW from being sent.
  if (state.read_scopes > 0 && --state.read_scopes == 0) TellFiles(state, Op::kENDVIEW);
  return 0;
}

std::vector<Value> TermValues(const ViewState& state, std::size_t count) {
  std::vector<Value> values;
  // The terms are evaluated against what the record buffers hold now, and a count above the number
  // of ORDER terms is cut to that number.
  for (std::size_t i = 0; i < count && i < state.order.size(); ++i)
    values.push_back(EvaluateValue(*state.order[i].tree));
  return values;
}

int EnsurePlan(ViewState& state) {
  if (state.plan && !state.rebuild) return 0;
  if (int error = BuildPlan(state.view->declaration(), state.filter_text, state.order,
                            state.primary_key, state.plan, state.plan_holds_built_values))
    return error;
  // A failed build returns before this, so a rebuild that was asked for stays due for the next
  // operation.
  state.rebuild = false;
  // The new cursors have not been told to keep row positions; with the flag cleared, Read tells
  // them when it needs them. FetchRow likewise passes on only a change of direction, so the last
  // one is set here.
  state.row_positions = false;
  state.plan->SetDirection(state.last_direction);
  return 0;
}

std::string PrimaryPosition(const ViewFile& view) {
  const FileCallResult position = CallFile(Primary(view), Op::kPOSITIONfile);
  return position.error ? std::string() : position.text;
}

// RESET(view, file): reads from the place of the primary file's record (found
// by its ORDER values) up to that record, so that the next fetch continues
// after it. When the record is not among the rows, the first row after its
// place is the next fetch's: `ready` is then set.
int ResetToRecord(ViewState& state, bool& ready) {
  Cursor& plan = *state.plan;
  const std::vector<Value>& values = state.reset_values;
  plan.Restart();
  if (int error = plan.PositionByValues(values)) return error;
  // Rows that share the ORDER values are told apart by the primary file's position. With a saved
  // value of 5 and rows 5, 5, 6, both fives are compared by position; if neither matches, the 6
  // ends the search. Without ORDER terms no value can differ, so the loop runs to the record or to
  // an error such as kEndOfRows.
  for (;;) {
    if (int error = plan.Fetch()) return error;
    if (PrimaryPosition(*state.view) == state.reset_position) return 0;
    const std::vector<Value> now = TermValues(state, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (CompareValue(now[i], values[i]) != 0) {
        ready = true;
        return 0;
      }
    }
  }
}

int FetchRow(ViewState& state, Direction direction) {
  if (int error = EnsurePlan(state)) return error;
  InViewScope scope(state);
  Cursor& plan = *state.plan;
  // The direction goes to the plan before any pending start, because a file cursor chooses by it
  // the end at which it starts.
  if (direction != state.last_direction) {
    plan.SetDirection(direction);
    state.last_direction = direction;
  }
  bool ready = false;
  const PendingAction pending = state.pending;
  // Cleared before the action runs, so a start that fails is not repeated by the next fetch.
  state.pending = PendingAction::kNone;
  int error = 0;
  if (pending == PendingAction::kRestart) {
    plan.Restart();
    if (!state.captured.empty()) error = plan.PositionByValues(state.captured);
  } else if (pending == PendingAction::kResetToRecord) {
    error = ResetToRecord(state, ready);
  }
  // One WATCH on the view covers one fetch: the flag is dropped whether or not that fetch finds a
  // row.
  if (state.watch_pending) {
    state.watch_pending = false;
    plan.ForEachFile([](FileDeclaration& file) { CallFile(file, Op::kWATCH); });
  }
  // With `ready` set the buffers already hold the row to return, and another fetch would skip it.
  if (error == 0 && !ready) error = plan.Fetch();
  // Clearing keeps the last row from staying in the buffers, and the restart makes the next fetch
  // begin a new pass. The caller still gets kEndOfRows.
  if (error == kEndOfRows) {
    plan.ClearBuffers();
    plan.Restart();
  }
  return error;
}

// NEXT and PREVIOUS; with kReadWithPosition the row's position is the text.
int Read(ViewState& state, Direction direction, DriverCall& call) {
  const bool with_position = call.Number(0) == drivers::kReadWithPosition;
  // FetchRow would build the plan as well, but KeepRowPositions needs it now, and a rebuild resets
  // `row_positions`, so the build has to come before the comparison.
  if (int error = EnsurePlan(state)) return error;
  if (with_position != state.row_positions) {
    state.plan->KeepRowPositions(with_position);
    state.row_positions = with_position;
  }
  if (int error = FetchRow(state, direction)) return error;
  return with_position ? state.plan->AppendRowPosition(call.text) : 0;
}

int Skip(ViewState& state, std::int64_t count) {
  const Direction direction = count < 0 ? Direction::kBackward : Direction::kForward;
  // Each step is a full FetchRow, so the first one also carries out a pending start. A count of -3
  // makes three backward fetches, 0 makes none, and the first error, the end of the rows included,
  // stops the skip.
  for (std::int64_t i = 0; i < (count < 0 ? -count : count); ++i) {
    if (int error = FetchRow(state, direction)) return error;
  }
  return 0;
}

// Asks the files for their positions only: it reads and changes nothing,
// so it needs no INVIEW scope.
int Position(ViewState& state, DriverCall& call) {
  if (int error = EnsurePlan(state)) return error;
  return state.plan->AppendPosition(call.text);
}

int ResetToPosition(ViewState& state, std::string_view record, bool exact) {
  if (int error = EnsurePlan(state)) return error;
  InViewScope scope(state);
  // A start still waiting would run at the next fetch and lose the place set here.
  state.pending = PendingAction::kNone;
  PositionReader position(record);
  return state.plan->ResetTo(position, exact);
}

int Records(ViewState& state, DriverCall& call) {
  if (int error = EnsurePlan(state)) return error;
  InViewScope scope(state);
  const std::int64_t count = state.plan->Count();
  // The result has 32 bits: a count above 2147483647 is answered as -1, the same as a count that
  // is not known.
  call.result =
      count > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(count);
  return 0;
}

int Open(const ViewFile& view, ViewState& state, DriverFileState& file_state) {
  state.plan.reset();
  state.Invalidate();
  FileDeclaration& primary = Primary(view);
  if (primary.state)
    file_state.state |= primary.state->state & (drivers::kWriteAccess | drivers::kExclusive);
  // Asked now: the view's own reads will SET the file to keys of their own.
  const FileCallResult key = CallFile(primary, Op::kQUERY_KEY);
  state.primary_key = key.error == 0 && key.result > 0 ? static_cast<std::size_t>(key.result) : 0;
  return 0;
}

int SetView(ViewState& state, std::int64_t count) {
  // The values are taken now, from the buffers as they stand, since later fetches overwrite them.
  // A count of 0 drops values captured earlier.
  state.captured =
      count > 0 ? TermValues(state, static_cast<std::size_t>(count)) : std::vector<Value>{};
  state.StartAfresh();
  return 0;
}

int ResetViewFile(const ViewFile& view, ViewState& state) {
  // Position and values are saved now because the buffers may have changed by the next fetch,
  // where ResetToRecord does the search.
  const FileCallResult position = CallFile(Primary(view), Op::kPOSITIONfile);
  if (position.error) return position.error;
  state.reset_position = position.text;
  state.reset_values = TermValues(state, state.order.size());
  if (int error = EnsurePlan(state)) return error;
  state.pending = PendingAction::kResetToRecord;
  return 0;
}

// BUFFER(view, page size, ...): the primary file, which the view's reads
// scan, reads a page of entries ahead after each start (a driver without
// the option ignores it).
int SetBuffering(const ViewFile& view, std::int64_t page_size) {
  if (page_size > 0)
    CallFile(Primary(view), Op::kSEND, nullptr, "READAHEAD=" + std::to_string(page_size));
  return 0;
}

int Forward(const ViewFile& view, Op operation, DriverCall& call) {
  FileDeclaration& primary = Primary(view);
  call.result = primary.driver(operation, primary, call);
  return drivers::CurrentError().code;
}

// --- properties -------------------------------------------------------------

int SetFilter(ViewState& state, std::string_view text) {
  if (state.plan && text == state.filter_text) {
    state.StartAfresh();
    return 0;
  }
  state.filter_text = text;
  state.Invalidate();
  // Parsed here only to report kNoBindError at once; any other parse error gives 0 from this call,
  // and the text is stored in either case.
  const ParseResult parsed = ParseExpression(text);
  return parsed.error == kNoBindError ? kNoBindError : 0;
}

int SetProperty(ViewState& state, DriverFileState& file_state, const DriverCall& call) {
  const int code = drivers::PropertyCode(call.Text(0));
  const std::string_view value = call.Text(1);
  const std::int64_t index = call.Number(0);
  switch (code) {
    case drivers::prop::kFilter: return SetFilter(state, value);
    case drivers::prop::kOrder: state.SetOrderText(std::string(value)); return 0;
    case drivers::prop::kOrderValue:
      if (index >= 1) {
        // Values may come in any order of index: setting number 3 first grows the list to three
        // and leaves the first two at their defaults. The next fetch restarts and positions by the
        // whole list.
        if (state.captured.size() < static_cast<std::size_t>(index)) state.captured.resize(index);
        state.captured[index - 1] = Value{ValueClass::kString, 0, 0.0, std::string(value)};
        state.pending = PendingAction::kRestart;
      }
      return 0;
    default:
      drivers::SetCommonProperty(file_state, code, value);
      return 0;
  }
}

bool ViewProperty(const ViewFile& view, ViewState& state, int code, std::int64_t index,
                  std::string& out) {
  const ViewDeclaration& declaration = view.declaration();
  const auto in_range = [index](std::size_t size) {
    return index >= 1 && static_cast<std::size_t>(index) <= size;
  };
  // True means the code is one of the view's own, even when the index is out of range and `out`
  // stays as it was. False sends Dispatch on to the common properties.
  switch (code) {
    case drivers::prop::kFilter: out = state.filter_text; return true;
    case drivers::prop::kOrder:
      if (index == 0) out = state.order_text;
      else if (in_range(state.order.size()))
        out = OrderTermText(state.order_text, state.order[index - 1]);
      return true;
    case drivers::prop::kOrderValue:
      if (in_range(state.order.size())) out = EvaluateValue(*state.order[index - 1].tree).AsText();
      return true;
    case drivers::prop::kFieldCount: out = std::to_string(ViewFields(declaration).size()); return true;
    case drivers::prop::kFieldNumber:
    case drivers::prop::kFieldFile: {
      const std::vector<ViewField> fields = ViewFields(declaration);
      if (!in_range(fields.size())) return true;
      const ViewField& field = fields[index - 1];
      out = code == drivers::prop::kFieldNumber ? std::to_string(field.number)
                                         : FileReferenceText(*field.file);
      return true;
    }
    case drivers::prop::kFileCount: out = std::to_string(ViewFiles(declaration).size()); return true;
    case drivers::prop::kFile: {
      const std::vector<FileDeclaration*> files = ViewFiles(declaration);
      if (in_range(files.size())) out = FileReferenceText(*files[index - 1]);
      return true;
    }
    default:
      return false;
  }
}

class ViewDriver : public drivers::Driver {
 public:
  ViewDriver() : Driver(Descriptor()) {}

  std::unique_ptr<DriverFileState> NewState() override {
    return std::make_unique<DriverFileState>();
  }

  int Bind(const FileDeclaration& file, DriverFileState&) override {
    // This check is what makes the cast to ViewFile in Perform valid.
    return ViewFile::IsView(file) ? 0 : 75;
  }

  int Perform(Op operation, FileDeclaration& file, DriverFileState& file_state,
              DriverCall& call) override {
    const ViewFile& view = static_cast<const ViewFile&>(file);
    const int error = Dispatch(operation, view, file_state, call);
    // Reads below may have left their own codes (end of a group, 80 from
    // INVIEW): a view operation that succeeded leaves no error.
    if (error == 0) drivers::ClearError();
    return error;
  }

 private:
  static int Dispatch(Op operation, const ViewFile& view, DriverFileState& file_state,
                      DriverCall& call) {
    if (operation == Op::kCLOSE) {
      // A scope the program left open ends with the view.
      ViewState* open = FindThreadViewState(view);
      // One ENDVIEW is enough at any nesting depth, because the files got only the outermost
      // INVIEW.
      if (open && open->read_scopes > 0) TellFiles(*open, Op::kENDVIEW);
      DropThreadViewState(view);
      return 0;
    }
    ViewState& state = ThreadViewState(view);
    switch (operation) {
      case Op::kOPEN: return Open(view, state, file_state);
      case Op::kSETview: return SetView(state, call.Number(0));
      case Op::kNEXT: return Read(state, Direction::kForward, call);
      case Op::kPREVIOUS: return Read(state, Direction::kBackward, call);
      case Op::kSKIP: return Skip(state, call.Number(0));
      case Op::kRECORDSfile: return Records(state, call);
      case Op::kPOSITIONfile: return Position(state, call);
      case Op::kRESETfile: return ResetToPosition(state, call.Text(0), false);
      case Op::kREGETfile: return ResetToPosition(state, call.Text(0), true);
      case Op::kRESETviewfile: return ResetViewFile(view, state);
      case Op::kWATCH: state.watch_pending = true; return 0;
      case Op::kFLUSH: state.Invalidate(); return 0;
      case Op::kINVIEW: return BeginReadScope(state);
      case Op::kENDVIEW: return EndReadScope(state);
      case Op::kBUFFER: return SetBuffering(view, call.Number(0));
      case Op::kDELETE: case Op::kHOLDfile: case Op::kHOLDfilesec: case Op::kPUT:
      case Op::kRELEASE:
        return Forward(view, operation, call);
      case Op::kSET_PROPERTY: return SetProperty(state, file_state, call);
      case Op::kGET_PROPERTY: {
        const int code = drivers::PropertyCode(call.Text(0));
        if (!ViewProperty(view, state, code, call.Number(0), call.text))
          drivers::CommonProperty(view, file_state, Descriptor(), {code, call.Number(0)},
                                  call.text);
        return 0;
      }
      case Op::kNAME: call.text = file_state.name; return 0;
      default: return kUnsupported;
    }
  }
};

}  // namespace

const drivers::DriverDescriptor& ViewDescriptor() { return Descriptor(); }

std::string FileReferenceText(const drivers::FileDeclaration& file) {
  // The text is the declaration's address in decimal, so it has a meaning only within this process
  // and while the declaration exists.
  return std::to_string(reinterpret_cast<std::uintptr_t>(&file));
}

std::int32_t ViewEntry(Op operation, FileDeclaration& file, DriverCall& call) {
  // One driver object serves every view and thread, so whatever belongs to a view or a thread has
  // to stay in its state and not in ViewDriver.
  static ViewDriver driver;
  const std::int32_t result = drivers::RunDriverCall(driver, operation, file, call);
  // A view always has a sequence position while it is open: after the end of
  // its rows it starts again from the first.
  if (file.state && file.state->has(drivers::kOpen)) file.state->state |= drivers::kPositioned;
  return result;
}

}  // namespace norvane::views
