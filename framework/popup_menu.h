#pragma once
// The popup menu manager: a list of menu items turned into the runtime's
// menu text, shown as a context menu at the mouse, with the choice turned
// into an event posted to a control of the owning window. Items can mimic
// a button (its text, enabled state and icon follow the button, and
// choosing the item presses it), post a given event, or only report their
// name. The same items can be shown as a toolbox: a small window on a
// thread of its own with one button per item that follows the owner's
// buttons and posts to the owner's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::framework {

class Translator;

struct PopupItem {
  int CONTROLID = 0;
  int DEPTH = 1;
  int EVENT = 0;
  std::uint8_t MIMICMODE = 0;
  std::uint8_t DISABLED = 0;  // 0 not yet known, 1 disabled, 2 enabled
  std::uint8_t CHECK = 0;     // 0 no mark, 1 checked, 2 unchecked
  std::uint8_t ONTOOLBOX = 0;
  std::string ICON;
  std::string NAME;
  std::string TEXT;  // "-" is a separator; a leading "!" marks a default text
};

// The owner and its toolbox share the items and whether the owner is still
// there; the toolbox thread keeps its own reference to both.
struct PopupShared {
  std::vector<PopupItem> items;
  bool owner_alive = true;
  int toolbox_thread = 0;  // the toolbox's program thread while it runs
};

class PopupMenu {
 public:
  virtual ~PopupMenu() = default;

  void init();
  // Closes a toolbox still open, then drops the items.
  void kill();
  void set_translator(Translator& translator) { TRANSLATOR = &translator; }

  // Each answers the new item's name.
  std::string add_item(std::string_view text);
  std::string add_item(std::string_view name, std::string_view text);
  // After the item named `after` (at the end when none has that name);
  // depth 0 takes the depth of that item.
  std::string add_item(std::string_view after, std::string_view name, std::string_view text, int depth);
  void add_menu(std::string_view after, std::string_view menu_text);
  void add_submenu(std::string_view after, std::string_view title, std::string_view items);
  std::string add_item_event(std::string_view name_or_text, int event, int control);
  std::string add_item_mimic(std::string_view text, int control, std::string_view default_text);

  void delete_item(std::string_view name);
  void set_item_enabled(std::string_view name, bool enabled);
  void set_item_checked(std::string_view name, bool checked);
  void set_item_on_toolbox(std::string_view name, bool on);
  void set_icon(std::string_view name, std::string_view icon);
  int items() const;

  // Shows the menu (x, y in dialog units; 0 takes the mouse's) or, in
  // toolbox mode, waits for a toolbox button; acts on the choice and
  // answers the chosen item's name, empty for none.
  std::string ask(int x = 0, int y = 0);
  const std::string& get_last_selection() const { return LASTSELECTION; }
  // While the items are shown as a toolbox.
  bool in_toolbox() const { return shared_->toolbox_thread != 0; }
  // Shows the items as a toolbox titled `title` on a thread of its own.
  void toolbox(std::string_view title);

  // The runtime menu text of the items as they are now.
  std::string menu_text();
  // The name of the n-th item the runtime numbers in the menu text, empty
  // when there is none.
  std::string resolve(int n) const;

  std::uint8_t CLEARKEYCODE = 1;
  std::string LASTSELECTION;
  Translator* TRANSLATOR = nullptr;
  int MYTHREAD = 0;
  int PARENTWINDOW = 0;  // the window (by id) whose controls the items follow
  int THISWINDOW = 0;    // the toolbox window (by id) while it is open

 private:
  std::vector<PopupItem>& list() { return shared_->items; }
  const std::vector<PopupItem>& list() const { return shared_->items; }
  PopupItem* find(std::string_view name);
  std::string unique_name(std::string_view base) const;
  std::string insert_item(std::size_t at, std::string_view name, std::string_view text, int depth);
  // Brings a mimicking item up to date with its control in the current target window.
  static void follow_control(PopupItem& item);
  void act_on(const std::string& name);
  // The toolbox thread's procedure and its refresh on each timer tick.
  static void run_toolbox(std::shared_ptr<PopupShared> shared, int parent_window, std::string title, int owner_thread,
                          bool clear_keycode);
  static void refresh_toolbox(PopupShared& shared, int parent_window, int toolbox_window);

  std::shared_ptr<PopupShared> shared_ = std::make_shared<PopupShared>();
};

}  // namespace norvane::framework
