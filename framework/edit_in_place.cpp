/*
 * Carries out the insert, change or delete of one browse row inside the list itself, with an entry
 * control laid over one cell at a time. init prepares the queue row and shows an editor, ask pumps
 * the window's events, and kill destroys the editors and hands the outcome to the browse.
 * EntryEditor turns an alerted key into an action code, and take_action makes that a column move
 * or a call of complete_row. COLUMN is the wanted cell and LASTCOLUMN the one shown, 0 for none.
 * When complete_row leaves AGAIN at 0, take_event ends the loop.
 */
#include "framework/edit_in_place.h"

#include <algorithm>

#include "framework/alert_keys.h"
#include "framework/browse_manager.h"
#include "framework/error_manager.h"
#include "framework/file_manager.h"
#include "framework/file_statement.h"
#include "framework/hand_over.h"
#include "framework/list_queue.h"
#include "framework/relation_manager.h"
#include "framework/toolbar.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

// Edit state given to a column that gets no editor; kill writes kColumnRestored over it.
constexpr long kNotEditedColumn = 0x80000011;
constexpr long kColumnRestored = -1;
constexpr int kButtonType = static_cast<int>(ui::ControlType::kButton);

// Both set_alerts and take_event read this table, so a key added here is alerted and translated at
// once. A new action code also needs a case in take_action, whose default ignores it.
constexpr std::pair<int, int> kEditorKeys[] = {
    {ui::key::kTab, edit_action::kTab},     {ui::key::kShift + ui::key::kTab, edit_action::kShiftTab},
    {ui::key::kEnter, edit_action::kEnter}, {ui::key::kEsc, edit_action::kEscape},
    {ui::key::kDown, edit_action::kDown},   {ui::key::kUp, edit_action::kUp},
};

}  // namespace

// ---- The column editor ----------------------------------------------------------------------

EntryEditor::~EntryEditor() = default;

void EntryEditor::create_control() { FEQ = ui::CreateControl(ui::ControlType::kEntry); }

// LISTBOXFEQ is set before the virtual create_control runs, so an override can read it. The steps
// after it all work on the FEQ that create_control leaves behind.
void EntryEditor::init(int column, int list, const views::ValueRef& queue_field) {
  LISTBOXFEQ = list;
  create_control();
  USEVAR = queue_field;
  use_ = std::make_unique<FieldVariable>(queue_field);
  ui::SetUse(FEQ, use_.get());
  if (ui::Window* window = ui::TargetWindow())
    if (ui::Control* entry = window->Find(FEQ)) entry->picture = ui::GetProperty(list, ui::prop::kColumnPicture, column);
  set_alerts();
}

// The control goes before use_, because it was bound to that variable by SetUse. FEQ is 0
// afterwards, which makes a second call harmless.
void EntryEditor::kill() {
  if (FEQ != 0) ui::DestroyControl(FEQ);
  FEQ = 0;
  use_.reset();
}

void EntryEditor::set_alerts() {
  for (const auto& [keycode, action] : kEditorKeys) AddAlertKey(FEQ, keycode);
}

void EntryEditor::set_read_only(bool flag) {
  READONLY = flag ? 1 : 0;
  ui::SetNumber(FEQ, ui::prop::kReadOnly, READONLY);
}

// Translates only alerted keys. For other events the answer is kNone, and take_field_event then
// does nothing more with the event.
int EntryEditor::take_event(int event) {
  if (event != ui::event::kAlertKey) return edit_action::kNone;
  for (const auto& [keycode, action] : kEditorKeys)
    if (ui::Keycode() == keycode) return action;
  return edit_action::kNone;
}

// ---- The manager ----------------------------------------------------------------------------

EditInPlaceManager::~EditInPlaceManager() = default;

EditListEntry* EditInPlaceManager::entry_for(int column) {
  auto found = std::find_if(EQ->begin(), EQ->end(), [&](const EditListEntry& entry) { return entry.FIELD == column; });
  return found == EQ->end() ? nullptr : &*found;
}

// EQ stays sorted by FIELD, since highest_column simply reads the last entry. lower_bound puts a
// second entry for a column before the first, so entry_for finds the newer one. With free set the
// manager owns the editor; otherwise the caller must keep it alive. A null editor marks the column
// as not editable, and init_controls respects that.
void EditInPlaceManager::add_control(EntryEditor* editor, int column, bool free) {
  auto at = std::lower_bound(EQ->begin(), EQ->end(), column,
                             [](const EditListEntry& entry, int number) { return entry.FIELD < number; });
  EQ->insert(at, EditListEntry{column, static_cast<std::uint8_t>(free), editor});
  if (free && editor) own_editors_.emplace_back(editor);
}

int EditInPlaceManager::highest_column() { return EQ->empty() ? 0 : EQ->back().FIELD; }

bool EditInPlaceManager::has_editor() const {
  return std::any_of(EQ->begin(), EQ->end(), [](const EditListEntry& entry) { return entry.CONTROL != nullptr; });
}

bool EditInPlaceManager::column_editable() {
  const EditListEntry* entry = entry_for(COLUMN);
  return entry && entry->CONTROL;
}

// Steps COLUMN in the direction of SEEKFORWARD until it meets an editor, turning round at either
// end. With three columns and editors in 1 and 2, a forward search from 3 turns there and stops at
// 2. SEEKFORWARD is left at 0, so a caller that wants to look to the right first must set it each
// time.
bool EditInPlaceManager::find_editable_column() {
  // A list whose columns all lack an editor has nothing to edit: the search
  // would never end.
  if (!has_editor()) return false;
  const int highest = highest_column();
  while (!column_editable()) {
    if (SEEKFORWARD) {
      if (COLUMN >= highest) SEEKFORWARD = 0;
      else ++COLUMN;
    } else {
      if (COLUMN <= 1) SEEKFORWARD = 1;
      else --COLUMN;
    }
  }
  SEEKFORWARD = 0;
  return true;
}

// Makes the queue row for a new record and returns its number, or 0 when prime_record fails. The
// browse is scrolled to its end before priming when the row belongs there, because CURRENTCHOICE
// is read afterwards.
int EditInPlaceManager::insert_row() {
  ListQueueAccess& queue = *BC->LISTQUEUE;
  if (queue.records() == 0) {
    if (BC->prime_record() != 0) return 0;
    BC->PRIMARY->save_link_values();
    BC->set_queue_record();
    queue.insert(1);
    return 1;
  }
  if (INSERT == insert_place::kAtEnd) BC->take_scroll(ui::event::kScrollBottom);
  if (BC->prime_record() != 0) return 0;
  BC->PRIMARY->save_link_values();
  int row = INSERT == insert_place::kBeforeSelection ? BC->CURRENTCHOICE : BC->CURRENTCHOICE + 1;
  // A full list gives up one row to make room. With 10 rows of 10 and the new row due at 11, the
  // first row is dropped and the new one lands at 10. Due at 4, it pushes out the last row and
  // stays at 4.
  if (queue.records() >= BC->LASTITEMS) {
    if (row > queue.records()) {
      queue.fetch(1);
      --row;
    } else {
      queue.fetch(queue.records());
    }
    queue.remove();
  }
  BC->set_queue_record();
  queue.insert(row);
  return row;
}

int EditInPlaceManager::init() {
  DEAD = 0;
  if (int result = WindowController::init()) return result;
  WINDOW = BC->WINDOW->WINDOW;
  // Stands as the outcome for each early return below until something is really stored.
  RESPONSE = response::kCancelled;
  ListQueueAccess& queue = *BC->LISTQUEUE;
  BC->CURRENTCHOICE = BC->ILC->choice();
  switch (REQ) {
    case request::kInsert: {
      edited_row_ = insert_row();
      if (edited_row_ == 0) return level::kFatal;  // the manager does not run
      BC->CURRENTCHOICE = edited_row_;
      ui::Display(LISTCONTROL);
      BC->ILC->set_choice(edited_row_);
      break;
    }
    // The delete is finished here without an event loop. kFatal only means that there is no row to
    // edit; RESPONSE carries the result.
    case request::kDelete:
      RESPONSE = BC->PRIMARY->delete_record(true) == 0 ? response::kCompleted : response::kCancelled;
      return level::kFatal;  // nothing to edit
    default:
      // The upper bound is at least 1 because std::clamp needs its low limit not to exceed the
      // high one, which an empty queue would break.
      edited_row_ = std::clamp(BC->CURRENTCHOICE, 1, std::max(queue.records(), 1));
      queue.fetch(edited_row_);
      BC->set_queue_record();
      queue.update();
      BC->PRIMARY->save_link_values();
      // The column under the mouse when the double click was pressed.
      if (ui::Keycode() == ui::key::kLeftDouble)
        COLUMN = static_cast<int>(ui::GetNumber(LISTCONTROL, ui::prop::kMouseDownColumn));
      break;
  }
  queue.fetch(edited_row_);
  RemoveAlertKey(LISTCONTROL, ui::key::kLeftDouble);
  COLUMN = std::max(COLUMN, 1);
  // A LASTCOLUMN left from an earlier row would make edit_column return without showing anything
  // when COLUMN equals it.
  LASTCOLUMN = REPOST = REPOSTFIELD = 0;
  init_controls();
  if (!has_editor()) return level::kFatal;
  AGAIN = 1;
  edit_column();
  return 0;
}

// Prepares the columns until the list reports no further one. A column without an entry gets a
// plain EntryEditor that the manager owns. The entry is looked up again after add_control, since
// inserting into EQ can move its elements. Columns count from 1 and the field pairs from 0, so
// column 1 edits the RIGHT side of pair 0.
void EditInPlaceManager::init_controls() {
  for (int column = 1; ui::GetNumber(LISTCONTROL, ui::prop::kHasColumn, column) != 0; ++column) {
    if (!entry_for(column)) add_control(new EntryEditor, column, true);
    EditListEntry* entry = entry_for(column);
    if (entry->CONTROL && column <= static_cast<int>(FIELDS->LIST.size()))
      entry->CONTROL->init(column, LISTCONTROL, FIELDS->LIST[column - 1].RIGHT.ref());
    else
      ui::SetNumber(LISTCONTROL, ui::prop::kColumnEditState, kNotEditedColumn, column);
  }
}

void EditInPlaceManager::ask() {
  if (!WINDOW) return;
  {
    ui::EventLoop loop(*WINDOW);
    while (loop.Next()) {
      const int result = take_event();
      // Only kFatal leaves the loop from here; kNotify is passed on as 1 and other results as 0.
      const int code = result == level::kFatal ? ui::EventLoop::kLeave : result == level::kNotify ? 1 : 0;
      if (loop.EndTurn(code)) break;
    }
  }
}

int EditInPlaceManager::kill() {
  int request = REQ, answer = RESPONSE;
  BC->reset_from_ask(request, answer);
  for (EditListEntry& entry : *EQ) {
    if (entry.CONTROL)
      entry.CONTROL->kill();
    else
      ui::SetNumber(LISTCONTROL, ui::prop::kColumnEditState, kColumnRestored, entry.FIELD);
  }
  // init removed this key so that a double click would not act on the list during the edit.
  AddAlertKey(LISTCONTROL, ui::key::kLeftDouble);
  // The event that ended the row was held back in REPOST and is posted again now that the editors
  // are gone.
  if (REPOST != 0) ui::Post(REPOST, REPOSTFIELD);
  REPOST = REPOSTFIELD = 0;
  WINDOW = nullptr;  // the browse's window stays open
  return WindowController::kill();
}

// Shows the editor of COLUMN, or of the nearest one the search finds. Nothing is redrawn if that
// cell is already open, so a caller that wants it reopened must run clear_column first.
void EditInPlaceManager::edit_column() {
  // take_new_selection tests the keycode, so the one that led here must not linger.
  ui::SetKeycode(0);
  if (!find_editable_column() || COLUMN == LASTCOLUMN) return;
  EntryEditor& editor = *entry_for(COLUMN)->CONTROL;
  ui::SetNumber(LISTCONTROL, ui::prop::kEdit, editor.FEQ, COLUMN);
  ui::Unhide(editor.FEQ);
  ui::Display(editor.FEQ);
  ui::Select(editor.FEQ);
  LASTCOLUMN = COLUMN;
}

// Closes the open cell and stores its text. ui::Update has to come before the queue's update,
// because it moves the typed text into the queue field that is then written to the row. The queue
// must be positioned on the edited row, which init and complete_row see to with fetch.
void EditInPlaceManager::clear_column() {
  if (LASTCOLUMN == 0) return;
  // Only the shown editor holds what the user typed: the hidden ones would
  // write their empty screens over the row.
  if (const EditListEntry* entry = entry_for(LASTCOLUMN); entry && entry->CONTROL) {
    ui::Update(entry->CONTROL->FEQ);
    ui::Hide(entry->CONTROL->FEQ);
  }
  BC->LISTQUEUE->update();
  ui::SetNumber(LISTCONTROL, ui::prop::kEdit, 0, LASTCOLUMN);
  ui::Display(LISTCONTROL);
  LASTCOLUMN = 0;
}

// ---- Events ----------------------------------------------------------------------------------

int EditInPlaceManager::take_event() {
  switch (ui::CurrentEvent()) {
    case ui::event::kSize:
    case ui::event::kMaximize:
    case ui::event::kIconize:
      return level::kNotify;  // the window keeps its size while a row is edited
    case ui::event::kCloseWindow:
    case ui::event::kCloseDown:
    case ui::event::kSized:
      take_focus_loss();
      REPOST = ui::CurrentEvent();
      return level::kFatal;
    default: {
      // Assumes that the row goes on; only complete_row, reached through the handlers called
      // below, clears it.
      AGAIN = 1;
      const int result = WindowController::take_event();
      return result == 0 && !AGAIN ? level::kFatal : result;
    }
  }
}

int EditInPlaceManager::take_field_event() {
  const int control = ui::EventControl();
  const int event = ui::CurrentEvent();
  if (control == LISTCONTROL) return 0;
  for (const EditListEntry& entry : *EQ) {
    if (!entry.CONTROL || entry.CONTROL->FEQ != control) continue;
    if (int action = entry.CONTROL->take_event(event)) take_action(action);
    return 0;
  }
  // Selecting a button does not end the row; a later event of that button does.
  if (event == ui::event::kSelected && ui::GetNumber(control, ui::prop::kType) == kButtonType) return 0;
  REPOST = event;
  REPOSTFIELD = control;
  take_focus_loss();
  return 0;
}

// A click within the edited row moves the editor to the clicked column. Choosing another row first
// ends this one by the FOCUSLOSS action, and the new choice stands only if the row was finished.
int EditInPlaceManager::take_new_selection() {
  if (ui::EventControl() != LISTCONTROL) return 0;
  const int selected = BC->ILC->choice();
  if (selected == edited_row_) {
    if (ui::Keycode() == ui::key::kLeftPress) {
      // The column at the press: the release's column is the previous click's.
      clear_column();
      COLUMN = static_cast<int>(ui::GetNumber(LISTCONTROL, ui::prop::kMouseDownColumn));
      SEEKFORWARD = 1;
      edit_column();
    }
    return 0;
  }
  take_focus_loss();
  // The row could not be left, so the list's choice goes back to it. complete_row has already
  // reopened a cell, which is why edit_column usually finds nothing to show.
  if (AGAIN) {
    BC->ILC->set_choice(edited_row_);
    edit_column();
    return 0;
  }
  BC->CURRENTCHOICE = selected;
  RESPONSE = response::kCancelled;
  return level::kFatal;
}

void EditInPlaceManager::set_navigation(int request) {
  if (VCRREQUEST) *VCRREQUEST = request;
}

// Turns an action byte into an answer for complete_row. Byte 9 is 8 + 1: save, then go on to the
// next record. An end value of 0 saves for Enter, the arrows and focus loss, but asks for Tab.
// Values 3 to 7 ask in both cases.
bool EditInPlaceManager::end_row(std::uint8_t action, bool tab) {
  const int end = action & row_action::kEndMask;
  int answer = row_answer::kAsk;
  if (tab) {
    if (end == 1) answer = row_answer::kSave;
    if (end == 2) answer = row_answer::kAbandon;
  } else {
    if (end <= 1) answer = row_answer::kSave;
    if (end == 2) answer = row_answer::kAbandon;
  }
  complete_row(answer);
  return !AGAIN;
}

void EditInPlaceManager::take_action(int action) {
  switch (action) {
    case edit_action::kTab: {
      const int start = COLUMN;
      clear_column();
      ++COLUMN;
      SEEKFORWARD = 1;
      find_editable_column();
      // From the last editable column the search turns round and comes back to its start, which
      // means that Tab leaves the row. With three editable columns, Tab in 3 tries 4, turns and
      // returns to 3.
      if (COLUMN != start) {
        edit_column();
        return;
      }
      if (end_row(*TAB, true) && (*TAB & row_action::kGoOn)) set_navigation(toolbar::kDown);
      return;
    }
    case edit_action::kShiftTab:
      if (COLUMN <= 1) return;
      // When no editor lies further left, the search turns forward and reopens the column just
      // closed.
      clear_column();
      --COLUMN;
      SEEKFORWARD = 0;
      edit_column();
      return;
    case edit_action::kEnter:
      if (end_row(*ENTER, false) && (*ENTER & row_action::kGoOn)) set_navigation(toolbar::kDown);
      return;
    case edit_action::kEscape:
      complete_row(row_answer::kAbandon);
      return;
    case edit_action::kDown:
    case edit_action::kUp: {
      const int column = COLUMN;
      if (!end_row(*ARROW, false)) return;
      if (*ARROW & row_action::kGoOn) set_navigation(action == edit_action::kDown ? toolbar::kDown : toolbar::kUp);
      // complete_row has reset COLUMN to 1, so the column noted before is put back. init starts
      // from it unless a double click picks another.
      if (*ARROW & row_action::kKeepColumn) COLUMN = column;
      return;
    }
    default:
      return;
  }
}

void EditInPlaceManager::take_focus_loss() { end_row(*FOCUSLOSS, false); }

// Ends the row by answer. AGAIN becomes 1 again after a cancel or a failed save, and the row is
// then fetched and reopened at its first editable column. clear_column must run before the
// comparison, or the text in the open cell would not count as a change.
void EditInPlaceManager::complete_row(int answer) {
  AGAIN = 0;
  clear_column();
  if (FIELDS->equal()) {
    answer = row_answer::kAbandon;  // the row was not changed
  } else if (answer == row_answer::kAsk) {
    const int button = ERRORS->ask(message::kSaveRecord, ui::button::kYes | ui::button::kNo | ui::button::kCancel,
                                   ui::button::kYes);
    answer = button == ui::button::kYes ? row_answer::kSave
             : button == ui::button::kNo ? row_answer::kAbandon
                                         : row_answer::kCancel;
  }
  RESPONSE = response::kCancelled;
  FileManager& file = *BC->PRIMARY->ME;
  switch (answer) {
    case row_answer::kCancel:
      AGAIN = 1;
      break;
    case row_answer::kAbandon:
      // An abandoned insert takes its row out of the list. A row placed below selection 3 sat at
      // 4, so the choice goes back from 4 to 3. One placed before the selection had pushed the old
      // row down, and removing it brings that row back to the same number.
      if (REQ == request::kInsert) {
        if (BC->LISTQUEUE->fetch(edited_row_)) BC->LISTQUEUE->remove();
        if (INSERT != insert_place::kBeforeSelection && BC->CURRENTCHOICE > 0) --BC->CURRENTCHOICE;
        BC->PRIMARY->cancel_auto_inc();
      }
      break;
    case row_answer::kSave: {
      // Each save_buffer is matched by one restore_buffer, with a different flag for success and
      // failure.
      unsigned saved = file.save_buffer();
      BC->CURRENTCHOICE = edited_row_;
      BC->update_buffer();
      const int result = REQ == request::kInsert ? file.insert() : BC->PRIMARY->update(false);
      if (result == 0) {
        RESPONSE = response::kCompleted;
        file.restore_buffer(saved, false);
      } else {
        AGAIN = 1;
        file.restore_buffer(saved, true);
      }
      RunStatement(*BC->VIEW, drivers::Operation::kFLUSH);
      break;
    }
    default:
      break;
  }
  COLUMN = 1;
  if (AGAIN) {
    BC->LISTQUEUE->fetch(edited_row_);
    edit_column();
  }
}

}  // namespace norvane::framework
