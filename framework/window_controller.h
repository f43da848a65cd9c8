#pragma once
// The window controller: runs a procedure's window (init, ask, kill), turns
// each runtime event into calls of overridable operations, drives the
// components registered with it and carries out the record request with
// which a form was called (insert, change or delete of the primary file's
// current record).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/form_files.h"
#include "framework/window_component.h"

namespace norvane::ui {
class Window;
struct WindowDef;
}

namespace norvane::framework {

class BrowseManager;
class ErrorManager;
class FormToolbarTarget;
class ToolbarDispatcher;
class Translator;
class WindowResizer;

// Bits of CANCELACTION.
namespace cancel_action {
inline constexpr int kOfferSave = 1;
inline constexpr int kAskBeforeSave = 2;
}  // namespace cancel_action

class WindowController {
 public:
  virtual ~WindowController() = default;

  // ---- Virtual operations, in slot order --------------------------------------
  virtual void ask();
  virtual int init();  // non-zero: the procedure cannot run
  virtual int kill();
  virtual void open();
  virtual void prime_fields() {}
  virtual int prime_update();
  virtual void reset(bool force);
  virtual void restore_field(int control);
  virtual int run();
  // Runs procedure `number` of this procedure's called procedures with a
  // request; the controller has none and answers cancelled.
  virtual int run(int number, int request);
  virtual void set_alerts();
  virtual void set_response(int response);
  virtual int take_accepted();
  virtual int take_completed();
  virtual int take_close_event();
  virtual int take_event();
  virtual int take_field_event() { return 0; }
  virtual int take_new_selection();
  virtual int take_rejected();
  virtual int take_selected() { return 0; }
  virtual int take_window_event();
  virtual void update();

  // ---- What a procedure's init adds -------------------------------------------
  void add_component(WindowComponent& component);
  // Adds a browse as a component; a window called to select makes it a selecting browse.
  void add_browse(BrowseManager& browse);
  void add_button(int control, int response);
  void add_update_file(FormFile& file);
  void set_history_record(HistoryRecord& record, HistoryRecord& saved);
  void add_history_field(int control, int field);
  void set_toolbar(ToolbarDispatcher& toolbar);
  void add_toolbar_target(FormToolbarTarget& target);
  void set_translator(Translator& translator) { TRANSLATOR = &translator; }
  void set_resizer(WindowResizer& resizer) { RESIZE = &resizer; }
  // Opens the procedure's window on this thread; the event loop of ask runs it.
  ui::Window& open_window(const ui::WindowDef& def);

  // ---- Fields ------------------------------------------------------------------
  struct Button {
    int CONTROL;
    std::uint8_t ACTION;
  };
  struct UpdateFile {
    FormFile* MANAGER;
    unsigned SAVED;
  };
  struct HistoryField {
    HistoryRecord* FRECORD;
    HistoryRecord* SRECORD;
    int CONTROL;
    int FIELDNO;
  };

  std::uint8_t AUTOREFRESH = 1;
  std::uint8_t AUTOTOOLBAR = 1;
  std::vector<Button> BUTTONS;
  std::vector<WindowComponent*> CL;
  std::uint8_t CANCELACTION = 3;
  std::uint8_t CHANGEACTION = 1;
  std::uint8_t DEAD = 0;
  std::uint8_t DELETEACTION = 2;
  ErrorManager* ERRORS = nullptr;
  std::vector<UpdateFile> FILES;
  std::uint8_t FILESOPENED = 0;
  int FIRSTFIELD = 0;
  std::uint8_t FORCEDRESET = 0;
  std::vector<HistoryField> HISTORY;  // ordered by CONTROL
  int HISTORYKEY = 0;
  std::uint8_t INITED = 0;
  std::uint8_t INSERTACTION = 2;
  std::string LASTINSERTEDPOSITION;
  int OKCONTROL = 0;
  std::uint8_t OPENED = 0;
  std::uint8_t ORIGINALREQUEST = 0;
  FormRelation* PRIMARY = nullptr;
  std::uint8_t REQUEST = 0;
  std::uint8_t RESETONGAINFOCUS = 0;
  WindowResizer* RESIZE = nullptr;
  std::uint8_t RESPONSE = 0;
  unsigned SAVED = 0;
  ToolbarDispatcher* TOOLBAR = nullptr;
  Translator* TRANSLATOR = nullptr;
  std::int32_t* VCRREQUEST = nullptr;
  ui::Window* WINDOW = nullptr;  // the procedure's window while it is open

 private:
  // The record differs from the copy saved when the form started.
  bool record_changed();
  void select_first_field();
  int complete_insert();
  int prime_next_insert();
  void complete_change();
  void complete_delete();
  // Asks a Yes/No/Cancel question after a failed change or delete: Yes
  // answers true (try again), No closes the window, Cancel stays on the form.
  bool retry_after(int message);

  bool inited_ = false;
  bool scope_pushed_ = false;
  HistoryRecord* history_record_ = nullptr;
  HistoryRecord* history_saved_ = nullptr;
};

}  // namespace norvane::framework
