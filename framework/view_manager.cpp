/*
 * Turns the current sort order into the order and filter texts of a runtime view, then opens,
 * positions and reads that view. add_sort_order() and add_range() fill the order's key, text and
 * limits, set_filter() adds named conditions, and these reach the view only through apply_order()
 * and apply_filter(), both of which open() calls. next() and previous() share one loop that lets
 * validate_record() accept, skip or end. Nearly everything works on current_order(), which indexes
 * the list without a check, so a sort order must have been added before these calls.
 */
#include "framework/view_manager.h"

#include <algorithm>

#include "drivers/error_codes.h"
#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/file_manager_registry.h"
#include "framework/file_statement.h"
#include "framework/relation_manager.h"
#include "platform/text_rules.h"
#include "views/view_driver.h"

namespace norvane::framework {
namespace {

using drivers::Operation;

constexpr std::size_t kMaxFilter = 5000;
constexpr std::size_t kMaxLabel = 500;
constexpr std::size_t kMaxLiteral = 2000;
constexpr std::size_t kMaxFilterId = 30;

// A filter identifier as its STRING(30) field holds it.
std::string FilterId(std::string_view id) { return std::string(platform::TrimRight(id.substr(0, kMaxFilterId))); }

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The property code travels as the first text and the index as the only number. A value is added
// as second text for a set alone; a get ignores it.
FileStatement Property(Operation operation, int code, std::string value = {}, std::int64_t index = 0) {
  FileStatement statement{operation, nullptr, {index}, {std::to_string(code)}};
  if (operation == Operation::kSET_PROPERTY) statement.texts.push_back(std::move(value));
  return statement;
}

}  // namespace

// ---- Life ---------------------------------------------------------------------------------

void ViewManager::init(drivers::FileDeclaration& view, RelationManager& primary, SortOrderList* orders) {
  VIEW = &view;
  PRIMARY = &primary;
  // A list passed in stays the caller's. DISPOSEORDER records which case holds, so that kill()
  // either frees the list or just empties it.
  if (orders) {
    ORDER = orders;
    DISPOSEORDER = 0;
  } else {
    own_orders_ = std::make_unique<SortOrderList>();
    ORDER = own_orders_.get();
    DISPOSEORDER = 1;
  }
  PAGESIZE = 20;
  PAGESBEHIND = 2;
  PAGESAHEAD = 0;
  TIMEOUT = 60;
  // The first file that refuses read use ends the loop, and the files after it are not asked.
  for (FileManager* file : file_managers())
    if (file->use_file(use_level::kRead) != 0) break;
}

void ViewManager::kill() {
  // Each sort order releases its range list, filters, order text and free element with it.
  if (DISPOSEORDER) {
    own_orders_.reset();
    ORDER = nullptr;
  } else if (ORDER) {
    ORDER->entries.clear();
    ORDER->current = 0;
  }
}

FileManager& ViewManager::primary_file() { return *PRIMARY->ME; }

std::vector<FileManager*> ViewManager::file_managers() {
  std::vector<FileManager*> managers;
  const int count = std::atoi(TextOf(*VIEW, Property(Operation::kGET_PROPERTY, drivers::prop::kFileCount)).c_str());
  for (int i = 1; i <= count; ++i) {
    // The view names its files by reference text, with indexes from 1. A file whose text matches
    // no registered manager is left out, so the result can be shorter than the count.
    const std::string reference = TextOf(*VIEW, Property(Operation::kGET_PROPERTY, drivers::prop::kFile, {}, i));
    for (const auto& [file, manager] : FileManagers().managers())
      if (views::FileReferenceText(*file) == reference) managers.push_back(manager);
  }
  return managers;
}

void ViewManager::report_if_failed(int error, int message) {
  if (error != 0) primary_file().throw_error(message);
}

// ---- Sort orders ------------------------------------------------------------------------------

int ViewManager::add_sort_order(const drivers::KeyDeclaration& key) {
  std::unique_ptr<SortOrder> order = make_sort_order();
  order->MAINKEY = &key;
  order->RANGELIST.init();
  // With no limits yet, the first component is the free one. A key without components leaves
  // FREEELEMENT null.
  if (primary_file().key_component_count(key) > 0) order->FREEELEMENT = primary_file().key_field(key, 1);
  ORDER->entries.push_back(std::move(order));
  // `current` counts from 1, so the new size is the number of the new entry. It must be set before
  // set_order(), which writes to the current order.
  ORDER->current = ORDER->entries.size();
  set_order(primary_file().key_components_text(key));
  return static_cast<int>(ORDER->entries.size());
}

// Each component up to `field` gets a cell holding its present value. For a key on A, B, C and the
// field B, the list gets cells for A and B, and C becomes the free element.
void ViewManager::add_range(const views::ValueRef& field) {
  SortOrder& order = current_order();
  order.LIMITTYPE = limit_type::kCurrent;
  order.RANGELIST.init();
  const int components = primary_file().key_component_count(*order.MAINKEY);
  for (int component = 1; component <= components; ++component) {
    const views::ValueRef part = primary_file().key_field(*order.MAINKEY, component);
    order.RANGELIST.add_item(part);
    // Fields are matched by address, so `field` must refer to the record's own variable. If none
    // matches, every component ends up limited.
    if (part.address() == field.address()) break;
  }
  if (const int free = free_element_position()) order.FREEELEMENT = primary_file().key_field(*order.MAINKEY, free);
  set_order(primary_file().key_components_text(*order.MAINKEY));
}

int ViewManager::free_element_position() {
  SortOrder& order = current_order();
  // Low and high limits narrow their component without fixing it.
  const int cells = static_cast<int>(order.RANGELIST.LIST.size());
  // Two fixed components give 2 + 1 = 3, the first one left open. A range with three cells gives 3
  // - 1 = 2: cell one fixes component 1, and the other two bound component 2. A result past the
  // last component becomes 0, meaning none is free.
  const int position = order.LIMITTYPE == limit_type::kRange ? cells - 1 : cells + 1;
  if (!order.MAINKEY || position > primary_file().key_component_count(*order.MAINKEY)) return 0;
  return std::max(position, 0);
}

std::string ViewManager::free_element_label() {
  const int position = free_element_position();
  return position == 0 ? std::string() : primary_file().key_field_label(*current_order().MAINKEY, position);
}

// Only the selection changes here; the view keeps its old order until apply_order() or open()
// runs. Choosing the order that is already current answers false, as does a number outside the
// list.
bool ViewManager::set_sort(int number) {
  if (number == 0) number = 1;
  if (number < 0 || static_cast<std::size_t>(number) > ORDER->entries.size()) return false;
  if (static_cast<std::size_t>(number) == ORDER->current) return false;
  ORDER->current = static_cast<std::size_t>(number);
  return true;
}

void ViewManager::set_order(std::string_view text) { current_order().ORDER = std::string(platform::TrimRight(text)); }

void ViewManager::append_order(std::string_view text) {
  const std::string added = std::string(platform::TrimRight(text));
  // With an order of "A" already set, adding "B" gives "A,B", while "*C" drops the old text and
  // leaves "C". A blank addition changes nothing.
  const std::string& order = current_order().ORDER;
  if (order.empty())
    set_order(added);
  else if (!added.empty() && added.front() == '*')
    set_order(added.substr(1));
  else if (!added.empty())
    set_order(order + "," + added);
}

void ViewManager::set_filter(std::string_view text, std::string_view id) {
  SortOrder& order = current_order();
  if (!order.FILTER) order.FILTER = std::make_unique<std::vector<NamedFilter>>();
  std::vector<NamedFilter>& filters = *order.FILTER;
  const std::string key = FilterId(id);
  // The list is in descending ID order, so the first ID not above the key is either the match or
  // the place to insert. With "9" and "5" present, "7" goes before "5".
  auto place = std::find_if(filters.begin(), filters.end(), [&](const NamedFilter& f) { return f.ID <= key; });
  const bool found = place != filters.end() && place->ID == key;
  const std::string filter = std::string(platform::TrimRight(text));
  // A blank text removes the filter of that ID. The view does not see the change before the next
  // apply_filter().
  if (filter.empty()) {
    if (found) filters.erase(place);
  } else if (found) {
    place->FILTER = filter;
  } else {
    filters.insert(place, NamedFilter{key, filter});
  }
}

// ---- Applying order, filter and range ------------------------------------------------------------

void ViewManager::apply_order() {
  report_if_failed(RunStatement(*VIEW, Property(Operation::kSET_PROPERTY, drivers::prop::kOrder, current_order().ORDER)),
                   file_message::kViewOpenError);
}

// The value comes from the cell's RIGHT side, while `component` picks the key field it is written
// for. The two numbers are passed separately because both limits of a range belong to one
// component.
std::string ViewManager::literal(SortOrder& order, std::size_t cell, int component) {
  return Cut(primary_file().filter_literal(*order.MAINKEY, component, order.RANGELIST.LIST[cell].RIGHT.ref()),
             kMaxLiteral);
}

std::string ViewManager::range_text(SortOrder& order) {
  std::string text;
  const std::size_t cells = order.RANGELIST.LIST.size();
  const auto label = [&](int component) {
    return Cut(primary_file().key_field_label(*order.MAINKEY, component), kMaxLabel);
  };
  // Cell i belongs to component i + 1, so a count of 2 gives "L1 = v1 AND L2 = v2".
  const auto equals = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!text.empty()) text += " AND ";
      const int component = static_cast<int>(i) + 1;
      text += label(component) + " = " + literal(order, i, component);
    }
  };
  switch (order.LIMITTYPE) {
    case limit_type::kCurrent:
    case limit_type::kSingle:
    case limit_type::kBuffered:
      equals(cells);
      break;
    // With three cells the text is "L1 = a AND L2 >= b AND L2 <= c": the last two cells share
    // component 2. Fewer than two cells give no range text.
    case limit_type::kRange: {
      if (cells < 2) break;
      equals(cells - 2);
      const int component = static_cast<int>(cells) - 1;
      if (!text.empty()) text += " AND ";
      text += label(component) + " >= " + literal(order, cells - 2, component);
      text += " AND " + label(component) + " <= " + literal(order, cells - 1, component);
      break;
    }
    default:
      break;
  }
  return text;
}

std::string ViewManager::filter_text() {
  SortOrder& order = current_order();
  std::string text = range_text(order);
  if (order.FILTER) {
    // The parentheses keep an OR inside one filter from changing how the range and the other
    // filters combine.
    for (const NamedFilter& filter : *order.FILTER) text += (text.empty() ? "(" : " AND (") + filter.FILTER + ")";
  }
  return Cut(std::move(text), kMaxFilter);
}

void ViewManager::apply_filter() {
  report_if_failed(RunStatement(*VIEW, Property(Operation::kSET_PROPERTY, drivers::prop::kFilter, filter_text())),
                   file_message::kViewOpenError);
}

// Compares the live limits with those last applied and rebuilds the filter only on a difference.
// For single and range limits, LEFT is the live value and RIGHT the applied one, which literal()
// reads; refresh() must therefore copy LEFT to RIGHT before it applies the filter.
bool ViewManager::apply_range() {
  SortOrder& order = current_order();
  std::vector<ValuePair>& cells = order.RANGELIST.LIST;
  const auto refresh = [&](std::size_t first) {
    for (std::size_t i = first; i < cells.size(); ++i) cells[i].RIGHT.ref().AssignFrom(cells[i].LEFT.ref());
    apply_filter();
    return true;
  };
  const auto differs = [](const ValuePair& pair) { return views::CompareValues(pair.LEFT.ref(), pair.RIGHT.ref()) != 0; };
  switch (order.LIMITTYPE) {
    case limit_type::kRange:
      // A changed low limit refreshes both limits. If the low limit is unchanged, the fall-through
      // compares the last cell, which is the high limit.
      if (cells.size() >= 2 && differs(cells[cells.size() - 2])) return refresh(cells.size() - 2);
      [[fallthrough]];
    case limit_type::kSingle:
      if (!cells.empty() && differs(cells.back())) return refresh(cells.size() - 1);
      return false;
    // Here RIGHT is itself the live value, and BUFFER remembers what was last applied.
    case limit_type::kBuffered:
      if (order.RANGELIST.equal_right_buffer()) return false;
      order.RANGELIST.assign_right_to_buffer();
      apply_filter();
      return true;
    default:
      return false;
  }
}

// ---- Opening and reading ------------------------------------------------------------------------------------

void ViewManager::open() {
  if (!OPENED) {
    const int error = RunStatement(*VIEW, FileStatement{Operation::kOPEN, nullptr, {primary_file().OPENMODE}});
    // A view that is already open counts as opened, without a report.
    if (error != drivers::error::kFileAlreadyOpen) report_if_failed(error, file_message::kViewOpenError);
    RunStatement(*VIEW, FileStatement{Operation::kBUFFER, nullptr, {PAGESIZE, PAGESBEHIND, PAGESAHEAD, TIMEOUT}});
    OPENED = 1;
  }
  // Order and filter are set on every call, even for an open view, so that reset() picks up an
  // earlier set_sort() or set_filter().
  apply_order();
  apply_filter();
}

void ViewManager::close() {
  if (OPENED) RunStatement(*VIEW, Operation::kCLOSE);
  OPENED = 0;
}

void ViewManager::reset(int components) {
  open();
  report_if_failed(RunStatement(*VIEW, FileStatement{Operation::kSETview, nullptr, {components}}),
                   file_message::kViewOpenError);
}

int ViewManager::next() { return read(true); }
int ViewManager::previous() { return read(false); }

// The enclosing read's target is kept in outer_, so page reads can nest as long as they end in
// reverse order. `position` must outlive this object.
ViewManager::PageRead::PageRead(ViewManager& manager, std::string& position)
    : manager_(manager), outer_(manager.row_position_) {
  RunStatement(*manager_.VIEW, Operation::kINVIEW);
  manager_.row_position_ = &position;
}

ViewManager::PageRead::~PageRead() {
  manager_.row_position_ = outer_;
  RunStatement(*manager_.VIEW, Operation::kENDVIEW);
}

int ViewManager::read_row(bool forward) {
  const Operation operation = forward ? Operation::kNEXT : Operation::kPREVIOUS;
  // Outside a PageRead nobody wants the position, so a plain statement is enough.
  if (!row_position_) return RunStatement(*VIEW, operation);
  // The call object is reused between rows, so its request for a position is set again each time.
  // The text is then copied out whatever the error, so a failed read overwrites `position` too.
  row_read_.numbers.assign(1, drivers::kReadWithPosition);
  const int error = drivers::RunCall(*VIEW, operation, row_read_);
  row_position_->assign(row_read_.text);
  return error;
}

int ViewManager::read(bool forward) {
  for (;;) {
    const int error = read_row(forward);
    // The end of the view is no error and is not reported. Callers get the same answer when
    // validate_record() says 1, so they cannot tell the two apart.
    if (error == drivers::error::kRecordNotAvailable) return level::kNotify;
    if (error != 0) {
      primary_file().throw_error(file_message::kRetrievalError);
      return level::kFatal;
    }
    switch (validate_record()) {
      case 0: return level::kBenign;
      case 1: return level::kNotify;
      default: break;  // filtered out: read on
    }
  }
}

int ViewManager::prime_record(bool suppress_clear) {
  // Clearing must come before the limits are copied in, or it would wipe them.
  if (!suppress_clear)
    for (FileManager* file : file_managers()) file->clear_record();
  SortOrder& order = current_order();
  std::size_t cells = order.RANGELIST.LIST.size();
  // The low and high limits do not give one value to prime with, so only the cells before them
  // count: three cells leave one.
  if (order.LIMITTYPE == limit_type::kRange) cells = cells >= 2 ? cells - 2 : 0;
  if (order.LIMITTYPE == limit_type::kNone || order.LIMITTYPE > limit_type::kBuffered) cells = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    const ValuePair& cell = order.RANGELIST.LIST[i];
    // Puts the limit values into the record, so that the new record starts out inside the current
    // range.
    cell.LEFT.ref().AssignFrom(cell.RIGHT.ref());
  }
  return primary_file().prime_record(true);
}

}  // namespace norvane::framework
