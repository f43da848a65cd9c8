/*
 * Builds the application frame from two tables, one for the menus and one for the toolbar, and
 * routes what the user picks there. Menu commands come in as functions in FrameCommands; init
 * disables those that are empty, and take_accepted starts the others on threads of their own. A
 * toolbar press is passed on to the thread of the active window when that is another thread. The
 * window's place is restored after opening and saved when closing is accepted.
 */
#include "app/main_frame.h"

#include "app/browse_people.h"
#include "app/excel_export.h"
#include "app/help.h"
#include "app/people_reports.h"
#include "app/procedure_setup.h"
#include "app/program.h"
#include "framework/hand_over.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

using ui::ControlType;
using ui::StdAction;

// One row of the menu table. A parent of 0 puts the entry at the top level; otherwise it is the
// number of the menu that holds it.
struct MenuEntryDef {
  int number;
  ControlType type;  // kMenu or kItem
  int parent;
  const char* text;
  const char* msg;
  StdAction action;
};

// The numbers must agree with the constants in namespace frame, by which init and take_accepted
// recognise entries: -8 is kExcelExport, for example. Entries with a standard action other than
// kNone carry it into their control; the program's own commands have kNone and are started in
// take_accepted. Each menu is listed before its entries, also for the submenu -12 inside -11.
const MenuEntryDef kMenus[] = {
    {-1, ControlType::kMenu, 0, "&File", "", StdAction::kNone},
    {-2, ControlType::kItem, -1, "&Print Setup ...", "Setup printer", StdAction::kPrintSetup},
    {-3, ControlType::kItem, -1, "E&xit", "Exit this application", StdAction::kClose},
    {-4, ControlType::kMenu, 0, "&Edit", "", StdAction::kNone},
    {-5, ControlType::kItem, -4, "Cu&t", "Remove item to Windows Clipboard", StdAction::kCut},
    {-6, ControlType::kItem, -4, "&Copy", "Copy item to Windows Clipboard", StdAction::kCopy},
    {-7, ControlType::kItem, -4, "&Paste", "Paste contents of Windows Clipboard", StdAction::kPaste},
    {-8, ControlType::kItem, -4, "&Excel Export", "", StdAction::kNone},
    {-9, ControlType::kMenu, 0, "&Browse", "", StdAction::kNone},
    {-10, ControlType::kItem, -9, "Browse the people file", "Browse people", StdAction::kNone},
    {-11, ControlType::kMenu, 0, "&Reports", "Report data", StdAction::kNone},
    {-12, ControlType::kMenu, -11, "Report the people file", "", StdAction::kNone},
    {-13, ControlType::kItem, -12, "New Style Report", "Print ordered by the PEO:KeyId key", StdAction::kNone},
    {-14, ControlType::kItem, -12, "Print by PEO:KeyLastName key", "Print ordered by the PEO:KeyLastName key",
     StdAction::kNone},
    {-15, ControlType::kMenu, 0, "&Window", "Create and Arrange windows", StdAction::kNone},
    {-16, ControlType::kItem, -15, "T&ile", "Make all open windows visible", StdAction::kTile},
    {-17, ControlType::kItem, -15, "&Cascade", "Stack all open windows", StdAction::kCascade},
    {-18, ControlType::kItem, -15, "&Arrange Icons", "Align all window icons", StdAction::kArrange},
    {-19, ControlType::kMenu, 0, "&Help", "Windows Help", StdAction::kNone},
    {-20, ControlType::kItem, -19, "&Contents", "View the contents of the help file", StdAction::kHelpIndex},
    {-21, ControlType::kItem, -19, "&Search for Help On...", "Search for help on a subject", StdAction::kHelpSearch},
    {-22, ControlType::kItem, -19, "&How to Use Help", "How to use Windows Help", StdAction::kHelpOnHelp},
};

struct ToolbarButtonDef {
  int number;
  const char* tip;
  const char* icon;
  int x;
};

// Buttons are 16 wide, so a step of 16 in x sets them edge to edge, while the steps of 20, from
// 100 to 120 and from 168 to 188, leave a gap of 4 between groups.
const ToolbarButtonDef kToolbar[] = {
    {framework::toolbar::kTop, "Go to the First Page", "VCRFIRST.ICO", 4},
    {framework::toolbar::kPageUp, "Go to the Prior Page", "VCRPRIOR.ICO", 20},
    {framework::toolbar::kUp, "Go to the Prior Record", "VCRUP.ICO", 36},
    {framework::toolbar::kLocate, "Locate record", "FIND.ICO", 52},
    {framework::toolbar::kDown, "Go to the Next Record", "VCRDOWN.ICO", 68},
    {framework::toolbar::kPageDown, "Go to the Next Page", "VCRNEXT.ICO", 84},
    {framework::toolbar::kBottom, "Go to the Last Page", "VCRLAST.ICO", 100},
    {framework::toolbar::kSelect, "Select This Record", "MARK.ICO", 120},
    {framework::toolbar::kInsert, "Insert a New Record", "INSERT.ICO", 136},
    {framework::toolbar::kChange, "Edit This Record", "EDIT.ICO", 152},
    {framework::toolbar::kDelete, "Delete This Record", "DELETE.ICO", 168},
    {framework::toolbar::kHistory, "Previous value", "DITTO.ICO", 188},
    {framework::toolbar::kHelp, "Get Help", "HELP.ICO", 204},
};

constexpr const char* kProcedureName = "Main";

// A plain range test: it relies on the toolbar's numbers lying between kInsert and kHelp, with no
// other control of the frame numbered in between.
bool IsToolbarButton(int control) {
  return control >= framework::toolbar::kInsert && control <= framework::toolbar::kHelp;
}

}  // namespace

FrameCommands ProgramCommands() {
  FrameCommands commands;
  commands.browse_people = RunBrowsePeople;
  commands.report_by_last_name = RunReportByLastName;
  commands.report_by_id = RunReportById;
  commands.excel_export = RunExcelExport;
  return commands;
}

ui::WindowDef MainFrameDef() {
  ui::WindowDef def;
  def.module = "norvane$peopl001";
  def.name = "P15$APPFRAME";
  def.caption = "Application";
  def.kind = ui::WindowKind::kFrame;
  def.width = 400;
  def.height = 240;
  def.resize = true;
  for (const MenuEntryDef& entry : kMenus) {
    ui::ControlDef& control = def.Add(entry.type, entry.number, entry.text);
    control.parent = entry.parent;
    control.msg = entry.msg;
    control.action = entry.action;
  }
  for (const ToolbarButtonDef& button : kToolbar) {
    ui::ControlDef& control = def.Add(ControlType::kButton, button.number);
    control.tip = button.tip;
    control.icon = button.icon;
    control.x = button.x, control.y = 2, control.width = 16, control.height = 14;
    control.in_toolbar = true;
    control.skip = true;
  }
  return def;
}

// The order matters: commands are disabled in the definition before the window is opened from it,
// and the saved place can be restored only once WINDOW exists.
int MainFrame::init() {
  if (int result = SetUpProcedure(*this, kProcedureName, 1)) return result;
  set_toolbar(toolbar_);
  ui::WindowDef def = MainFrameDef();
  for (ui::ControlDef& control : def.controls) {
    // Stays null for controls that are not commands, so they are left alone; a command is disabled
    // when its function is empty.
    const std::function<void()>* procedure = nullptr;
    switch (control.number) {
      case frame::kBrowsePeople: procedure = &commands_.browse_people; break;
      case frame::kReportById: procedure = &commands_.report_by_id; break;
      case frame::kReportByLastName: procedure = &commands_.report_by_last_name; break;
      case frame::kExcelExport: procedure = &commands_.excel_export; break;
      default: break;
    }
    if (procedure && !*procedure) control.disabled = true;
  }
  open_window(def);
  GlobalSettings().restore_window(kProcedureName, *WINDOW);
  OPENED = 1;
  set_alerts();
  return 0;
}

int MainFrame::kill() {
  int result = WindowController::kill();
  // The name is cleared only when the standard shutdown reports 0, as it would otherwise be
  // removed by a call that did not complete it.
  if (result == 0) ERRORS->clear_procedure_name();
  return result;
}

// A non-zero result from the standard handling means nothing is saved. The check on WINDOW guards
// the dereference.
int MainFrame::take_close_event() {
  int result = WindowController::take_close_event();
  // The frame closes: its place and size are kept for the next run.
  if (result == 0 && WINDOW) GlobalSettings().save_window(kProcedureName, *WINDOW);
  return result;
}

int MainFrame::take_accepted() {
  int control = ui::AcceptedControl();
  int active = ui::ActiveThread();
  // Without an active thread, or when the frame's own thread is the active one, the press is not
  // forwarded and falls through to the standard handling below.
  if (IsToolbarButton(control) && active != 0 && active != ui::ThreadNumber()) {
    ui::PostToThread(active, ui::event::kAccepted, control);
    // Returns at once, so the frame does not also handle the press it has passed on.
    return framework::level::kNotify;
  }
  switch (control) {
    case frame::kBrowsePeople: start(commands_.browse_people, frame::kProcedureStack); break;
    case frame::kReportById: start(commands_.report_by_id, frame::kProcedureStack); break;
    case frame::kReportByLastName: start(commands_.report_by_last_name, frame::kProcedureStack); break;
    case frame::kHelpContents:
    case frame::kHelpSearch:
    case frame::kHelpOnHelp:
      show_help(control);
      return framework::level::kNotify;  // instead of the runtime's help action
    default: break;
  }
  // Browse and reports have been started by now, whereas the export starts after the standard
  // handling and whatever its result, which is still what the caller receives.
  int result = WindowController::take_accepted();
  if (control == frame::kExcelExport) start(commands_.excel_export, frame::kExportStack);
  return result;
}

// Takes an empty function without complaint and does nothing. The stack size comes from the
// caller, since the export is started with half the stack of the others.
void MainFrame::start(const std::function<void()>& procedure, std::size_t stack_size) {
  // A start beyond the runtime's limit of running procedures fails silently.
  if (procedure) ui::StartThread(procedure, stack_size);
}

void MainFrame::show_help(int item) {
  // Any item other than contents or search gets the text on using help, so a new help item needs
  // its own case here.
  std::string text = item == frame::kHelpContents ? HelpContents()
                     : item == frame::kHelpSearch ? HelpSearch()
                                                  : HelpOnHelp();
  ui::MessageBox(text, "Help", ui::BoxIcon::kInformation);
}

// The frame lives on this stack and holds its own copy of the commands; run returns when the
// procedure ends.
void RunMainFrame(const FrameCommands& commands) {
  MainFrame frame(commands);
  framework::GlobalResponse() = static_cast<std::uint8_t>(frame.run());
}

}  // namespace norvane::app
