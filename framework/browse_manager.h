#pragma once
// The browse manager: a view shown in a list control as a scrolling window
// onto the data. The list queue never holds more than one page of rows:
// rows are fetched forwards or backwards from the view as the user
// scrolls, pages, jumps to an end, drags the thumb, types into a locator or
// switches the sort order, and a reload keeps the selected record on the
// same screen line. The browse keeps the selected row and the primary
// file's record buffer in step, enables its buttons when they can act,
// offers the same actions on a context menu, and starts inserts, changes
// and deletes through an update procedure or by editing in place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/popup_menu.h"
#include "framework/toolbar.h"
#include "framework/value_pair_list.h"
#include "framework/view_manager.h"
#include "framework/window_component.h"

namespace norvane::framework {

class EditInPlaceManager;
class EntryEditor;
class ListQueue;
class Locator;
class QueryByExample;
class StepDistribution;
class WindowController;

// The list queue as the browse reaches it.
class ListQueueAccess {
 public:
  virtual ~ListQueueAccess() = default;
  virtual int records() = 0;
  virtual void add() = 0;
  virtual void insert(int position) = 0;
  // False (and the runtime's error code set) when there is no such row.
  virtual bool fetch(int position) = 0;
  virtual void update() = 0;
  virtual void remove() = 0;  // the current row
  virtual void free() = 0;
  virtual std::string field_name(int n) = 0;
  virtual std::string get_view_position() = 0;
  virtual void set_view_position(const std::string& position) = 0;
};

// The list control as the browse reaches it.
class ListControlAccess {
 public:
  virtual ~ListControlAccess() = default;
  virtual int choice() = 0;
  virtual int get_control() = 0;
  virtual int get_items() = 0;
  virtual bool get_visible() = 0;
  virtual void set_choice(int row) = 0;
  virtual void set_control(int control) = 0;
};

class StandardListBinding final : public ListQueueAccess, public ListControlAccess {
 public:
  StandardListBinding(ListQueue& queue, std::string& view_position, int list) : Q(&queue), S(&view_position), LC(list) {}

  int records() override;
  void add() override;
  void insert(int position) override;
  bool fetch(int position) override;
  void update() override;
  void remove() override;
  void free() override;
  std::string field_name(int n) override;
  std::string get_view_position() override { return *S; }
  void set_view_position(const std::string& position) override { *S = position; }

  int choice() override;
  int get_control() override { return LC; }
  int get_items() override;
  bool get_visible() override;
  void set_choice(int row) override;
  void set_control(int control) override { LC = control; }

  ListQueue* Q;
  std::string* S;
  int LC;
};

struct BrowseSortOrder : SortOrder {
  Locator* LOCATOR = nullptr;
  ValuePairList RESETS;
  StepDistribution* THUMB = nullptr;
};

struct EditListEntry {
  int FIELD = 0;  // the list column
  std::uint8_t FREEUP = 0;
  EntryEditor* CONTROL = nullptr;  // none: the column is never edited
};

// The directions of fetch.
namespace fetch_direction {
inline constexpr int kBackwards = 1;
inline constexpr int kForwards = 2;
}  // namespace fetch_direction

// The modes of reset_queue.
namespace queue_reset {
inline constexpr int kAroundCurrent = 1;
inline constexpr int kFromView = 2;
}  // namespace queue_reset

class BrowseManager : public ViewManager {
 public:
  BrowseManager();
  ~BrowseManager() override;

  // ---- ViewManager operations overridden ------------------------------------------
  bool apply_range() override;
  void kill() override;
  int next() override;
  int previous() override;

  // ---- Virtual operations, in slot order ---------------------------------------------
  virtual int ask(int request);
  virtual int ask_in_place(int request);
  virtual void fetch(int direction);
  virtual bool select_sort(int number);
  virtual int report_read_error();
  virtual void reset_from_ask(int& request, int& response);
  virtual void reset_from_buffer();
  virtual void reset_from_file();
  virtual void reset_thumb();
  virtual void reset_queue(int mode);
  virtual void reset_sort(bool force);
  virtual void scroll_end(int event);
  virtual void scroll_one(int event);
  virtual void scroll_page(int event);
  virtual void set_alerts();
  virtual void set_queue_record();
  virtual bool set_sort(int number, bool force);
  virtual void take_accepted();
  virtual void take_event();
  virtual void take_key();
  virtual void take_locate();
  virtual void take_new_selection();
  virtual void take_scroll(int event = 0);
  virtual void take_vcr_scroll(int request);
  virtual void update_buffer();
  virtual void update_view_record();
  virtual void update_window();

  // ---- Operations ------------------------------------------------------------------------
  void init(int list, ListQueue& queue, std::string& view_position, drivers::FileDeclaration& view,
            RelationManager& primary, WindowController& window);
  int add_sort_order(StepDistribution* thumb, const drivers::KeyDeclaration& key);
  void add_locator(Locator& locator);
  void add_field(const views::ValueRef& file_field, const views::ValueRef& queue_field);
  void add_toolbar_target(ToolbarDispatcher& toolbar);
  void add_edit_column(EntryEditor* editor, int column, bool free);
  // The browse as a component of its window controller.
  WindowComponent& component();
  BrowseSortOrder& browse_order() { return static_cast<BrowseSortOrder&>(current_order()); }
  int list_control() { return ILC->get_control(); }
  // The view's present position; positioning the view on a position.
  std::string view_position();
  void reset_to_position(const std::string& position);

  // ---- Fields ------------------------------------------------------------------------------
  std::uint8_t ACTIVEINVISIBLE = 0;
  std::uint8_t ALLOWUNFILLED = 0;
  std::uint8_t ARROWACTION = 0;
  std::uint16_t ASKPROCEDURE = 0;
  std::unique_ptr<StandardListBinding> BEHAVIOR;
  unsigned BUFFER = 0;
  int CHANGECONTROL = 0;
  int CURRENTCHOICE = 0;
  int CURRENTEVENT = 0;
  int DELETECONTROL = 0;
  EditInPlaceManager* EIP = nullptr;
  std::vector<EditListEntry> EDITLIST;  // ordered by FIELD
  std::uint8_t ENTERACTION = 0;
  ValuePairList FIELDS;
  // The whole result in the list, no paging. This system's browses keep it 0:
  // such a list is reread whole after every keystroke and edit.
  std::uint8_t FILELOADED = 0;
  std::uint8_t FOCUSLOSSACTION = 0;
  std::uint8_t FREEEIP = 0;
  std::uint8_t HASTHUMB = 0;
  std::uint8_t HIDESELECT = 0;
  ListControlAccess* ILC = nullptr;
  int INSERTCONTROL = 0;
  int ITEMSTOFILL = 0;
  int LASTCHOICE = 0;
  int LASTITEMS = 0;
  ListQueueAccess* LISTQUEUE = nullptr;
  std::uint8_t LOADPENDING = 0;
  std::uint8_t LOADED = 0;
  std::uint8_t NEEDREFRESH = 0;
  PopupMenu POPUP;
  int PREVCHOICE = 0;
  int PRINTCONTROL = 0;
  std::uint16_t PRINTPROCEDURE = 0;
  QueryByExample* QUERY = nullptr;  // the query by example; none: the query button does nothing
  int QUERYCONTROL = 0;
  int QUERYRESULT = 0;
  std::uint8_t QUERYSHARED = 0;
  std::uint8_t QUICKSCAN = 1;
  std::uint8_t RECORDSTATUS = 0;
  std::uint8_t RETAINROW = 1;
  int SELECTCONTROL = 0;
  std::uint8_t SELECTWHOLERECORD = 0;
  std::uint8_t SELECTING = 0;
  SortOrderList SORT;
  std::uint8_t STARTATCURRENT = 0;
  std::uint8_t TABACTION = 0;
  int TOOLCONTROL = 0;
  ToolbarDispatcher* TOOLBAR = nullptr;
  std::unique_ptr<BrowseToolbarTarget> TOOLBARITEM;
  int VIEWCONTROL = 0;
  WindowController* WINDOW = nullptr;

 protected:
  std::unique_ptr<SortOrder> make_sort_order() override { return std::make_unique<BrowseSortOrder>(); }

 private:
  class Component;

  bool has_rows() { return LISTQUEUE->records() > 0; }
  // What next and previous add to the view's read: at the end of the data
  // the reset fields take their values back; a fatal error closes the window.
  int after_read(int result);
  // The row whose view position is `anchor`, 0 when none.
  int locate_row(const std::string& anchor);
  // Presses a button: EVENT:Accepted to it when it exists and is enabled.
  bool press(int control);
  void set_thumb(int event, bool ran_out);
  void take_thumb_drag();
  void take_accepted_control(int control);
  // A key for the order's locator; true when it consumed the key and the page moved.
  bool take_locator_key();
  void position_on_free_element();
  // Positions the view on the first `components` of the order's values in
  // the record buffer (0: its start).
  void position_view(int components);
  void step_back_onto_position();
  // Positions the view on the record buffer's values of the whole key.
  void reset_by_key_values();
  void select_list();

  std::unique_ptr<Component> component_;
  std::unique_ptr<EditInPlaceManager> own_eip_;
  std::vector<std::unique_ptr<EntryEditor>> own_editors_;
  bool ran_out_ = false;  // the last scroll met the end of the data
};

// The record text that a browse's free element of a step distribution reads.
std::string FreeElementText(const views::ValueRef& free_element);

}  // namespace norvane::framework
