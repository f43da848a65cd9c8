/*
 * Lets the user edit the texts of a QueryByExample object and manage its saved sets in a window
 * built at run time from the field list. ask_queries runs the window; init binds the entries to
 * values_, and show_queries splits each text into an operator button and an entry. Edits stay in
 * the controls until collect_queries joins them again, which happens on completion and before a
 * save. Loading goes the other way: the query object changes first, and show_queries must then
 * refresh the controls. QUERY has to be set before the window runs.
 */
#include "framework/query_window.h"

#include <algorithm>

#include "expr/eval.h"
#include "expr/parser.h"
#include "framework/hand_over.h"
#include "framework/query_by_example.h"
#include "framework/settings_file.h"
#include "platform/text_rules.h"
#include "text/pictures.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

namespace w = query_window;
using ui::ControlType;

constexpr const char* kCaption = "Query by Example Settings";
constexpr int kRowHeight = 14;
constexpr int kFirstRow = 22;
constexpr int kEntryWidth = 120;
constexpr int kPromptCharWidth = 4;
// Wide enough for ">=" and "<>" in the window system's font.
constexpr int kOperatorWidth = 16;
// A click moves one step to the right and from "<>" back to "", the state in which the field takes
// no part in the query.
const char* const kOperatorCycle[] = {"", "=", ">=", "<=", "<>"};

std::string NextOperator(std::string_view shown) {
  const auto* end = std::end(kOperatorCycle);
  // A text outside the cycle, such as "~=" from a loaded query, also goes on to the empty
  // operator.
  const auto* found = std::find(std::begin(kOperatorCycle), end, shown);
  return found == end || found + 1 == end ? kOperatorCycle[0] : *(found + 1);
}

std::string WindowStateName(std::string_view family) { return "QBE-" + std::string(family); }

}  // namespace

// The saved queries as the list shows them: field 2 of a row is the name.
struct QueryWindow::Saved final : ui::ListSource {
  std::vector<std::string> names;
  int RowCount() const override { return static_cast<int>(names.size()); }
  int FieldCount() const override { return 2; }
  std::string CellText(int row, int field, std::string_view) const override {
    if (row < 1 || row > RowCount()) return {};
    return field == 2 ? names[row - 1] : std::to_string(row);
  }
  long CellNumber(int row, int) const override { return row; }
};

QueryWindow::QueryWindow() : saved_(std::make_unique<Saved>()) {}
QueryWindow::~QueryWindow() = default;

std::uint8_t QueryWindow::ask_queries(bool keep) {
  // Taken before run, while the target is still the caller's window; window_def copies its look
  // from it.
  PARENTWINDOW = ui::TargetWindow();
  keep_ = keep;
  // Any response other than a cancel counts as a request to apply the filter.
  return run() == response::kCancelled ? 0 : 5;
}

// Sizes the window from the fields. With a longest title of 10 characters and 8 fields, the
// entries start at 10 + 11 * 4 + 4 = 58 and the buttons at 182, which makes the sheet 206 wide.
// The rows end at 22 + 8 * 14 = 134, so the sheet is 140 high.
ui::WindowDef QueryWindow::window_def() const {
  const std::vector<QueryField>& fields = QUERY->FIELDS;
  std::size_t widest = 0;
  // The extra character is the colon that the prompt adds to the title.
  for (const QueryField& field : fields) widest = std::max(widest, field.TITLE.size() + 1);
  const int entry_x = 10 + static_cast<int>(widest) * kPromptCharWidth + 4;
  const int operator_x = entry_x + kEntryWidth + 4;
  const int field_rows_end = kFirstRow + static_cast<int>(fields.size()) * kRowHeight;
  // The minimum of 200 here and of 122 below leave room for the saved queries tab, whose controls
  // reach 181 across and 116 down however few fields there are.
  const int sheet_width = std::max(operator_x + kOperatorWidth + 8, 200);
  const int sheet_height = std::max(field_rows_end, 122) + 6;

  ui::WindowDef def;
  def.module = "norvane$qbe";
  def.name = "QUERYWINDOW";
  def.caption = kCaption;
  def.kind = ui::WindowKind::kWindow;
  def.width = sheet_width + 8;
  def.height = sheet_height + 26;
  // The window looks like the one it queries: its wallpaper (as a resource), tiling and font.
  if (PARENTWINDOW) {
    def.font = PARENTWINDOW->def().font;
    if (!PARENTWINDOW->wallpaper.empty()) def.wallpaper = "~" + PARENTWINDOW->wallpaper;
    def.tiled = PARENTWINDOW->tiled;
  }
  // Adds a control and places it; parent 0 puts it on the window itself. The code finishes with
  // each returned reference before it adds the next control.
  auto add = [&def](ControlType type, int number, std::string text, int x, int y, int width, int height,
                    int parent) -> ui::ControlDef& {
    ui::ControlDef& control = def.Add(type, number, std::move(text));
    control.x = x, control.y = y, control.width = width, control.height = height, control.parent = parent;
    return control;
  };
  add(ControlType::kSheet, w::kSheet, "", 4, 4, sheet_width, sheet_height, 0);
  // Without a settings file there is nothing to save or load, so the tab is hidden.
  add(ControlType::kTab, w::kSavedTab, "Saved Queries", 0, 0, 0, 0, w::kSheet).hidden = QUERY->INIMGR == nullptr;
  add(ControlType::kTab, w::kSettingsTab, "Query Settings", 0, 0, 0, 0, w::kSheet);
  const int buttons_y = sheet_height + 8;
  add(ControlType::kButton, w::kOk, "&OK", def.width - 150, buttons_y, 45, 14, 0).is_default = true;
  add(ControlType::kButton, w::kCancel, "&Cancel", def.width - 101, buttons_y, 45, 14, 0);
  add(ControlType::kButton, w::kClear, "C&lear", def.width - 52, buttons_y, 45, 14, 0);
  ui::ControlDef& list = add(ControlType::kList, w::kSavedList, "", 10, kFirstRow, 120, 76, w::kSavedTab);
  list.format = "20L(1)~Query~#2#";
  list.vscroll = true;
  list.alert_keys = {ui::key::kLeftDouble};
  add(ControlType::kButton, w::kSave, "&Save", 136, kFirstRow, 45, 14, w::kSavedTab);
  add(ControlType::kButton, w::kDelete, "&Delete", 136, kFirstRow + 18, 45, 14, w::kSavedTab);
  add(ControlType::kButton, w::kLoad, "&Load", 136, kFirstRow + 36, 45, 14, w::kSavedTab);
  add(ControlType::kPrompt, w::kNamePrompt, "&Query name:", 10, kFirstRow + 84, 48, 10, w::kSavedTab);
  ui::ControlDef& name = add(ControlType::kEntry, w::kName, "", 60, kFirstRow + 82, 121, 12, w::kSavedTab);
  name.picture = "@s50";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Field numbers start at 1: the first field gets prompt 1018, entry 1019 and operator button
    // 1020, the second 1021 to 1023. field_of and take_accepted depend on this spacing.
    const int n = static_cast<int>(i) + 1;
    const int y = kFirstRow + static_cast<int>(i) * kRowHeight;
    add(ControlType::kPrompt, w::kPromptBase + 3 * n, fields[i].TITLE + ":", 10, y + 2, entry_x - 14, 10,
        w::kSettingsTab);
    ui::ControlDef& entry = add(ControlType::kEntry, w::kEntryBase + 3 * n, "", entry_x, y, kEntryWidth, 12,
                                w::kSettingsTab);
    // A plain text picture leaves room for carets and stars in the value, even on a number field.
    // A forced edit picture gives that up for entry in the field's own format, and the filter then
    // takes such a non-string value without deformatting it.
    entry.picture = fields[i].FORCEEDITPICTURE ? "@" + fields[i].PICTURE : "@s30";
    entry.alert_keys = {w::kF7, ui::key::kRightPress};
    ui::ControlDef& op = add(ControlType::kButton, w::kOperatorBase + 3 * n, "", operator_x, y + 1, kOperatorWidth,
                             10, w::kSettingsTab);
    op.skip = true;
  }
  return def;
}

int QueryWindow::init() {
  DEAD = 0;
  // The current record's values, read while the caller's names are in scope.
  record_values_.clear();
  for (const QueryField& field : QUERY->FIELDS) {
    views::ExprTree tree = views::ParseExpression(field.NAME).tree;
    const std::string value = tree ? views::EvaluateAsString(*tree) : std::string();
    record_values_.emplace_back(
        platform::TrimRight(views::FormatValue(views::CompilePicture("@" + field.PICTURE), value)));
  }
  if (int result = WindowController::init()) return result;
  // Without `keep` the window starts blank; otherwise it shows the texts the query object still
  // holds.
  if (!keep_) QUERY->clear_queries();
  // Each item of uses_ is bound to a string in values_, and the controls get pointers into uses_.
  // Both must have their full size before the controls are bound and must keep it while the window
  // is open.
  values_.assign(QUERY->FIELDS.size(), std::string());
  uses_.clear();
  for (std::string& value : values_) uses_.emplace_back(value);
  name_.clear();
  ERRORS = QUERY->ERRORS;
  ui::WindowDef def = window_def();
  for (ui::ControlDef& control : def.controls) {
    if (control.number == w::kName) control.use = &name_use_;
    const int field = field_of(control.number, w::kEntryBase);
    if (field >= 0) control.use = &uses_[field];
  }
  add_button(w::kCancel, response::kCancelled);
  OKCONTROL = w::kOk;
  open_window(def);
  OPENED = 1;
  // Needs the opened window, so it cannot come before open_window.
  if (QUERY->INIMGR) QUERY->INIMGR->restore_window(WindowStateName(QUERY->FAMILY), *WINDOW);
  // The list gets a plain pointer, while saved_ remains the owner.
  ui::SetListSource(w::kSavedList, saved_.get());
  refresh_saved();
  FIRSTFIELD = saved_->names.empty() ? w::kPromptBase + 3 : w::kSavedList;
  // The settings tab comes to the front when there is no saved query to choose from.
  if (saved_->names.empty() || !QUERY->INIMGR) ui::Select(w::kSettingsTab);
  show_queries();
  reset(true);
  set_alerts();
  return 0;
}

int QueryWindow::kill() {
  // Saved before the base class's kill, while WINDOW still refers to the open window.
  if (WINDOW && QUERY->INIMGR) QUERY->INIMGR->save_window(WindowStateName(QUERY->FAMILY), *WINDOW);
  return WindowController::kill();
}

int QueryWindow::take_window_event() {
  if (ui::CurrentEvent() == ui::event::kCloseWindow && WINDOW) {
    if (QUERY->INIMGR) QUERY->INIMGR->save_window(WindowStateName(QUERY->FAMILY), *WINDOW);
    // Stores what the query object holds at this moment. Edits that collect_queries has not yet
    // taken from the controls are not part of it.
    QUERY->save_query(kLastQuery);
  }
  return WindowController::take_window_event();
}

// Undoes the numbering: entry 1022 less the base 1016 is 6, and 6 / 3 - 1 gives index 1. The
// operator button 1020 tested against the entry base leaves 4, which is no multiple of 3, so the
// answer is -1. Numbers beyond the last field give -1 as well.
int QueryWindow::field_of(int control, int base) const {
  const int offset = control - base;
  if (offset < 3 || offset % 3 != 0) return -1;
  const int field = offset / 3 - 1;
  return field < static_cast<int>(QUERY->FIELDS.size()) ? field : -1;
}

void QueryWindow::show_queries() {
  for (std::size_t i = 0; i < QUERY->FIELDS.size(); ++i) {
    const QueryField& field = QUERY->FIELDS[i];
    const int n = static_cast<int>(i) + 1;
    auto [characters, value] = SplitQueryText(field.HASMIDDLE ? field.QUERYSTRING : std::string());
    // A text without operator characters means equality. The button has to say so, because
    // collect_queries drops a field whose button is empty.
    if (characters.empty() && !value.empty()) characters = "=";
    values_[i] = value;
    ui::SetProperty(w::kOperatorBase + 3 * n, ui::prop::kText, characters);
  }
  ui::Display();
}

// Writes the controls back to the query object. The operator decides: an empty button discards the
// entry's value, while "=" with an empty entry is kept as the text "=". Range bounds are not
// touched.
void QueryWindow::collect_queries() {
  // Brings the variables up to date with the entries before values_ is read.
  ui::Update();
  for (std::size_t i = 0; i < QUERY->FIELDS.size(); ++i) {
    QueryField& field = QUERY->FIELDS[i];
    const int n = static_cast<int>(i) + 1;
    const std::string op = ui::GetProperty(w::kOperatorBase + 3 * n, ui::prop::kText);
    if (op.empty()) {
      field.QUERYSTRING.clear();
      field.HASMIDDLE = false;
    } else {
      field.QUERYSTRING = NormalisedOperator(op) + std::string(platform::TrimRight(values_[i]));
      field.HASMIDDLE = true;
    }
  }
}

// Replaces the names behind the list without redrawing it; take_accepted displays the list
// afterwards.
void QueryWindow::refresh_saved() { saved_->names = QUERY->list_queries(); }

void QueryWindow::reset(bool force) {
  WindowController::reset(force);
  enable_saved_buttons();
}

void QueryWindow::enable_saved_buttons() {
  // reset also leads here, so the query object and the window are checked before use.
  if (!QUERY || !QUERY->INIMGR || !WINDOW) return;
  const bool named = !platform::TrimRight(name_).empty();
  for (int button : {w::kSave, w::kLoad}) named ? ui::Enable(button) : ui::Disable(button);
  named && QUERY->has_query(platform::TrimRight(name_)) ? ui::Enable(w::kDelete) : ui::Disable(w::kDelete);
}

void QueryWindow::fill_from_record(int field) {
  values_[field] = record_values_[field];
  const int entry = w::kEntryBase + 3 * (field + 1);
  ui::Display(entry);
  // Posts the event a typed value would cause, so that take_accepted fills an empty operator with
  // "=" and the copied value counts.
  ui::Post(ui::event::kAccepted, entry);
}

int QueryWindow::take_accepted() {
  if (int result = WindowController::take_accepted()) return result;
  const int control = ui::AcceptedControl();
  const std::string name(platform::TrimRight(name_));
  if (int field = field_of(control, w::kOperatorBase); field >= 0) {
    ui::SetProperty(control, ui::prop::kText, NextOperator(ui::GetProperty(control, ui::prop::kText)));
  } else if (int entry = field_of(control, w::kEntryBase); entry >= 0) {
    // The operator button's number is one above its entry's. A typed value gets "=" unless an
    // operator is already shown, since a field with an empty operator is left out.
    const int op = control + 1;
    if (ui::GetProperty(op, ui::prop::kText).empty()) ui::SetProperty(op, ui::prop::kText, "=");
  }
  switch (control) {
    case w::kClear:
      QUERY->clear_queries();
      show_queries();
      // Clearing also accepts OK, so the emptied query takes effect without another click.
      ui::Post(ui::event::kAccepted, w::kOk);
      break;
    case w::kSave:
      // save_query reads the query object, so what is on the screen must be collected first.
      collect_queries();
      QUERY->save_query(name);
      refresh_saved();
      break;
    case w::kDelete:
      QUERY->delete_query(name);
      refresh_saved();
      ui::Select(w::kSavedList);
      name_.clear();
      ui::Display(w::kName);
      break;
    case w::kLoad:
      QUERY->load_query(name);
      // Puts the loaded texts into the controls; otherwise the next collect_queries would
      // overwrite them with the old ones.
      show_queries();
      ui::Select(w::kSettingsTab);
      break;
    default: break;
  }
  ui::Display(w::kSavedList);
  enable_saved_buttons();
  return 0;
}

int QueryWindow::take_completed() {
  set_response(response::kCompleted);
  // From here on the query object holds the edited texts, ready for the caller's get_filter.
  collect_queries();
  return 0;
}

int QueryWindow::take_new_selection() {
  if (int result = WindowController::take_new_selection()) return result;
  if (ui::EventControl() == w::kSavedList) {
    const int row = ui::Choice(w::kSavedList);
    // A row outside the list leaves the name as it was. Choosing a row just fills in the name; the
    // query itself is loaded by the button or a double click.
    if (row >= 1 && row <= saved_->RowCount()) name_ = saved_->names[row - 1];
    ui::Display(w::kName);
    enable_saved_buttons();
  }
  return 0;
}

int QueryWindow::take_field_event() {
  if (ui::CurrentEvent() != ui::event::kAlertKey) return 0;
  const int control = ui::EventControl();
  if (int field = field_of(control, w::kEntryBase);
      field >= 0 && (ui::Keycode() == w::kF7 || ui::Keycode() == ui::key::kRightPress)) {
    // F7 or a right click on an entry copies in the value that init read from the current record.
    fill_from_record(field);
    return 0;
  }
  if (control == w::kSavedList && ui::Keycode() == ui::key::kLeftDouble) {
    // Uses the row under the mouse, and a double click outside the rows does nothing.
    const int row = static_cast<int>(ui::GetNumber(w::kSavedList, ui::prop::kMouseDownRow));
    if (row >= 1 && row <= saved_->RowCount()) {
      name_ = saved_->names[row - 1];
      QUERY->load_query(name_);
      // Must precede the accepted OK, because take_completed collects the texts from the controls
      // again and would otherwise lose the loaded query.
      show_queries();
      ui::Post(ui::event::kAccepted, w::kOk);
    }
  }
  return 0;
}

}  // namespace norvane::framework
