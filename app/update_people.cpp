/*
 * Shows one person's record in a form and saves, changes or just displays it according to REQUEST.
 * init opens the file, prepares the record through prime_update and only then builds the window,
 * whose entries are tied straight to the shared PEO buffer. The history key copies fields between
 * that buffer and a saved record that outlives the form. The window controller does the record
 * work; this class adds the caption, the closing of a view and the release of the file.
 */
#include "app/update_people.h"

#include <cstring>

#include "app/dictionary.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "framework/list_queue.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;

constexpr const char* kProcedureName = "Updatepeople";

// The people record buffer, or a copy of it, for the history key.
class PeopleHistory final : public framework::HistoryRecord {
 public:
  // Keeps a reference, not a copy: assigning to the object writes through to the record it was
  // made for.
  explicit PeopleHistory(PeopleRecord& record) : record_(record) {}
  // The cast holds only while both sides are PeopleHistory objects, as the pair registered in init
  // is.
  void assign(const HistoryRecord& source) override { record_ = static_cast<const PeopleHistory&>(source).record_; }
  void assign_field(const HistoryRecord& source, int field) override {
    const PeopleRecord& from = static_cast<const PeopleHistory&>(source).record_;
    // The numbers are those init passes to add_history_field, not control numbers; a new field
    // needs an entry in both places. An unknown number copies nothing.
    switch (field) {
      case 1: record_.Id = from.Id; break;
      // Text fields are copied at their full fixed size, so no terminator is needed.
      case 2: std::memcpy(record_.FirstName, from.FirstName, sizeof record_.FirstName); break;
      case 3: std::memcpy(record_.LastName, from.LastName, sizeof record_.LastName); break;
      case 4: std::memcpy(record_.Gender, from.Gender, sizeof record_.Gender); break;
      default: break;
    }
  }

 private:
  PeopleRecord& record_;
};

// The process-wide saved copy of the record, shared by every run of the form.
PeopleRecord& SavedPeopleRecord() {
  // Being static, the record starts zeroed and keeps its content after a form closes, so the next
  // form can recall it.
  static PeopleRecord saved{};
  return saved;
}

}  // namespace

// The controls and the history keep pointers or references to these objects, so they live as long
// as the form and not just during init.
struct UpdatePeople::Bindings {
  framework::FieldVariable id{views::ValueRef::Of(PEO.Id)};
  framework::FieldVariable first_name{StringRef(PEO.FirstName)};
  framework::FieldVariable last_name{StringRef(PEO.LastName)};
  framework::FieldVariable gender{StringRef(PEO.Gender)};
  PeopleHistory record{PEO};
  PeopleHistory saved{SavedPeopleRecord()};
};

UpdatePeople::UpdatePeople() : bindings_(std::make_unique<Bindings>()) {}
// Defined here because the unique_ptr can delete Bindings only where the struct is complete.
UpdatePeople::~UpdatePeople() = default;

ui::WindowDef UpdatePeopleDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P1$QUICKWINDOW";
  def.caption = "Update the people File";
  def.width = 195;
  def.height = 100;
  auto add = [&def](ControlType type, int number, const char* text, int x, int y, int width,
                    int height) -> ui::ControlDef& {
    ui::ControlDef& control = def.Add(type, number, text);
    control.x = x, control.y = y, control.width = width, control.height = height;
    return control;
  };
  add(ControlType::kSheet, 1, "", 4, 4, 187, 72);
  add(ControlType::kTab, 2, "General", 0, 0, 0, 0).parent = 1;
  struct Row {
    int prompt;
    const char* text;
    int y;
    const char* picture;
    int width;
  };
  // Each row makes a prompt and an entry with the next number: prompt 5 gets entry 6, which is
  // form::kFirstName. The rows thus yield the entries 4, 6, 8 and 10.
  for (const Row& row : {Row{3, "&Id:", 20, "@S10", 64}, Row{5, "&First Name:", 34, "@S30", 124},
                         Row{7, "&Last Name:", 48, "@S30", 124}, Row{9, "&Gender:", 62, "@S1", 40}}) {
    add(ControlType::kPrompt, row.prompt, row.text, 8, row.y, 52, 10).parent = 2;
    ui::ControlDef& entry = add(ControlType::kEntry, row.prompt + 1, "", 61, row.y, row.width, 10);
    entry.picture = row.picture;
    entry.parent = 2;
  }
  add(ControlType::kButton, form::kOk, "OK", 95, 80, 45, 14).is_default = true;
  add(ControlType::kButton, form::kCancel, "Cancel", 144, 80, 45, 14);
  add(ControlType::kButton, form::kHelp, "Help", 144, 4, 45, 14);
  return def;
}

int UpdatePeople::init() {
  // A nonzero result ends init before the file is opened, and FILESOPENED then keeps kill from
  // closing it.
  if (int result = SetUpProcedure(*this, kProcedureName, 3)) return result;
  set_toolbar(toolbar_);
  HISTORYKEY = form::kHistoryKey;
  set_history_record(bindings_->record, bindings_->saved);
  add_history_field(form::kId, 1);
  add_history_field(form::kFirstName, 2);
  add_history_field(form::kLastName, 3);
  add_history_field(form::kGender, 4);
  add_update_file(*PeopleManager());
  add_button(form::kCancel, framework::response::kCancelled);
  PeopleRelation()->open();
  FILESOPENED = 1;
  PRIMARY = PeopleRelation();
  if (REQUEST == framework::request::kView) {
    // A view changes nothing, so no OK control is named and prime_update is skipped; take_accepted
    // deals with the OK button itself.
    INSERTACTION = 1;
    DELETEACTION = 1;
    CHANGEACTION = 0;
    CANCELACTION = 0;
    OKCONTROL = 0;
  } else {
    OKCONTROL = form::kOk;
    // Needs REQUEST, PRIMARY and the open file. If it fails, the form ends without ever showing a
    // window, and kill still closes the file.
    if (prime_update() != 0) return framework::level::kNotify;
  }
  ui::WindowDef def = UpdatePeopleDef();
  // Controls are found by position, which works because UpdatePeopleDef adds them in number order
  // without gaps: form::kId is 4, so its entry is at index 3. Inserting a control out of order
  // would bind the wrong one.
  def.controls[form::kId - 1].use = &bindings_->id;
  def.controls[form::kFirstName - 1].use = &bindings_->first_name;
  def.controls[form::kLastName - 1].use = &bindings_->last_name;
  def.controls[form::kGender - 1].use = &bindings_->gender;
  open_window(def);
  OPENED = 1;
  resizer_.init(2, false, false);
  set_resizer(resizer_);
  toolbar_target_.HELPBUTTON = form::kHelp;
  add_toolbar_target(toolbar_target_);
  set_alerts();
  return 0;
}

void UpdatePeople::ask() {
  std::string caption;
  switch (REQUEST) {
    case framework::request::kView: caption = "View Record"; break;
    case framework::request::kInsert: caption = "Adding a people Record"; break;
    case framework::request::kChange: caption = "Changing a people Record"; break;
    default: break;
  }
  // Control 0 is the window itself. The cut at 40 does not touch the present captions, the longest
  // of which has 24 characters.
  if (WINDOW) ui::SetProperty(0, ui::prop::kText, caption.substr(0, 40));
  WindowController::ask();
}

int UpdatePeople::take_accepted() {
  if (int result = WindowController::take_accepted()) return result;
  // In a view OKCONTROL is 0, so the OK button has no record to complete and simply posts the
  // close.
  if (ui::AcceptedControl() == form::kOk && REQUEST == framework::request::kView) ui::Post(ui::event::kCloseWindow);
  return 0;
}

// The controller finishes first, while the file is still open; a nonzero result leaves the file
// and the procedure name as they are.
int UpdatePeople::kill() {
  int result = WindowController::kill();
  if (result != 0) return result;
  if (FILESOPENED) PeopleRelation()->close();
  ERRORS->clear_procedure_name();
  return 0;
}

void RunUpdatePeople() {
  UpdatePeople form;
  framework::GlobalResponse() = static_cast<std::uint8_t>(form.run());
}

}  // namespace norvane::app
