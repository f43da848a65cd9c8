#pragma once
// Edit in place: inserts, changes and deletes of a browse carried out in
// its list. An entry control is put over one cell of the selected row at a
// time; Tab and Shift+Tab move between the editable columns, and Enter,
// Escape, the arrows or leaving the list end the row, saving or abandoning
// it by the browse's action settings. The manager is a window controller
// whose event loop runs on the browse's window while one row is edited.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/window_controller.h"
#include "expr/value_ref.h"

namespace norvane::framework {

class BrowseManager;
class FieldVariable;
struct EditListEntry;
class ValuePairList;

// What an editor's event asks of the manager.
namespace edit_action {
inline constexpr int kNone = 0;
inline constexpr int kTab = 1;
inline constexpr int kShiftTab = 2;
inline constexpr int kEnter = 3;
inline constexpr int kEscape = 4;
inline constexpr int kDown = 5;
inline constexpr int kUp = 6;
}  // namespace edit_action

// Answers of complete_row.
namespace row_answer {
inline constexpr int kAsk = 0;
inline constexpr int kSave = 2;
inline constexpr int kAbandon = 4;
inline constexpr int kCancel = 64;
}  // namespace row_answer

// Bits of the browse's action bytes (ARROWACTION, ENTERACTION, ...).
namespace row_action {
inline constexpr int kEndMask = 7;   // 0 or 1 save, 2 abandon, 3 to 7 ask
inline constexpr int kGoOn = 8;      // continue with the next (Up: previous) record
inline constexpr int kKeepColumn = 16;
}  // namespace row_action

// Where a new row goes (INSERT).
namespace insert_place {
inline constexpr int kBeforeSelection = 9;
inline constexpr int kAtEnd = 10;
}  // namespace insert_place

// The editor of one column: an entry created at run time over the cell.
class EntryEditor {
 public:
  virtual ~EntryEditor();
  // ---- Virtual operations, in slot order --------------------------------------------
  virtual void create_control();
  virtual void init(int column, int list, const views::ValueRef& queue_field);
  virtual void kill();
  virtual void set_alerts();
  virtual void set_read_only(bool flag);
  virtual int take_event(int event);

  int FEQ = 0;
  views::ValueRef USEVAR;
  int LISTBOXFEQ = 0;
  std::uint8_t READONLY = 0;

 private:
  std::unique_ptr<FieldVariable> use_;
};

class EditInPlaceManager : public WindowController {
 public:
  ~EditInPlaceManager() override;

  // Runs the row's event loop on the browse's window; leaving it keeps the window open.
  void ask() override;
  int init() override;
  int kill() override;
  int take_event() override;
  int take_field_event() override;
  int take_new_selection() override;

  // ---- Operations added, in slot order ------------------------------------------------
  virtual void clear_column();
  virtual void init_controls();
  virtual bool column_editable();
  virtual void edit_column();
  virtual void take_action(int action);
  virtual void complete_row(int answer);
  virtual void take_focus_loss();

  void add_control(EntryEditor* editor, int column, bool free);

  std::uint8_t AGAIN = 0;
  std::uint8_t* ARROW = nullptr;
  int COLUMN = 1;
  std::uint8_t* ENTER = nullptr;
  std::vector<EditListEntry>* EQ = nullptr;
  ValuePairList* FIELDS = nullptr;
  std::uint8_t* FOCUSLOSS = nullptr;
  std::uint8_t INSERT = 0;
  int LISTCONTROL = 0;
  int LASTCOLUMN = 0;
  int REPOST = 0;
  int REPOSTFIELD = 0;
  std::uint8_t REQ = 0;
  std::uint8_t SEEKFORWARD = 1;
  std::uint8_t* TAB = nullptr;
  BrowseManager* BC = nullptr;

 private:
  EditListEntry* entry_for(int column);
  // Some column of the list has an editor.
  bool has_editor() const;
  // Moves COLUMN to an editable column; false when no column has an editor.
  bool find_editable_column();
  int highest_column();
  // Ends the row by an action byte; answers whether the row is finished.
  bool end_row(std::uint8_t action, bool tab);
  void set_navigation(int request);
  int insert_row();

  std::vector<std::unique_ptr<EntryEditor>> own_editors_;
  int edited_row_ = 0;
};

}  // namespace norvane::framework
