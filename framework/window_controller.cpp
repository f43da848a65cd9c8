/*
 * Runs a window from init() through the event loop in ask() to kill(), and carries out the record
 * request of a form. take_event() offers each event to the window handling, the handler for its
 * kind, the field hook and the components in turn, and the first nonzero level stops it. For a
 * form, prime_update() saves the starting buffer, take_completed() writes the record, and
 * take_close_event() settles unsaved changes against that buffer. RESPONSE links these steps: 1
 * means the request was completed and 2 that it was not.
 */
#include "framework/window_controller.h"

#include <algorithm>

#include "framework/browse_manager.h"
#include "framework/error_manager.h"
#include "framework/hand_over.h"
#include "framework/toolbar.h"
#include "framework/translator.h"
#include "framework/window_resizer.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"
#include "expr/binding.h"

namespace norvane::framework {
namespace {

constexpr int kSheetType = static_cast<int>(ui::ControlType::kSheet);
constexpr int kHistoryAlertSlot = 255;
constexpr int kYesNoCancel = ui::button::kYes | ui::button::kNo | ui::button::kCancel;

}  // namespace

// ---- Running ---------------------------------------------------------------------

int WindowController::init() {
  // Kept apart from REQUEST: the OK button, the toolbar target and the cancelling of an
  // auto-increment all go by the request the window started with.
  ORIGINALREQUEST = REQUEST;
  CL.clear();
  BUTTONS.clear();
  // kill() pops this scope again, and scope_pushed_ keeps the pair matched.
  views::PUSHSCOPE(false);
  scope_pushed_ = true;
  // A right mouse press or release that led here must not open a context menu.
  if (ui::Keycode() == ui::key::kRightPress || ui::Keycode() == ui::key::kRightRelease) ui::SetKeycode(0);
  // These defaults overwrite earlier settings, so a derived class must set its own actions after
  // this call.
  INSERTACTION = 2;
  DELETEACTION = 2;
  CHANGEACTION = 1;
  CANCELACTION = 3;
  AUTOTOOLBAR = 1;
  AUTOREFRESH = 1;
  inited_ = true;
  return 0;
}

int WindowController::run() {
  if (init() == 0) ask();
  kill();
  // A response that was never set counts as cancelled.
  return RESPONSE != 0 ? RESPONSE : 2;
}

int WindowController::run(int, int) { return 2; }

ui::Window& WindowController::open_window(const ui::WindowDef& def) {
  WINDOW = &ui::OpenWindow(def);
  return *WINDOW;
}

void WindowController::ask() {
  if (DEAD || !WINDOW) return;
  // Otherwise take_close_event() could fetch a record inserted during an earlier run.
  LASTINSERTEDPOSITION.clear();
  {
    ui::EventLoop loop(*WINDOW);
    while (loop.Next()) {
      int result = take_event();
      // The loop takes its own codes: a fatal level becomes -1, a notify level 1, and everything
      // else 0.
      int code = result == level::kFatal ? -1 : result == level::kNotify ? 1 : 0;
      if (loop.EndTurn(code)) break;
    }
  }
  WINDOW = nullptr;  // the runtime disposes of the closed window
}

int WindowController::kill() {
  // A second call, or one without init(), answers 5 and releases nothing.
  if (DEAD || !inited_) return 5;
  std::vector<WindowComponent*> components;
  // CL is emptied before the components are killed, so the loop does not depend on what they do to
  // the list.
  components.swap(CL);
  for (WindowComponent* component : components) component->kill();
  BUTTONS.clear();
  HISTORY.clear();
  // SAVED is 0 until prime_update() has saved a buffer, and then there is nothing to give back.
  for (UpdateFile& file : FILES)
    if (file.SAVED != 0) file.MANAGER->restore_buffer(file.SAVED, false);
  FILES.clear();
  if (PRIMARY && SAVED != 0) PRIMARY->file().restore_buffer(SAVED, false);
  if (TOOLBAR) TOOLBAR->kill();
  if (RESIZE) RESIZE->kill();
  if (WINDOW) {  // the loop never ran
    ui::CloseWindow(*WINDOW);
    WINDOW = nullptr;
  }
  DEAD = 1;
  if (scope_pushed_) views::POPSCOPE();
  scope_pushed_ = false;
  return 0;
}

// ---- What a procedure adds ---------------------------------------------------------

void WindowController::add_component(WindowComponent& component) { CL.push_back(&component); }

void WindowController::add_browse(BrowseManager& browse) {
  add_component(browse.component());
  // REQUEST must be set before the browse is added, since it is looked at only here.
  if (REQUEST == request::kSelect) browse.SELECTING = 1;
}

void WindowController::add_button(int control, int response) {
  BUTTONS.push_back(Button{control, static_cast<std::uint8_t>(response)});
}

void WindowController::add_update_file(FormFile& file) { FILES.push_back(UpdateFile{&file, 0}); }

// Must come before add_history_field(), which copies these two pointers into each entry. Both
// records must live as long as the entries do.
void WindowController::set_history_record(HistoryRecord& record, HistoryRecord& saved) {
  history_record_ = &record;
  history_saved_ = &saved;
}

void WindowController::add_history_field(int control, int field) {
  // Keeps the list sorted by control. A second entry for the same control goes after the first,
  // and restore_field() uses the first.
  auto at = std::upper_bound(HISTORY.begin(), HISTORY.end(), control,
                             [](int number, const HistoryField& entry) { return number < entry.CONTROL; });
  HISTORY.insert(at, HistoryField{history_record_, history_saved_, control, field});
}

void WindowController::set_toolbar(ToolbarDispatcher& toolbar) {
  TOOLBAR = &toolbar;
  toolbar.init();
}

void WindowController::add_toolbar_target(FormToolbarTarget& target) {
  if (!TOOLBAR) return;
  // HISTORYKEY and the original request are copied here, so both must be set before the target is
  // added.
  target.HISTORY = HISTORYKEY != 0 ? 1 : 0;
  target.REQUEST = ORIGINALREQUEST;
  // One more than the last ID in the list: after 3 comes 4, and an empty list starts at 1.
  int id = TOOLBAR->LIST.empty() ? 1 : TOOLBAR->LIST.back().ID + 1;
  TOOLBAR->add_target(target, id);
  TOOLBAR->set_target(id);
}

// ---- Dispatch -------------------------------------------------------------------------

int WindowController::take_event() {
  int event = ui::CurrentEvent();
  // Control 0 marks an event of the window itself. If its handler answers 0, the event still goes
  // on to the components.
  bool window_event = ui::EventControl() == 0;
  if (window_event) {
    if (int result = take_window_event()) return result;
  }
  int result = 0;
  switch (event) {
    case ui::event::kAccepted: result = take_accepted(); break;
    case ui::event::kRejected: result = take_rejected(); break;
    case ui::event::kSelected: result = take_selected(); break;
    case ui::event::kNewSelection: result = take_new_selection(); break;
    case ui::event::kAlertKey:
      if (HISTORYKEY != 0 && ui::Keycode() == HISTORYKEY) restore_field(ui::FocusControl());
      break;
    default: break;
  }
  if (result != 0) return result;
  if (!window_event) {
    if (int field_result = take_field_event()) return field_result;
  }
  for (WindowComponent* component : CL)
    if (int component_result = component->take_event()) return component_result;
  if (AUTOREFRESH) {
    // One component in need is enough, because reset() goes through all of them.
    for (WindowComponent* component : CL) {
      if (!component->reset_required()) continue;
      reset(false);
      break;
    }
  }
  return 0;
}

int WindowController::take_window_event() {
  switch (ui::CurrentEvent()) {
    case ui::event::kOpenWindow:
      // Bit 1 of INITED says that open() has run. Whichever of open-window and gain-focus comes
      // first does the opening, and the other does not repeat it.
      if ((INITED & 1) == 0) open();
      if (FIRSTFIELD != 0) ui::Select(FIRSTFIELD);
      return 0;
    case ui::event::kLoseFocus:
      // Turns the reset(false) of the next gain-focus event into a forced one.
      if (RESETONGAINFOCUS) FORCEDRESET = 1;
      return 0;
    case ui::event::kGainFocus:
      if ((INITED & 1) == 0)
        open();
      else
        reset(false);
      return 0;
    case ui::event::kSized:
      // The first size event only sets bit 2; the later ones reset the window.
      if ((INITED & 2) == 0)
        INITED |= 2;
      else
        reset(false);
      return 0;
    case ui::event::kCompleted: return take_completed();
    case ui::event::kCloseWindow:
    case ui::event::kCloseDown: return take_close_event();
    default: return 0;
  }
}

void WindowController::open() {
  if (TRANSLATOR && WINDOW) TRANSLATOR->translate_window(*WINDOW);
  reset(false);
  INITED |= 1;
}

void WindowController::reset(bool force) {
  // Nothing is reset while all fields are being accepted. FORCEDRESET is left as it is, so the
  // next reset that does run still honours it.
  if (ui::GetNumber(0, ui::prop::kAcceptAll) != 0) return;
  force = force || FORCEDRESET;
  FORCEDRESET = 0;
  // All components are reset before the first one updates the window, so none draws while another
  // still holds old data.
  for (WindowComponent* component : CL) component->reset(force);
  for (WindowComponent* component : CL) component->update_window();
  ui::Display();
}

void WindowController::update() {
  for (WindowComponent* component : CL) component->update();
}

void WindowController::set_alerts() {
  for (WindowComponent* component : CL) component->set_alerts();
  for (const HistoryField& field : HISTORY) ui::SetNumber(field.CONTROL, ui::prop::kAlrt, HISTORYKEY, kHistoryAlertSlot);
}

int WindowController::take_accepted() {
  int control = ui::AcceptedControl();
  if (TOOLBAR) {
    std::int32_t no_request = 0;
    // The dispatcher needs a variable to write to. Without VCRREQUEST a local one takes the value,
    // which is then dropped.
    TOOLBAR->take_accepted(VCRREQUEST ? *VCRREQUEST : no_request, *this);
    if (control == toolbar::kHistory) restore_field(ui::FocusControl());
  }
  for (const Button& button : BUTTONS) {
    if (button.CONTROL != control) continue;
    set_response(button.ACTION);
    return level::kNotify;
  }
  // Reached only if the control has no entry in BUTTONS, as those return first. The answer stays
  // 0, so the field hook and the components still see the OK event.
  if (OKCONTROL != 0 && control == OKCONTROL) {
    if (ORIGINALREQUEST == 1 || ORIGINALREQUEST == 2)
      ui::Select(0);  // every field is validated, then EVENT:Completed
    else
      ui::Post(ui::event::kCompleted);
  }
  return 0;
}

int WindowController::take_new_selection() {
  int control = ui::EventControl();
  if (ui::GetNumber(control, ui::prop::kType) == kSheetType) {
    reset(false);
    if (AUTOTOOLBAR && TOOLBAR) TOOLBAR->set_target(0);
  }
  return 0;
}

int WindowController::take_rejected() {
  int control = ui::EventControl();
  ui::Beep();
  ui::Display(control);
  ui::Select(control);
  return 0;
}

// Copies one field from the saved record, which take_completed() fills, into the live one. A
// control without a history entry is left alone.
void WindowController::restore_field(int control) {
  for (const HistoryField& field : HISTORY) {
    if (field.CONTROL != control) continue;
    field.FRECORD->assign_field(*field.SRECORD, field.FIELDNO);
    ui::Display(control);
    return;
  }
}

void WindowController::set_response(int response) {
  // Must be set before the close event is handled: with 1, take_close_event() lets the window go
  // without asking about changes.
  RESPONSE = static_cast<std::uint8_t>(response);
  ui::Post(ui::event::kCloseWindow);
  if (response == 2 && TOOLBAR && VCRREQUEST) *VCRREQUEST = 0;
}

// ---- The record request ------------------------------------------------------------------

bool WindowController::record_changed() { return PRIMARY && !PRIMARY->file().equal_buffer(SAVED); }

void WindowController::select_first_field() {
  if (FIRSTFIELD != 0) ui::Select(FIRSTFIELD);
}

int WindowController::prime_update() {
  if (PRIMARY) {
    PRIMARY->file().use_file(3);
    PRIMARY->save_link_values();
  }
  for (UpdateFile& file : FILES) file.SAVED = file.MANAGER->save_buffer();
  if (REQUEST == 1 && INSERTACTION != 0) {
    // prime_fields() starts with 1 and can refuse the insert by setting 2. Afterwards the value
    // goes back to 2, so that leaving the form without OK counts as cancelled.
    RESPONSE = 1;
    prime_fields();
    if (RESPONSE == 2) return level::kFatal;  // the form does not run
    RESPONSE = 2;
  }
  if (!PRIMARY) return 0;
  if (REQUEST == 3 && (DELETEACTION == 2 || DELETEACTION == 4)) {
    // The delete is the whole request: the form does not open on the
    // deleted record, where OK would only try to delete it again.
    RESPONSE = PRIMARY->delete_record(DELETEACTION == 2) == 0 ? 1 : 2;
    return level::kNotify;
  }
  // Saved after priming, so the primed values do not count as changes by the user.
  SAVED = PRIMARY->file().save_buffer();
  return 0;
}

int WindowController::take_completed() {
  std::vector<HistoryRecord*> copied;
  for (const HistoryField& field : HISTORY) {
    // Several fields can share one record; three fields of the same record lead to a single copy.
    if (std::find(copied.begin(), copied.end(), field.FRECORD) != copied.end()) continue;
    field.SRECORD->assign(*field.FRECORD);
    copied.push_back(field.FRECORD);
  }
  if (!PRIMARY) return 0;
  switch (REQUEST) {
    case 1: return complete_insert();
    case 2: complete_change(); return 0;
    case 3: complete_delete(); return 0;
    default: return 0;
  }
}

int WindowController::complete_insert() {
  // A failed insert keeps the form on the entered record, with no response set.
  if (PRIMARY->file().insert() != 0) {
    select_first_field();
    return level::kNotify;
  }
  // 2 closes after the insert, 3 goes straight to another record, and 4 asks which of the two to
  // do.
  switch (INSERTACTION) {
    case 2:
      set_response(1);
      return 0;
    case 4:
      if (ERRORS->ask(message::kRecordAdded, ui::button::kYes | ui::button::kNo, ui::button::kYes) !=
          ui::button::kYes) {
        set_response(1);
        return 0;
      }
      return prime_next_insert();
    case 3: return prime_next_insert();
    default: return 0;
  }
}

// The "add another" cycle: the form shows a freshly primed record.
int WindowController::prime_next_insert() {
  FormFile& file = PRIMARY->file();
  // Must be read before the buffer is restored, while the file is still on the inserted record.
  LASTINSERTEDPOSITION = file.position();
  for (UpdateFile& other : FILES) {
    other.MANAGER->restore_buffer(other.SAVED, true);
    other.SAVED = other.MANAGER->save_buffer();
  }
  file.restore_buffer(SAVED, true);
  file.use_file(3);
  if (file.prime_auto_inc() != 0) {
    ui::Post(ui::event::kCloseWindow);
  } else {
    prime_fields();
    RESPONSE = 2;
  }
  // The new record becomes the one record_changed() compares with, so closing it untouched raises
  // no question.
  SAVED = file.save_buffer();
  ui::Display();
  select_first_field();
  return level::kNotify;
}

// Yes tells the caller to loop and try again. No closes the window with the 2 the caller has set,
// and Cancel goes back to the form.
bool WindowController::retry_after(int message) {
  int answer = ERRORS->ask(message, kYesNoCancel, ui::button::kYes);
  if (answer == ui::button::kYes) return true;
  if (answer == ui::button::kNo) {
    ui::Post(ui::event::kCloseWindow);
  } else {
    ui::Display();
    select_first_field();
  }
  return false;
}

void WindowController::complete_change() {
  for (;;) {
    RESPONSE = 2;
    ui::PushBusyCursor();
    bool changed = record_changed();
    int result = changed ? PRIMARY->update(HISTORYKEY != 0) : 0;
    ui::PopBusyCursor();
    if (result == 0) {
      // An unchanged record is not written. It still answers 1 if there is a toolbar and no
      // toolbar request is pending; otherwise the response stays 2.
      if (changed || (TOOLBAR && (!VCRREQUEST || *VCRREQUEST == 0))) RESPONSE = 1;
      ui::Post(ui::event::kCloseWindow);
      return;
    }
    // Only a kUser result offers another try. Other failures return to the form at once.
    if (result != level::kUser) {
      ui::Display();
      select_first_field();
      return;
    }
    if (!retry_after(message::kRecordUpdateError)) return;
  }
}

void WindowController::complete_delete() {
  for (;;) {
    RESPONSE = 2;
    ui::PushBusyCursor();
    int result = PRIMARY->delete_record(DELETEACTION == 2);
    ui::PopBusyCursor();
    if (result == 0) {
      set_response(1);
      return;
    }
    if (!retry_after(message::kRecordDeleteError)) return;
  }
}

int WindowController::take_close_event() {
  if (RESPONSE == 1 || !PRIMARY) return 0;
  if (CANCELACTION != 0 && (REQUEST == 1 || REQUEST == 2) && record_changed()) {
    bool offer = CANCELACTION & cancel_action::kOfferSave;
    bool ask_first = CANCELACTION & cancel_action::kAskBeforeSave;
    // Saving without a question works by posting an accept of the OK control, so the save takes
    // the same path as a press of OK. kNotify ends the handling of this close event.
    if (offer && !ask_first) {
      ui::Post(ui::event::kAccepted, OKCONTROL);
      return level::kNotify;
    }
    // Yes saves as above and Cancel returns to the form. No falls through to the steps below,
    // which give up the changes.
    if (offer) {
      int answer = ERRORS->ask(message::kSaveRecord, kYesNoCancel, ui::button::kCancel);
      if (answer == ui::button::kYes) {
        ui::Post(ui::event::kAccepted, OKCONTROL);
        return level::kNotify;
      }
      if (answer == ui::button::kCancel) {
        select_first_field();
        return level::kNotify;
      }
    } else if (ERRORS->raise(message::kConfirmCancel) == level::kCancel) {
      select_first_field();
      return level::kNotify;
    }
  }
  // A cancelled insert must also give up its auto-increment record; if that fails, the form stays.
  // This has to precede the next step, which may turn RESPONSE into 1.
  if (ORIGINALREQUEST == 1 && RESPONSE == 2 && PRIMARY->cancel_auto_inc() != 0) {
    select_first_field();
    return level::kNotify;
  }
  // In an "add another" cycle, cancelling the last form does not undo the earlier inserts. The
  // response becomes 1 and the file goes back to the record inserted last.
  if (!platform::IsBlank(LASTINSERTEDPOSITION)) {
    RESPONSE = 1;
    PRIMARY->file().reget(LASTINSERTEDPOSITION);
  }
  return 0;
}

}  // namespace norvane::framework
