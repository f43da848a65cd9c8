/*
 * Shows the people file in a resizable window as a list sorted by identifier or last name,
 * searched by typing or query, and edited in place. The constructor describes the queue behind the
 * list; init then opens the file, builds the window and ties the browse manager to queue, view,
 * locators and query. The shared PEO buffer is paired field by field with the queue record that
 * the list shows. The report and the update form start through run, which passes request and
 * response in global values. kill closes what init opened.
 */
#include "app/browse_people.h"

#include "app/dictionary.h"
#include "app/people_reports.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "app/update_people.h"
#include "expr/binding.h"
#include "framework/hand_over.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;
using views::VarType;
namespace w = browse_window;

constexpr const char* kProcedureName = "Browsepeople";
// The columns stand in the order of the queue's first four fields. Their widths add up to 44 + 80
// + 80 + 28 = 232, which leaves 8 of the list's 240 for the scroll bar.
constexpr const char* kListFormat =
    "44L(2)|M~Id~L(2)@S10@80L(2)|M~First Name~L(2)@S30@80L(2)|M~Last Name~L(2)@S30@28L(2)|M~Gender~L(2)@S1@";
// The numbers follow the order in which init adds the sort orders, last name first. The tabs stand
// the other way round, so a tab's number must not be used as a sort order.
constexpr int kByLastName = 1, kById = 2;  // the sort orders
constexpr int kResizeStrategy = 2;
constexpr int kArrowAction = 24;  // save, go on to the next record, keep the column
// The called procedures.
constexpr int kUpdateForm = 1;
constexpr int kReportProcedure = 2;  // the report by last name

}  // namespace

ui::WindowDef BrowsePeopleDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P8$QUICKWINDOW";
  def.caption = "Browse the people File";
  def.font = ui::FontSpec{"MS Sans Serif", 8};
  def.width = 254;
  def.height = 170;
  def.resize = true;
  ui::ControlDef& list = def.Add(ControlType::kList, w::kList);
  // Wide enough for the four columns and the thumb.
  list.x = 8, list.y = 20, list.width = 240, list.height = 104;
  list.tip = "Browsing Records";
  list.format = kListFormat;
  list.vscroll = true;
  list.imm = true;
  const struct {
    int number;
    const char* text;
    const char* icon;
    int x, y, width;
  } buttons[] = {
      {w::kInsert, "&Insert", "Insert.ico", 89, 130, 45},
      {w::kChange, "&Change", "Edit.ico", 138, 130, 45},
      {w::kDelete, "&Delete", "Delete.ico", 187, 130, 45},
  };
  // The buttons start 49 apart, 45 of width and a gap of 4, so the row ends at 187 + 45 = 232.
  for (const auto& button : buttons) {
    ui::ControlDef& control = def.Add(ControlType::kButton, button.number, button.text);
    control.icon = button.icon;
    control.x = button.x, control.y = button.y, control.width = button.width, control.height = 14;
  }
  ui::ControlDef& sheet = def.Add(ControlType::kSheet, w::kSheet);
  sheet.x = 4, sheet.y = 4, sheet.width = 246, sheet.height = 122;
  def.Add(ControlType::kTab, w::kTabById, "PEO:KeyId").parent = w::kSheet;
  // The toolbox, print and query buttons stand in the bottom rows, outside
  // the tabs, so that they serve both orders and nothing hides under the list.
  ui::ControlDef& toolbox = def.Add(ControlType::kButton, w::kToolbox, "&Toolbox");
  toolbox.x = 4, toolbox.y = 152, toolbox.width = 45, toolbox.height = 14;
  ui::ControlDef& print = def.Add(ControlType::kButton, w::kPrint, "&Print");
  print.icon = ui::icon::kPrint;
  print.x = 8, print.y = 130, print.width = 32, print.height = 14;
  ui::ControlDef& query = def.Add(ControlType::kButton, w::kQuery, "&Query");
  query.icon = "Help.ico";
  query.x = 44, query.y = 130, query.width = 32, query.height = 14;
  // Added after the identifier tab, which makes it the sheet's second tab. reset_sort tests for
  // that number, so the tabs cannot be swapped here alone.
  def.Add(ControlType::kTab, w::kTabByLastName, "PEO:KeyLastName").parent = w::kSheet;
  ui::ControlDef& close = def.Add(ControlType::kButton, w::kClose, "Close");
  close.x = 142, close.y = 152, close.width = 45, close.height = 14;
  ui::ControlDef& help = def.Add(ControlType::kButton, w::kHelp, "Help");
  help.x = 191, help.y = 152, help.width = 45, help.height = 14;
  return def;
}

void PeopleBrowse::reset_sort(bool force) {
  // Tab 2 gives order 1 and tab 1 gives order 2; any other choice falls back to the identifier.
  set_sort(ui::Choice(w::kSheet) == 2 ? kByLastName : kById, force);
}

// The header declares queue_record_ and queue_position_ before queue_, so both exist when queue_
// is built over them. Keep that order.
BrowsePeople::BrowsePeople()
    : queue_(&queue_record_, sizeof queue_record_, queue_position_), view_(PeopleView(), "PeopleView") {
  queue_.add_field(views::ValueRef::Of(queue_record_.Id), "PEO:Id");
  queue_.add_field(StringRef(queue_record_.FirstName), "PEO:FirstName");
  queue_.add_field(StringRef(queue_record_.LastName), "PEO:LastName");
  queue_.add_field(StringRef(queue_record_.Gender), "PEO:Gender");
  queue_.add_field(views::ValueRef(VarType::kByte, &queue_record_.MARK, 1), "MARK");
}

BrowsePeople::~BrowsePeople() = default;

int BrowsePeople::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, w::kList)) return result;
  set_toolbar(toolbar_);
  add_button(w::kClose, framework::response::kCancelled);
  // PeopleRelation is null until SetUpDictionary has run, so the dictionary must be set up before
  // this procedure starts. FILESOPENED follows the open, so that kill closes only a file opened
  // here.
  PeopleRelation()->open();
  FILESOPENED = 1;
  ui::Window& window = open_window(BrowsePeopleDef());
  GlobalSettings().restore_window(kProcedureName, window);
  OPENED = 1;

  browse_.init(w::kList, queue_, queue_position_, view_, *PeopleRelation(), *this);
  browse_.EIP = &edit_in_place_;
  browse_.add_edit_column(&id_editor_, 1, false);
  browse_.QUERYSHARED = 1;
  browse_.ARROWACTION = kArrowAction;
  // In a browse opened to view, the three editing buttons are not tied to the browse, and run
  // refuses the update form as well. A new way to edit needs the same test.
  if (REQUEST != framework::request::kView) {
    browse_.INSERTCONTROL = w::kInsert;
    browse_.CHANGECONTROL = w::kChange;
    browse_.DELETECONTROL = w::kDelete;
  }
  browse_.TOOLCONTROL = w::kToolbox;
  browse_.PRINTCONTROL = w::kPrint;
  browse_.PRINTPROCEDURE = kReportProcedure;
  query_.init(&query_window_, kProcedureName, &GlobalSettings(), GlobalErrors());
  query_.QKSUPPORT = 1;
  query_.QKICON = "QkLoad.ico";
  query_.QKMENUICON = "QkQBE.ico";
  browse_.POPUP.set_translator(GlobalTranslator());
  // The whole file is never loaded into the list: one page is read at a
  // time, so a keystroke or an edit rereads at most two pages.

  last_name_thumb_.init(framework::step_controls::kLetters, framework::lookup_mode::kThreeCharacters);
  // Each sort order is followed at once by its own locator: the filter locator for last names, the
  // step locator for identifiers. Adding the identifier first would no longer match kByLastName
  // and kById.
  browse_.add_sort_order(&last_name_thumb_, PeopleKeyLastName());
  last_name_locator_.init(0, StringRef(PEO.LastName), true, browse_);
  last_name_locator_.FLOATRIGHT = 1;
  browse_.add_locator(last_name_locator_);
  browse_.add_sort_order(&id_thumb_, PeopleKeyId());
  id_locator_.init(0, views::ValueRef::Of(PEO.Id), true, browse_);
  browse_.add_locator(id_locator_);

  // A new column needs a pair here, a field in PeopleQueueRecord, an add_field in the constructor
  // and a column in kListFormat.
  browse_.add_field(views::ValueRef::Of(PEO.Id), views::ValueRef::Of(queue_record_.Id));
  browse_.add_field(StringRef(PEO.FirstName), StringRef(queue_record_.FirstName));
  browse_.add_field(StringRef(PEO.LastName), StringRef(queue_record_.LastName));
  browse_.add_field(StringRef(PEO.Gender), StringRef(queue_record_.Gender));
  browse_.QUERYCONTROL = w::kQuery;
  browse_.QUERY = &query_;
  query_.add_item("UPPER(PEO:FirstName)", "First Name", "@S50", false);
  query_.add_item("UPPER(PEO:LastName)", "Last Name", "s50", false);
  query_.add_item("UPPER(PEO:Gender)", "Gender", "@s1", false);
  // The query window puts in the current record's values by these names.
  views::BIND("PEO:FirstName", StringRef(PEO.FirstName));
  views::BIND("PEO:LastName", StringRef(PEO.LastName));
  views::BIND("PEO:Gender", StringRef(PEO.Gender));

  resizer_.init(kResizeStrategy, true, false);
  set_resizer(resizer_);
  browse_.add_toolbar_target(toolbar_);
  browse_.TOOLBARITEM->HELPBUTTON = w::kHelp;
  toolbar_.set_target(w::kList);
  set_alerts();
  return 0;
}

// The base class decides first: a non-zero result is passed on and the saved place stays as it
// was. The name must remain the one that init restores from.
int BrowsePeople::take_close_event() {
  int result = WindowController::take_close_event();
  // The window closes: its place and size are kept for the next browse.
  if (result == 0 && WINDOW) GlobalSettings().save_window(kProcedureName, *WINDOW);
  return result;
}

// A non-zero result from the base class returns at once, with the file still open and the
// procedure name still in ERRORS.
int BrowsePeople::kill() {
  int result = WindowController::kill();
  if (result != 0) return result;
  if (FILESOPENED) PeopleRelation()->close();
  ERRORS->clear_procedure_name();
  return 0;
}

// The request is set just before the call and the response read just after it, so no other
// procedure may be started in between.
int BrowsePeople::run(int number, int request) {
  // The called procedure runs on this thread: the browse waits for it.
  if (number == kReportProcedure) {
    framework::GlobalRequest() = static_cast<std::uint8_t>(request);
    RunReportByLastName();
    return framework::GlobalResponse();
  }
  // The report is dealt with before this test, so a browse opened to view can still print. Numbers
  // other than 1 and 2 are answered as cancelled.
  if (REQUEST == framework::request::kView || number != kUpdateForm) return framework::response::kCancelled;
  framework::GlobalRequest() = static_cast<std::uint8_t>(request);
  RunUpdatePeople();
  return framework::GlobalResponse();
}

// The run without arguments is the base class's, visible beside run(int, int) through the using
// declaration in the header.
void RunBrowsePeople() {
  BrowsePeople browse;
  framework::GlobalResponse() = static_cast<std::uint8_t>(browse.run());
}

}  // namespace norvane::app
