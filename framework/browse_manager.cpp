/*
 * Shows a view's records page by page in a list and turns the list's events into scrolling,
 * locating, selecting and edit requests. The page is a queue of at most LASTITEMS rows, stored
 * with their view positions; fetch adds rows at one end, and reset_queue rebuilds the page around
 * a record. Changes of range, filter or order go through set_sort, user actions through
 * take_event. CURRENTCHOICE, ITEMSTOFILL and LOADPENDING carry state between these steps. init
 * must run before orders are added or events taken, and kill undoes it.
 */
#include "framework/browse_manager.h"

#include <algorithm>
#include <climits>

#include "drivers/error_codes.h"
#include "framework/alert_keys.h"
#include "framework/edit_in_place.h"
#include "framework/error_manager.h"
#include "platform/text_rules.h"
#include "framework/file_manager.h"
#include "framework/file_statement.h"
#include "framework/hand_over.h"
#include "framework/list_queue.h"
#include "framework/locators.h"
#include "framework/query_by_example.h"
#include "framework/relation_manager.h"
#include "framework/step_distribution.h"
#include "framework/window_controller.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

constexpr int kThumbTop = 0, kThumbMiddle = 50, kThumbBottom = 100;
constexpr const char* kActionsTitle = "Browse Actions";

bool IsScrollEvent(int event) { return event >= ui::event::kScrollUp && event <= ui::event::kScrollBottom; }
bool MovesDown(int event) {
  return event == ui::event::kScrollDown || event == ui::event::kPageDown || event == ui::event::kScrollBottom;
}

}  // namespace

// ---- The list binding ----------------------------------------------------------------------

int StandardListBinding::records() { return Q->records(); }
void StandardListBinding::add() { Q->add(); }
void StandardListBinding::insert(int position) { Q->insert(position); }
bool StandardListBinding::fetch(int position) { return Q->fetch(position); }
void StandardListBinding::update() { Q->update(); }
void StandardListBinding::remove() { Q->remove(); }
void StandardListBinding::free() { Q->free(); }
std::string StandardListBinding::field_name(int n) { return Q->field_name(n); }
int StandardListBinding::choice() { return ui::Choice(LC); }
int StandardListBinding::get_items() { return static_cast<int>(ui::GetNumber(LC, ui::prop::kItems)); }
bool StandardListBinding::get_visible() { return ui::GetNumber(LC, ui::prop::kVisible) != 0; }
void StandardListBinding::set_choice(int row) { ui::SetNumber(LC, ui::prop::kSelected, row); }

// ---- The browse as a window component ----------------------------------------------------

class BrowseManager::Component final : public WindowComponent {
 public:
  explicit Component(BrowseManager& browse) : browse_(browse) {}
  void kill() override { browse_.kill(); }
  void reset(bool force) override { browse_.reset_sort(force); }
  // This is more than a question: apply_range also updates LASTITEMS and sets LOADPENDING, so the
  // next reset reads the page again.
  bool reset_required() override { return browse_.apply_range(); }
  void set_alerts() override { browse_.set_alerts(); }
  int take_event() override {
    browse_.take_event();
    return 0;
  }
  void update() override { browse_.update_view_record(); }
  void update_window() override { browse_.update_window(); }

 private:
  BrowseManager& browse_;
};

BrowseManager::BrowseManager() : component_(std::make_unique<Component>(*this)) {}
BrowseManager::~BrowseManager() = default;
WindowComponent& BrowseManager::component() { return *component_; }

std::string FreeElementText(const views::ValueRef& free_element) { return std::string(platform::TrimRight(free_element.Text())); }

// ---- Set-up --------------------------------------------------------------------------------

void BrowseManager::init(int list, ListQueue& queue, std::string& view_position, drivers::FileDeclaration& view,
                         RelationManager& primary, WindowController& window) {
  PREVCHOICE = 0;
  WINDOW = &window;
  // BEHAVIOR owns the binding; LISTQUEUE and ILC are two plain pointers to the same object and are
  // valid as long as it lives.
  BEHAVIOR = std::make_unique<StandardListBinding>(queue, view_position, list);
  ui::SetListSource(list, &queue);
  LISTQUEUE = BEHAVIOR.get();
  ILC = BEHAVIOR.get();
  FIELDS.init();
  EDITLIST.clear();
  RETAINROW = 1;
  POPUP.init();
  ViewManager::init(view, primary, &SORT);
  window.add_browse(*this);
  // A list that reports no rows yet still counts as one row high, so page arithmetic starts from a
  // positive number.
  LASTITEMS = std::max(1, ILC->get_items());
  // SELECTING has to be set before init. The record buffer saved here is what take_event restores
  // when the window closes.
  if (SELECTING) {
    primary.ME->use_file(use_level::kUpdate);
    BUFFER = primary.ME->save_buffer();
  }
}

int BrowseManager::add_sort_order(StepDistribution* thumb, const drivers::KeyDeclaration& key) {
  int count = ViewManager::add_sort_order(key);
  // browse_order() is the current order, so this relies on the base call having made the new order
  // current. add_locator depends on the same thing.
  browse_order().THUMB = thumb;
  browse_order().RESETS.init();
  return count;
}

void BrowseManager::add_locator(Locator& locator) { browse_order().LOCATOR = &locator; }

void BrowseManager::add_field(const views::ValueRef& file_field, const views::ValueRef& queue_field) {
  FIELDS.add_pair(file_field, queue_field);
}

void BrowseManager::add_toolbar_target(ToolbarDispatcher& toolbar) {
  TOOLBAR = &toolbar;
  TOOLBARITEM = std::make_unique<BrowseToolbarTarget>();
  TOOLBARITEM->BROWSE = this;
  toolbar.add_target(*TOOLBARITEM, list_control());
  // The button numbers are copied, so the browse's own controls must be set before this call;
  // later changes do not reach the toolbar target.
  TOOLBARITEM->INSERTBUTTON = INSERTCONTROL;
  TOOLBARITEM->CHANGEBUTTON = CHANGECONTROL;
  TOOLBARITEM->DELETEBUTTON = DELETECONTROL;
  TOOLBARITEM->SELECTBUTTON = SELECTCONTROL;
  TOOLBARITEM->LOCATEBUTTON = QUERYCONTROL;
}

void BrowseManager::add_edit_column(EntryEditor* editor, int column, bool free) {
  // EDITLIST stays sorted by column: with columns 2 and 5 present, column 3 is inserted between
  // them. A column that is already listed has its editor replaced instead.
  auto at = std::lower_bound(EDITLIST.begin(), EDITLIST.end(), column,
                             [](const EditListEntry& entry, int number) { return entry.FIELD < number; });
  if (at != EDITLIST.end() && at->FIELD == column) {
    at->CONTROL = editor;
    at->FREEUP = free;
  } else {
    EDITLIST.insert(at, EditListEntry{column, static_cast<std::uint8_t>(free), editor});
  }
  // With `free` set, own_editors_ takes ownership. An editor that is replaced later stays there
  // until kill, so `editor` must not be deleted elsewhere.
  if (free && editor) own_editors_.emplace_back(editor);
}

void BrowseManager::kill() {
  // The thumbs and reset fields are reached through the sort orders, so they are shut down before
  // ViewManager::kill.
  for (auto& order : SORT.entries) {
    auto& browse_order = static_cast<BrowseSortOrder&>(*order);
    if (browse_order.THUMB) browse_order.THUMB->kill();
    browse_order.RESETS.kill();
  }
  // The window's component list holds a plain pointer to the component, which must go while WINDOW
  // is still known.
  if (WINDOW) std::erase(WINDOW->CL, component_.get());
  close();
  ViewManager::kill();
  FIELDS.kill();
  POPUP.kill();
  if (QUERY) QUERY->kill();
  TOOLBARITEM.reset();
  own_eip_.reset();
  EIP = nullptr;
  // The list refers to editors that own_editors_ may hold, so it is emptied before they are
  // destroyed.
  EDITLIST.clear();
  own_editors_.clear();
  BEHAVIOR.reset();
  LISTQUEUE = nullptr;
  ILC = nullptr;
  WINDOW = nullptr;
}

void BrowseManager::set_alerts() {
  const int list = list_control();
  AddAlertKey(list, ui::key::kLeftDouble);
  AddAlertKey(list, ui::key::kRightRelease);
  if (INSERTCONTROL) AddAlertKey(list, ui::key::kInsert);
  if (CHANGECONTROL) AddAlertKey(list, ui::key::kCtrlEnter);
  if (DELETECONTROL) AddAlertKey(list, ui::key::kDelete);
  if (VIEWCONTROL) AddAlertKey(list, ui::key::kShiftEnter);
  // Locators of orders that are not current register their keys too, because a later change of
  // order does not come back here.
  for (auto& order : SORT.entries)
    if (Locator* locator = static_cast<BrowseSortOrder&>(*order).LOCATOR) locator->set_alerts(list);
  // HASTHUMB remembers that the list was designed with a scroll bar before the bar is switched
  // off; update_window shows it again when the page is full.
  HASTHUMB = ui::GetNumber(list, ui::prop::kVScroll) != 0;
  ui::SetNumber(list, ui::prop::kVScroll, 0);
  const std::pair<int, const char*> mimicked[] = {
      {INSERTCONTROL, "&Insert"}, {CHANGECONTROL, "&Change"}, {DELETECONTROL, "&Delete"},
      {VIEWCONTROL, "&View"},     {PRINTCONTROL, "&Print"},
  };
  for (const auto& [control, text] : mimicked)
    if (control) POPUP.add_item_mimic(text, control, std::string("!") + text);
  if (QUERYCONTROL) {
    if (QUERY) QUERY->add_menu_items(POPUP, QUERYCONTROL);
    // The separator is added after earlier items if there are some, so the menu does not begin
    // with a line.
    if (POPUP.items() > 0) POPUP.add_item("Separator2", "-");
    POPUP.add_item_mimic("&Query", QUERYCONTROL, "!&Query");
  }
  if (SELECTING && SELECTCONTROL) POPUP.add_item_mimic("&Select", SELECTCONTROL, "!&Select");
  if (TOOLCONTROL) {
    POPUP.add_item("-");
    POPUP.set_item_on_toolbox(POPUP.add_item_mimic("&Toolbox", TOOLCONTROL, "!&Toolbox"), false);
  }
}

// ---- The view --------------------------------------------------------------------------------

std::string BrowseManager::view_position() { return TextOf(*VIEW, FileStatement{Operation::kPOSITIONfile}); }

void BrowseManager::reset_to_position(const std::string& position) {
  RunStatement(*VIEW, FileStatement{Operation::kRESETfile, nullptr, {}, {position}});
}

int BrowseManager::next() { return after_read(ViewManager::next()); }
int BrowseManager::previous() { return after_read(ViewManager::previous()); }

// Both read directions pass through here. On kNotify, where fetch stops reading, the values stored
// in RESETS are copied back; on kFatal the window is asked to close, so callers just stop.
int BrowseManager::after_read(int result) {
  if (result == level::kNotify) browse_order().RESETS.assign_right_to_left();
  if (result == level::kFatal) ui::Post(ui::event::kCloseWindow);
  return result;
}

void BrowseManager::step_back_onto_position() {
  // A view reset to a record continues after it: one step back makes the
  // next read answer the record itself (at the start, the view begins anew).
  RunStatement(*VIEW, Operation::kPREVIOUS);
}

// `components` says how many leading fields of the order take part in the positioning. With 0, a
// read forwards gives the first record and a read backwards the last, which reset_thumb and
// scroll_end depend on.
void BrowseManager::position_view(int components) {
  // Order and filter are applied whenever they change; positioning an open
  // view leaves its plan alone.
  if (!OPENED) open();
  RunStatement(*VIEW, FileStatement{Operation::kSETview, nullptr, {components}});
}

void BrowseManager::position_on_free_element() { position_view(free_element_position()); }

// ---- Filling the page ------------------------------------------------------------------------

int BrowseManager::locate_row(const std::string& anchor) {
  // A match leaves its row fetched in the queue buffer. The result is 0 when the position is not
  // on the page, including for an empty page.
  for (int row = 1; row <= LISTQUEUE->records(); ++row) {
    LISTQUEUE->fetch(row);
    if (LISTQUEUE->get_view_position() == anchor) return row;
  }
  return 0;
}

void BrowseManager::set_queue_record() {
  FIELDS.assign_left_to_right();
  LISTQUEUE->set_view_position(view_position());
}

// ITEMSTOFILL goes in as the number of rows wanted and comes out as the number not found. With a
// full page of 10 and 3 wanted forwards, three rows are added below and three leave at the top; if
// the view ends after two, ITEMSTOFILL is left at 1.
void BrowseManager::fetch(int direction) {
  const bool forwards = direction == fetch_direction::kForwards;
  const bool quick = QUICKSCAN && ITEMSTOFILL > 1;
  if (quick) PRIMARY->set_quick_scan(true, 0);
  std::string edge;
  if (has_rows()) {
    // Reading resumes from the outermost row in the chosen direction. With an empty queue it
    // starts wherever the caller has placed the view.
    LISTQUEUE->fetch(forwards ? LISTQUEUE->records() : 1);
    edge = LISTQUEUE->get_view_position();
    reset_to_position(edge);
  }
  bool first = true;
  std::string position;
  // `position` is filled through the page reader; the loop compares and stores it after a read
  // without asking the view again.
  PageRead page(*this, position);
  while (ITEMSTOFILL > 0) {
    const int result = forwards ? next() : previous();
    if (result == level::kNotify) break;
    if (result == level::kFatal) return;
    // The first read after the reset may answer the edge row itself, which the queue already has.
    // Later records are not compared.
    if (first && !edge.empty() && position == edge) {
      first = false;
      continue;
    }
    first = false;
    // Room is made at the opposite end before the new row goes in, so the page does not grow past
    // LASTITEMS.
    if (LISTQUEUE->records() >= LASTITEMS) {
      LISTQUEUE->fetch(forwards ? 1 : LISTQUEUE->records());
      LISTQUEUE->remove();
    }
    FIELDS.assign_left_to_right();
    LISTQUEUE->set_view_position(position);
    if (forwards)
      LISTQUEUE->add();
    else
      LISTQUEUE->insert(1);
    --ITEMSTOFILL;
  }
  if (quick) PRIMARY->set_quick_scan(false, 0);
}

// Rebuilds the page and, with RETAINROW, tries to keep the selected record on its screen row. It
// reads forwards, then backwards for rows missing above, then forwards again if the record still
// stands too low or the page is short. `anchor` is the selected record's position, `offset` how
// many rows it must move down.
void BrowseManager::reset_queue(int mode) {
  // An invisible list is not read. LOADPENDING makes set_sort come back to it later.
  if (!ACTIVEINVISIBLE && !ILC->get_visible()) {
    LOADPENDING = 1;
    return;
  }
  LOADED = 1;
  LOADPENDING = 0;
  ui::PushBusyCursor();
  CURRENTCHOICE = std::max(CURRENTCHOICE, 1);
  std::string anchor;
  int offset = 0;
  bool no_page = false;
  if (mode == queue_reset::kFromView) {
    // The caller has placed the view, and the first record read becomes the selected one. The rows
    // that should stand above it are left for the backward pass.
    if (RETAINROW) offset = CURRENTCHOICE - 1;
  } else if (has_rows()) {
    // Here the old selection is the anchor, but reading begins with the record in the first row,
    // so that the page stays where it was.
    LISTQUEUE->fetch(std::min(CURRENTCHOICE, LISTQUEUE->records()));
    anchor = LISTQUEUE->get_view_position();
    LISTQUEUE->fetch(1);
    reset_to_position(LISTQUEUE->get_view_position());
    step_back_onto_position();
  } else {
    // Without old rows the page starts at the first record, so there is nothing above it to read.
    no_page = true;
    position_view(0);
  }
  const int saved = RETAINROW ? CURRENTCHOICE : 0;
  LISTQUEUE->free();
  // With 10 rows, row 4 selected and kFromView, offset is 3 and 7 rows are read here. The anchor
  // is then row 1, the backward pass adds 3 rows, and the anchor ends up in row 4 again.
  ITEMSTOFILL = LASTITEMS - offset;
  fetch(fetch_direction::kForwards);
  // This has to be noted now, as ITEMSTOFILL is used again for the backward pass. It tells the
  // last pass that nothing more lies ahead.
  const bool ended_early = ITEMSTOFILL != 0;
  const auto find_anchor = [&] {
    if (anchor.empty() && has_rows()) {
      LISTQUEUE->fetch(1);
      anchor = LISTQUEUE->get_view_position();
    }
    CURRENTCHOICE = locate_row(anchor);
    if (RETAINROW) offset = saved - CURRENTCHOICE;
  };
  find_anchor();
  // With nothing found ahead, fetch has no edge row to start from, so the view is placed to be
  // read backwards from its end.
  if (!has_rows()) position_view(0);
  ITEMSTOFILL = ALLOWUNFILLED ? 0 : LASTITEMS - LISTQUEUE->records();
  if (!no_page && (ITEMSTOFILL > 0 || offset > 0)) {
    ITEMSTOFILL = std::max(ITEMSTOFILL, offset);
    fetch(fetch_direction::kBackwards);
    // If the forward pass found nothing, the last record before the wanted place becomes the
    // selected one.
    if (anchor.empty() && has_rows()) {
      LISTQUEUE->fetch(LISTQUEUE->records());
      anchor = LISTQUEUE->get_view_position();
    }
    find_anchor();
  }
  // A negative offset means the anchor is too low: if it was in row 2 and is now in row 5, reading
  // 3 more rows pushes 3 out at the top.
  if (RETAINROW && (offset < 0 || (LISTQUEUE->records() < LASTITEMS && !ended_early))) {
    ITEMSTOFILL = std::max(-offset, LASTITEMS - LISTQUEUE->records());
    fetch(fetch_direction::kForwards);
    find_anchor();
  }
  while (LISTQUEUE->records() > LASTITEMS) {
    if (offset < 0) {
      LISTQUEUE->fetch(1);
      ++offset;
      --CURRENTCHOICE;
    } else {
      LISTQUEUE->fetch(LISTQUEUE->records());
    }
    LISTQUEUE->remove();
  }
  CURRENTCHOICE = std::max(CURRENTCHOICE, 1);
  if (has_rows())
    update_buffer();
  else
    FIELDS.clear_left();
  ui::PopBusyCursor();
}

// Copies the values kept in the queue to the file fields without reading the file.
// update_view_record is the one that reads the whole record again.
void BrowseManager::update_buffer() {
  if (has_rows()) {
    LISTQUEUE->fetch(std::clamp(CURRENTCHOICE, 1, LISTQUEUE->records()));
    FIELDS.assign_right_to_left();
  } else {
    FIELDS.clear_left();
  }
}

void BrowseManager::update_view_record() {
  if (!has_rows()) return;
  // The list may have moved its selection bar itself, so CURRENTCHOICE is taken from it and
  // clamped to the rows present.
  CURRENTCHOICE = std::clamp(ILC->choice(), 1, LISTQUEUE->records());
  LISTQUEUE->fetch(CURRENTCHOICE);
  const std::string position = LISTQUEUE->get_view_position();
  RunStatement(*VIEW, Operation::kWATCH);
  int error = RunStatement(*VIEW, FileStatement{Operation::kREGETfile, nullptr, {}, {position}});
  // Where direct re-reading is not supported, the record is reached by a reset and a read. The
  // view's place is noted before and put back afterwards, because the reset moves it.
  if (error == drivers::error::kUnsupportedFunction) {
    const std::string present = view_position();
    reset_to_position(position);
    RunStatement(*VIEW, Operation::kWATCH);
    error = RunStatement(*VIEW, Operation::kNEXT);
    reset_to_position(present);
  }
  if (error != 0) {
    report_read_error();
    // take_event and take_accepted_control check this flag: the request is dropped and the page is
    // read again.
    NEEDREFRESH = 1;
    return;
  }
  // The view's re-read does not watch the record; the primary file's own
  // re-read does, so that a change saved by another user meanwhile is
  // refused instead of overwritten.
  FileManager& file = *PRIMARY->ME;
  RunStatement(*file.FILE, Operation::kWATCH);
  file.reget(file.position());
}

int BrowseManager::report_read_error() { return PRIMARY->ME->throw_error(file_message::kRetrievalError); }

void BrowseManager::reset_by_key_values() {
  // An order with a main key is positioned by the full key, so records that share a first field
  // are told apart. Otherwise one component is used.
  const int components = current_order().MAINKEY ? PRIMARY->ME->key_component_count(*current_order().MAINKEY) : 1;
  position_view(components);
}

// The wanted values must already be in the file fields; take_thumb_drag puts one there before
// calling.
void BrowseManager::reset_from_buffer() {
  reset_by_key_values();
  reset_queue(queue_reset::kFromView);
  update_window();
}

void BrowseManager::reset_from_file() {
  open();
  RunStatement(*VIEW, Operation::kRESETviewfile);
  // Without the step back the page would begin after the record just saved, not with it.
  step_back_onto_position();
  reset_queue(queue_reset::kFromView);
}

// ---- Sort orders and resets ------------------------------------------------------------------

bool BrowseManager::select_sort(int number) {
  const bool changed = ViewManager::set_sort(number);
  if (changed)
    if (Locator* locator = browse_order().LOCATOR) locator->reset();
  return changed;
}

bool BrowseManager::set_sort(int number, bool force) {
  if (!OPENED) open();
  const bool changed = select_sort(number);
  bool result = false;
  // apply_range stands first so that the short-circuit cannot skip it; its updates of LASTITEMS
  // and the range are needed in every case.
  if (apply_range() || changed || force || !LOADED || LOADPENDING) {
    // Storing the present values makes RESETS.equal() true on the next check, until one of the
    // fields changes again.
    browse_order().RESETS.assign_left_to_right();
    apply_order();
    apply_filter();
    // On the first load of a selecting browse, or with STARTATCURRENT, the page opens at the value
    // already in the free element instead of at the first record.
    if ((!SELECTING && !STARTATCURRENT) || LOADED) {
      if (has_rows()) {
        // Positions belong to an order and a filter: the selected record is
        // found again by its key values.
        update_buffer();
        reset_by_key_values();
        reset_queue(queue_reset::kFromView);
      } else {
        reset_queue(queue_reset::kAroundCurrent);
      }
    } else {
      position_on_free_element();
      reset_queue(queue_reset::kFromView);
    }
    // The flag is still set if the list was invisible and nothing was read; then no selection is
    // announced and the result stays false.
    if (!LOADPENDING) {
      ui::Post(ui::event::kNewSelection, list_control());
      reset_thumb();
      result = true;
    }
  }
  // reset_thumb may have read the first and last records over the file fields, so the selected row
  // is copied back.
  update_buffer();
  return result;
}

void BrowseManager::reset_sort(bool force) { set_sort(static_cast<int>(ORDER->current), force); }

// Reports whether the page is out of date but does not read it. The tests all run, even after one
// has found a change, because they also bring LASTITEMS and the range up to date.
bool BrowseManager::apply_range() {
  bool changed = false;
  const int items = ILC->get_items();
  if (FILELOADED) {
    // With the whole file loaded the page has no practical limit, so fetch keeps the rows it has
    // and reads on to the end.
    LASTITEMS = INT_MAX;
  } else if (items > 0 && items != LASTITEMS) {
    LASTITEMS = items;
    changed = true;
  }
  if (ViewManager::apply_range()) changed = true;
  if (!browse_order().RESETS.equal()) changed = true;
  if (changed) LOADPENDING = 1;
  return changed;
}

void BrowseManager::reset_thumb() {
  BrowseSortOrder& order = browse_order();
  if (!order.THUMB || !order.THUMB->needs_limits() || order.FREEELEMENT.is_null()) return;
  // A page that is not full already shows the whole view, so there is no scroll range to measure.
  if (LISTQUEUE->records() < LASTITEMS && !ALLOWUNFILLED) return;
  ui::PushBusyCursor();
  // Each end is read after a fresh positioning, since the read before has moved the view. A failed
  // read gives an empty limit.
  position_view(0);
  std::string last = previous() == level::kBenign ? FreeElementText(order.FREEELEMENT) : std::string();
  position_view(0);
  std::string first = next() == level::kBenign ? FreeElementText(order.FREEELEMENT) : std::string();
  order.THUMB->set_limits(first, last);
  ui::PopBusyCursor();
}

// ---- The window ------------------------------------------------------------------------------

bool BrowseManager::press(int control) {
  // A missing or disabled button counts as not pressed, so take_key does nothing further.
  // Otherwise the work happens later, when the posted event arrives.
  if (control == 0 || ui::GetNumber(control, ui::prop::kDisable) != 0) return false;
  ui::Post(ui::event::kAccepted, control);
  return true;
}

void BrowseManager::select_list() { ui::Select(list_control()); }

void BrowseManager::set_thumb(int event, bool ran_out) {
  const int list = list_control();
  BrowseSortOrder& order = browse_order();
  // The thumb rests in the middle when the true place is unknown, which leaves room to drag it
  // either way.
  int position = kThumbMiddle;
  const int rows = LISTQUEUE->records();
  if (order.THUMB && !order.FREEELEMENT.is_null() && LOADED && !LOADPENDING) {
    // The free element belongs to the file fields, so the selected row must be copied there before
    // its value is read.
    update_buffer();
    position = order.THUMB->get_percentile(FreeElementText(order.FREEELEMENT));
  } else if (FILELOADED) {
    // One row stands at the top: there is no distance to divide.
    position = rows <= 1 ? kThumbTop : (CURRENTCHOICE - 1) * kThumbBottom / (rows - 1);
  } else if (ran_out && MovesDown(event) && CURRENTCHOICE == rows) {
    position = kThumbBottom;
  } else if (ran_out && !MovesDown(event) && CURRENTCHOICE == 1) {
    position = kThumbTop;
  }
  ui::SetNumber(list, ui::prop::kVScrollPos, position);
}

void BrowseManager::update_window() {
  const int list = list_control();
  const bool rows = has_rows();
  Locator* locator = browse_order().LOCATOR;
  if (locator) locator->update_window();
  // These buttons and the locator's field have no use without a row. The insert button is left
  // alone, since an empty list can still take a record.
  for (int control : {CHANGECONTROL, DELETECONTROL, PRINTCONTROL, locator ? locator->CONTROL : 0}) {
    if (control == 0) continue;
    if (rows)
      ui::Enable(control);
    else
      ui::Disable(control);
  }
  if (SELECTCONTROL) {
    if (SELECTING) {
      // The select button is the window's default just while a row can be chosen.
      const bool usable = rows && WINDOW->REQUEST == request::kSelect;
      if (usable) ui::Enable(SELECTCONTROL); else ui::Disable(SELECTCONTROL);
      ui::SetNumber(SELECTCONTROL, ui::prop::kDefault, usable ? 1 : 0);
    } else if (HIDESELECT) {
      ui::Disable(SELECTCONTROL);
      ui::Hide(SELECTCONTROL);
    }
  }
  // A short page hides the bar, except with ALLOWUNFILLED, where a short page does not prove that
  // the view has ended.
  if (HASTHUMB) ui::SetNumber(list, ui::prop::kVScroll, LISTQUEUE->records() >= LASTITEMS || ALLOWUNFILLED ? 1 : 0);
  set_thumb(CURRENTEVENT, ran_out_);
  if (TOOLBAR) TOOLBAR->display_buttons();
  // Row 0 takes the selection bar off an empty list when set_choice runs below.
  if (!rows) CURRENTCHOICE = 0;
  ui::Display(list);
  ILC->set_choice(CURRENTCHOICE);
}

// ---- Events ----------------------------------------------------------------------------------

void BrowseManager::take_event() {
  const int event = ui::CurrentEvent();
  const int control = ui::EventControl();
  if (control == 0) {
    // For events that belong to no control, the row number is merely brought in line with the
    // list.
    if (has_rows()) CURRENTCHOICE = std::clamp(ILC->choice(), 1, LISTQUEUE->records());
  } else if (control == list_control()) {
    if (IsScrollEvent(event)) take_scroll(event);
    else if (event == ui::event::kScrollDrag) take_thumb_drag();
    else if (event == ui::event::kAlertKey) take_key();
    else if (event == ui::event::kNewSelection) take_new_selection();
    else if (event == ui::event::kLocate) take_locate();
  } else if (QUERY && control == QUERYCONTROL && event == ui::event::kNewSelection) {
    // A saved query, or the clear item, picked from the context menu.
    if (QUERY->take_menu_choice(POPUP)) take_locate();
  }
  // Cleared first, so that after the button handling it reports a read that failed just now.
  NEEDREFRESH = 0;
  if (event == ui::event::kAccepted) take_accepted_control(ui::AcceptedControl());
  if (NEEDREFRESH) {
    // The page is read again from its first row: the view's own position is
    // wherever the failed read left it.
    reset_queue(queue_reset::kAroundCurrent);
    update_window();
    NEEDREFRESH = 0;
  } else if (event == ui::event::kCloseWindow && SELECTING) {
    // After a completed selection the chosen row is loaded once the saved buffer has been dealt
    // with, so the caller finds its values in the file fields.
    if (WINDOW->RESPONSE == response::kCompleted) {
      PRIMARY->ME->restore_buffer(BUFFER, false);
      if (SELECTWHOLERECORD) update_view_record(); else update_buffer();
    } else {
      PRIMARY->ME->restore_buffer(BUFFER, true);
    }
  }
}

void BrowseManager::take_accepted_control(int control) {
  if (control == 0) return;
  const std::pair<int, int> requests[] = {{DELETECONTROL, request::kDelete}, {CHANGECONTROL, request::kChange},
                                          {INSERTCONTROL, request::kInsert}, {VIEWCONTROL, request::kView}};
  for (const auto& [button, request] : requests) {
    if (button == 0 || control != button) continue;
    // Updating the window lets this browse read its record through the component. If that fails,
    // NEEDREFRESH is set and the request does not start.
    WINDOW->update();
    if (!NEEDREFRESH) ask(request);
    return;
  }
  if (control == SELECTCONTROL) {
    WINDOW->RESPONSE = response::kCompleted;
    ui::Post(ui::event::kCloseWindow);
  } else if (control == PRINTCONTROL) {
    // The print procedure gets the whole record, not just the columns in the queue. Afterwards the
    // row's own values are copied back, as printing may have read other records.
    update_view_record();
    if (!NEEDREFRESH) WINDOW->run(PRINTPROCEDURE, request::kProcess);
    update_buffer();
  } else if (control == TOOLCONTROL) {
    POPUP.toolbox(kActionsTitle);
  } else if (QUERY && control == QUERYCONTROL) {
    QUERY->QKCURRENTQUERY.clear();
    take_locate();
  } else {
    take_accepted();
  }
}

void BrowseManager::take_accepted() {
  Locator* locator = browse_order().LOCATOR;
  if (!locator || locator->CONTROL == 0 || ui::AcceptedControl() != locator->CONTROL) return;
  if (!locator->take_accepted()) return;
  // The locator has put its value into the free element, and the page is then read from that
  // place.
  position_on_free_element();
  select_list();
  reset_queue(queue_reset::kFromView);
  locator->update_window();
  update_window();
  ui::Post(ui::event::kNewSelection, list_control());
}

void BrowseManager::take_locate() {
  // A browse without a query object has nothing to locate with.
  if (!QUERY) return;
  if (QUERY->ask(true)) {
    const std::string filter = QUERY->get_filter();
    if (QUERYSHARED) {
      // set_filter works on the current order, so ORDER->current is moved through the orders,
      // counted from 1, and put back before the page is read.
      const std::size_t current = ORDER->current;
      for (std::size_t order = 1; order <= ORDER->entries.size(); ++order) {
        ORDER->current = order;
        set_filter(filter, kQueryFilter);
      }
      ORDER->current = current;
    } else {
      set_filter(filter, kQueryFilter);
    }
    if (QUERYRESULT) ui::SetProperty(QUERYRESULT, ui::prop::kText, filter);
    // Forced, because apply_range does not look at the query filter and could report no change.
    reset_sort(true);
  }
  // Done after a cancelled query as well, so the menu follows changes to the saved queries.
  QUERY->add_menu_items(POPUP, QUERYCONTROL);
}

void BrowseManager::take_key() {
  const int keycode = ui::Keycode();
  const int list = list_control();
  // A right click first selects the row under the mouse. The posted event then reaches
  // take_new_selection, which sees the same keycode and opens the menu.
  if (keycode == ui::key::kRightRelease) {
    const int row = static_cast<int>(ui::GetNumber(list, ui::prop::kMouseDownRow));
    if (row > 0 && row <= LISTQUEUE->records()) {
      CURRENTCHOICE = row;
      ILC->set_choice(row);
    }
    ui::Post(ui::event::kNewSelection, list);
    return;
  }
  bool acted = false;
  if (has_rows()) {
    switch (keycode) {
      case ui::key::kLeftDouble: acted = press(SELECTING ? SELECTCONTROL : CHANGECONTROL); break;
      case ui::key::kCtrlEnter: acted = press(CHANGECONTROL); break;
      case ui::key::kInsert: acted = press(INSERTCONTROL); break;
      case ui::key::kDelete: acted = press(DELETECONTROL); break;
      case ui::key::kShiftEnter:
        // The file fields get the row's values before the view button's event is posted.
        update_buffer();
        acted = press(VIEWCONTROL);
        break;
      default: acted = take_locator_key(); break;
    }
  } else {
    // Without rows there is nothing to change, delete or view, but Insert and typing still work.
    acted = keycode == ui::key::kInsert ? press(INSERTCONTROL) : take_locator_key();
  }
  if (!acted) return;
  update_window();
  ui::Post(ui::event::kNewSelection, list);
}

bool BrowseManager::take_locator_key() {
  Locator* locator = browse_order().LOCATOR;
  if (!locator || !locator->take_key()) return false;
  position_on_free_element();
  reset_queue(queue_reset::kFromView);
  // Told last, once the new page and the selected row are in place.
  locator->located();
  return true;
}

void BrowseManager::take_new_selection() {
  if (!has_rows()) return;
  CURRENTCHOICE = LASTCHOICE = std::clamp(ILC->choice(), 1, LISTQUEUE->records());
  update_buffer();
  // The keycode is still that of the right click which led here, so the context menu opens in
  // place of a window reset.
  if (ui::Keycode() == ui::key::kRightRelease)
    POPUP.ask();
  else
    WINDOW->reset(false);
}

void BrowseManager::take_scroll(int event) {
  if (!has_rows()) return;
  if (event == 0) event = ui::CurrentEvent();
  // The event and ran_out_ are kept for update_window, which sets the thumb later from both of
  // them.
  CURRENTEVENT = event;
  ran_out_ = false;
  if (event == ui::event::kScrollUp || event == ui::event::kScrollDown) scroll_one(event);
  else if (event == ui::event::kPageUp || event == ui::event::kPageDown) scroll_page(event);
  else if (event == ui::event::kScrollTop || event == ui::event::kScrollBottom) scroll_end(event);
  if (Locator* locator = browse_order().LOCATOR) locator->located();
  ILC->set_choice(CURRENTCHOICE);
  ui::Post(ui::event::kNewSelection, list_control());
  // With a THUMB object the position comes from the selected row's value and is left to
  // update_window.
  if (!browse_order().THUMB) set_thumb(event, ran_out_);
  update_buffer();
}

// Inside the page just the selection moves. At an edge one record is read: going up it is inserted
// as row 1, which is already selected; going down it becomes the last row.
void BrowseManager::scroll_one(int event) {
  if (event == ui::event::kScrollUp) {
    if (CURRENTCHOICE > 1) {
      --CURRENTCHOICE;
      return;
    }
  } else if (CURRENTCHOICE < LISTQUEUE->records()) {
    ++CURRENTCHOICE;
    return;
  }
  if (FILELOADED) {
    ran_out_ = true;
    return;
  }
  ITEMSTOFILL = 1;
  fetch(event == ui::event::kScrollUp ? fetch_direction::kBackwards : fetch_direction::kForwards);
  ran_out_ = ITEMSTOFILL != 0;
  if (event == ui::event::kScrollDown) CURRENTCHOICE = LISTQUEUE->records();
}

void BrowseManager::scroll_page(int event) {
  int rows = LASTITEMS;
  const bool down = event == ui::event::kPageDown;
  if (!FILELOADED) {
    ITEMSTOFILL = rows;
    fetch(down ? fetch_direction::kForwards : fetch_direction::kBackwards);
    // Only the rows that could not be read move the selection. On a 10-row page with row 4
    // selected, a page down that finds 7 records leaves 3, so row 7 is selected; a full page
    // leaves the row as it is.
    rows = ITEMSTOFILL;
    ran_out_ = ITEMSTOFILL != 0;
  }
  CURRENTCHOICE = down ? std::min(CURRENTCHOICE + rows, LISTQUEUE->records()) : std::max(CURRENTCHOICE - rows, 1);
}

void BrowseManager::scroll_end(int event) {
  const bool top = event == ui::event::kScrollTop;
  if (!FILELOADED) {
    // The queue is emptied first, or fetch would go on from an old edge row instead of from the
    // start or end of the view.
    LISTQUEUE->free();
    position_view(0);
    ITEMSTOFILL = LASTITEMS;
    fetch(top ? fetch_direction::kForwards : fetch_direction::kBackwards);
  }
  ran_out_ = true;
  CURRENTCHOICE = top ? 1 : LISTQUEUE->records();
}

void BrowseManager::take_thumb_drag() {
  const int list = list_control();
  const int position = static_cast<int>(ui::GetNumber(list, ui::prop::kVScrollPos));
  BrowseSortOrder& order = browse_order();
  if (position < 2) {
    ui::Post(ui::event::kScrollTop, list);
  } else if (position >= kThumbBottom) {
    ui::Post(ui::event::kScrollBottom, list);
  } else if (order.THUMB && !order.FREEELEMENT.is_null()) {
    // The thumb turns the position into a key value, and the page is then read from that value as
    // if it had been typed.
    order.FREEELEMENT.Assign(order.THUMB->get_value(position));
    reset_from_buffer();
  } else if (FILELOADED) {
    // Position 50 with 20 rows selects row 10.
    CURRENTCHOICE = std::clamp(position * LISTQUEUE->records() / kThumbBottom, 1, LISTQUEUE->records());
    ILC->set_choice(CURRENTCHOICE);
  } else if (position != kThumbMiddle) {
    // Without a thumb object or the whole file, dragging away from the middle just means one page
    // in that direction.
    ui::Post(position < kThumbMiddle ? ui::event::kPageUp : ui::event::kPageDown, list);
  }
}

void BrowseManager::take_vcr_scroll(int navigation) {
  const int event = ScrollEventOf(navigation);
  if (event == 0) return;
  take_scroll(event);
  // The window is brought in line with the new row and its record is read, so a form opened next
  // by ask works on that record.
  WINDOW->reset(false);
  WINDOW->update();
}

// ---- Requests --------------------------------------------------------------------------------

int BrowseManager::ask(int request) {
  int answer = response::kCancelled;
  std::int32_t none = 0;
  // Without a navigation variable a local zero stands in, so the loop below runs once.
  std::int32_t& navigation = WINDOW->VCRREQUEST ? *WINDOW->VCRREQUEST : none;
  do {
    navigation = 0;
    // A leftover right-click code would make take_new_selection open the menu again after the
    // request.
    if (ui::Keycode() == ui::key::kRightRelease) ui::SetKeycode(0);
    if (ASKPROCEDURE) {
      // A new record must be primed before the form opens; if that fails, the form is not run.
      if (request == request::kInsert && prime_record() != 0) return response::kCancelled;
      answer = WINDOW->run(ASKPROCEDURE, request);
      // Both values go by reference: a form left with a toolbar step can turn the next round into
      // an insert.
      reset_from_ask(request, answer);
    } else {
      answer = ask_in_place(request);
    }
  } while (navigation != 0);
  return answer;
}

int BrowseManager::ask_in_place(int request) {
  // The default editor is made on first use and kept until kill. Its settings are passed again for
  // each request, since they may have changed.
  if (!EIP) {
    own_eip_ = std::make_unique<EditInPlaceManager>();
    EIP = own_eip_.get();
    FREEEIP = 1;
  }
  EIP->ARROW = &ARROWACTION;
  EIP->ENTER = &ENTERACTION;
  EIP->FOCUSLOSS = &FOCUSLOSSACTION;
  EIP->TAB = &TABACTION;
  EIP->EQ = &EDITLIST;
  EIP->FIELDS = &FIELDS;
  EIP->BC = this;
  EIP->LISTCONTROL = list_control();
  EIP->ERRORS = WINDOW->ERRORS;
  EIP->VCRREQUEST = WINDOW->VCRREQUEST;
  EIP->REQ = static_cast<std::uint8_t>(request);
  return EIP->run();
}

void BrowseManager::reset_from_ask(int& request, int& answer) {
  if (answer == response::kCompleted) {
    // Flushing the view first makes the page below show the saved data instead of records it had
    // buffered.
    RunStatement(*VIEW, Operation::kFLUSH);
    if (request == request::kDelete) {
      // The deleted row leaves the queue before the reload, which would otherwise use its position
      // as the anchor. The same row number now means the record that followed.
      if (LISTQUEUE->fetch(CURRENTCHOICE)) LISTQUEUE->remove();
      reset_queue(queue_reset::kAroundCurrent);
    } else {
      reset_from_file();
    }
  } else if (answer == response::kCancelled) {
    reset_queue(queue_reset::kAroundCurrent);
  }
  const int navigation = WINDOW->VCRREQUEST ? *WINDOW->VCRREQUEST : 0;
  // Moving down after an insert means another insert, so the buffer is cleared. The navigation
  // value stays set, which makes ask go round again.
  if (navigation == toolbar::kInsert || (navigation == toolbar::kDown && request == request::kInsert)) {
    request = request::kInsert;
    PRIMARY->ME->clear_record();
  } else if (navigation != 0) {
    take_vcr_scroll(navigation);
  } else {
    // The request is finished here: ask ends its loop and the focus returns to the list.
    reset_thumb();
    update_window();
    ui::Post(ui::event::kNewSelection, list_control());
    select_list();
  }
}

}  // namespace norvane::framework
