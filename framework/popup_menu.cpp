/*
 * Keeps a list of popup items, writes it as menu text for the runtime, and turns the number chosen
 * back into an item whose event is posted to the owner's thread. menu_text and resolve walk the
 * same list and must agree on which items count, or a choice would reach the wrong item. The same
 * items can also be shown as buttons in a toolbox window that runs on its own thread. Owner and
 * toolbox share a PopupShared block, through which each learns whether the other is still there.
 */
#include "framework/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "framework/translator.h"
#include "platform/text_rules.h"
#include "ui/runtime.h"

namespace norvane::framework {
namespace {

constexpr std::string_view kSeparator = "-";
// A text without letters or digits still names its item.
constexpr std::string_view kUnnamedBase = "Item";
constexpr std::size_t kMaxTip = 100;
constexpr int kToolboxTimer = 50;  // hundredths of a second
constexpr int kToolboxButtonWidth = 45, kToolboxButtonHeight = 14;
constexpr std::size_t kToolboxStack = 25000;

bool IsSeparator(const PopupItem& item) { return item.TEXT == kSeparator; }

// The base of an item's name: the letters, digits and underscores of its text.
std::string NameBase(std::string_view text) {
  // Without this case a separator would fall back to the unnamed base, as its text has no letter
  // or digit.
  if (text == kSeparator) return "Separator";
  std::string base;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') base += c;
  return base.empty() ? std::string(kUnnamedBase) : base;
}

// A button's tip from an item's text: "&" marks dropped, "&&" kept as "&".
std::string TipText(const std::string& text) {
  // "Save && &Close" becomes "Save & Close"; a single mark at the very end is dropped.
  std::string tip;
  for (std::size_t i = 0; i < text.size() && tip.size() < kMaxTip; ++i) {
    if (text[i] != '&') {
      tip += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      tip += '&';
      ++i;
    }
  }
  return tip;
}

// Whether the runtime shows the item as one it numbers in the menu: an item
// with no text is left out of the menu text altogether.
bool Listed(const PopupItem& item) { return !item.TEXT.empty(); }

// Posts a chosen item's event to the owner's thread: EVENT:Accepted to its
// control for an item that mimics one; an item with no event posts nothing.
void PostItemEvent(const PopupItem& item, int thread, bool clear_keycode) {
  // An item that mimics a control posts even when its own EVENT is 0. An item that posts nothing
  // leaves the keycode alone too.
  if (item.EVENT == 0 && !item.MIMICMODE) return;
  if (clear_keycode) ui::SetKeycode(0);
  ui::PostToThread(thread, item.MIMICMODE ? ui::event::kAccepted : item.EVENT, item.CONTROLID);
}

}  // namespace

void PopupMenu::init() {
  shared_ = std::make_shared<PopupShared>();
  CLEARKEYCODE = 1;
  // Item events are posted to this thread, so init has to run on the one whose window handles
  // them.
  MYTHREAD = ui::ThreadNumber();
}

void PopupMenu::kill() {
  // The flag is cleared before the close event is posted, so a toolbox busy with another event
  // also finds the owner gone. One that is still starting has no positive thread number and gets
  // no event; its first refresh sees the flag and closes it.
  shared_->owner_alive = false;
  if (shared_->toolbox_thread > 0) ui::PostToThread(shared_->toolbox_thread, ui::event::kCloseWindow);
  // A toolbox still closing holds the old block through its own pointer, so the menu can go on
  // with a fresh one.
  shared_ = std::make_shared<PopupShared>();
}

// ---- Items --------------------------------------------------------------------------

PopupItem* PopupMenu::find(std::string_view name) {
  // The pointer leads into the item vector: inserting or deleting an item makes it stale, so look
  // the item up again by name afterwards.
  auto found = std::find_if(list().begin(), list().end(), [&](const PopupItem& item) { return item.NAME == name; });
  return found == list().end() ? nullptr : &*found;
}

std::string PopupMenu::unique_name(std::string_view base) const {
  auto taken = [&](const std::string& name) {
    return std::any_of(list().begin(), list().end(), [&](const PopupItem& item) { return item.NAME == name; });
  };
  std::string name(base);
  // A base of Print gives Print, then Print1, then Print2. Names have to be unique because find
  // stops at the first match.
  for (int suffix = 1; taken(name); ++suffix) name = std::string(base) + std::to_string(suffix);
  return name;
}

std::string PopupMenu::insert_item(std::size_t at, std::string_view name, std::string_view text, int depth) {
  PopupItem item;
  item.DEPTH = depth;
  item.NAME = unique_name(NameBase(name.empty() ? text : name));
  std::string_view rest = text;
  if (rest != kSeparator) {
    // Leading marks become state and leave the text: "~+Bold" is stored as Bold, disabled and
    // checked. A text that is just "-" skips this loop, or the separator would lose its text.
    while (!rest.empty() && (rest[0] == '~' || rest[0] == '+' || rest[0] == '-')) {
      if (rest[0] == '~') item.DISABLED = 1;
      else item.CHECK = rest[0] == '+' ? 1 : 2;
      rest.remove_prefix(1);
    }
  }
  item.TEXT = std::string(rest);
  list().insert(list().begin() + static_cast<std::ptrdiff_t>(std::min(at, list().size())), item);
  return item.NAME;
}

std::string PopupMenu::add_item(std::string_view text) { return add_item(std::string_view(), text); }

std::string PopupMenu::add_item(std::string_view name, std::string_view text) {
  // A new last item stays at the depth of the one before it, so items added after a submenu's last
  // item join that submenu.
  return insert_item(list().size(), name, text, list().empty() ? 1 : list().back().DEPTH);
}

std::string PopupMenu::add_item(std::string_view after, std::string_view name, std::string_view text, int depth) {
  PopupItem* anchor = find(after);
  // The place is directly behind the anchor, ahead of any submenu items the anchor has. An unknown
  // anchor means the end of the list.
  std::size_t at = anchor ? static_cast<std::size_t>(anchor - list().data()) + 1 : list().size();
  if (depth == 0) depth = anchor ? anchor->DEPTH : 1;
  return insert_item(at, name, text, depth);
}

void PopupMenu::add_menu(std::string_view after, std::string_view menu_text) {
  PopupItem* anchor = find(after);
  const int depth = anchor ? anchor->DEPTH : 1;
  // No item has an empty name: each item goes after the one before it.
  std::string previous = anchor ? anchor->NAME : std::string();
  for (const ui::MenuEntry& entry : ui::ParseMenuText(std::string(menu_text), depth)) {
    previous = add_item(previous, {}, entry.text, entry.depth);
    // Never null: add_item has just returned this name.
    PopupItem& item = *find(previous);
    if (entry.separator) continue;
    if (entry.disabled) item.DISABLED = 1;
    if (entry.check) item.CHECK = static_cast<std::uint8_t>(entry.check);
    item.ICON = entry.icon;
  }
}

void PopupMenu::add_submenu(std::string_view after, std::string_view title, std::string_view items) {
  // The title "Print" with the items "A|B" is parsed as "Print{A|B}".
  add_menu(after, std::string(platform::TrimRight(title)) + "{" + std::string(platform::TrimRight(items)) + "}");
}

std::string PopupMenu::add_item_event(std::string_view name_or_text, int event, int control) {
  PopupItem* item = find(name_or_text);
  // The argument is tried as a name first and otherwise becomes the text of a new item. Keep the
  // returned name for later calls: "Print..." creates an item named Print, and passing "Print..."
  // again would create Print1.
  std::string name = item ? item->NAME : add_item(name_or_text);
  // add_item may have moved the vector's items, so the item is looked up afresh.
  item = find(name);
  item->MIMICMODE = 0;
  item->CONTROLID = control;
  item->EVENT = event;
  item->ONTOOLBOX = 1;
  return name;
}

std::string PopupMenu::add_item_mimic(std::string_view text, int control, std::string_view default_text) {
  std::string name = add_item_event(text, ui::event::kAccepted, control);
  PopupItem* item = find(name);
  // The first argument has served to name the item; the text shown is the default text, or the
  // control's when follow_control finds the default empty or marked with "!".
  item->TEXT = std::string(default_text);
  // Set after add_item_event, which clears it.
  item->MIMICMODE = 1;
  item->ONTOOLBOX = 1;
  return name;
}

void PopupMenu::delete_item(std::string_view name) {
  std::erase_if(list(), [&](const PopupItem& item) { return item.NAME == name; });
}

void PopupMenu::set_item_enabled(std::string_view name, bool enabled) {
  // 2 records an explicit "enabled". 0 means undecided, which follow_control would fill in from a
  // mimicked control.
  if (PopupItem* item = find(name); item && !IsSeparator(*item)) item->DISABLED = enabled ? 2 : 1;
}

void PopupMenu::set_item_checked(std::string_view name, bool checked) {
  if (PopupItem* item = find(name); item && !IsSeparator(*item)) item->CHECK = checked ? 1 : 2;
}

void PopupMenu::set_item_on_toolbox(std::string_view name, bool on) {
  if (PopupItem* item = find(name)) item->ONTOOLBOX = on ? 1 : 0;
}

void PopupMenu::set_icon(std::string_view name, std::string_view icon) {
  if (PopupItem* item = find(name)) item->ICON = std::string(icon);
}

int PopupMenu::items() const { return static_cast<int>(list().size()); }

// ---- The menu text and the choice ----------------------------------------------------

void PopupMenu::follow_control(PopupItem& item) {
  if (!item.MIMICMODE) return;
  std::string text = ui::GetProperty(item.CONTROLID, ui::prop::kText);
  // A leading "!" marks a text that gives way to the control's. "!Save" becomes the control's text
  // if there is one, and otherwise plain Save.
  if (!text.empty() && (item.TEXT.empty() || item.TEXT[0] == '!')) item.TEXT = text;
  if (!item.TEXT.empty() && item.TEXT[0] == '!') item.TEXT.erase(0, 1);
  if (item.DISABLED == 0) item.DISABLED = ui::GetNumber(item.CONTROLID, ui::prop::kDisable) == 1 ? 1 : 2;
  if (item.ICON.empty()) item.ICON = ui::GetProperty(item.CONTROLID, ui::prop::kIcon);
}

std::string PopupMenu::menu_text() {
  // Controls are followed first, since they can supply the texts and icons that the steps below
  // test.
  for (PopupItem& item : list()) follow_control(item);
  // One icon anywhere gives the other items a bracket part as well, empty where they have no icon;
  // separators get none.
  bool icons = std::any_of(list().begin(), list().end(), [](const PopupItem& item) { return !item.ICON.empty(); });
  std::string text;
  int previous_depth = 1;
  for (const PopupItem& item : list()) {
    if (!Listed(item)) continue;
    // Items A, B, C, D at depths 1, 2, 2, 1 give "|A{B|C}D". The previous depth is that of the
    // last listed item, so items without text don't affect the marks.
    text += item.DEPTH == previous_depth ? "|" : item.DEPTH > previous_depth ? "{" : "}";
    previous_depth = item.DEPTH;
    if (item.DISABLED == 1) text += '~';
    if (item.CHECK == 1) text += '+';
    if (item.CHECK == 2) text += '-';
    if (icons && !IsSeparator(item))
      text += item.ICON.empty() ? "[]" : "[" + std::to_string(ui::prop::kIcon) + "(~" + item.ICON + ")]";
    // Only the menu text is translated; the item keeps its own text, so a later call translates
    // from the original again.
    text += TRANSLATOR ? TRANSLATOR->translate(item.TEXT) : item.TEXT;
  }
  return text;
}

std::string PopupMenu::resolve(int n) const {
  if (n <= 0) return {};
  const std::vector<PopupItem>& all = list();
  // Counts just the items that can be chosen. In "|A{B|C}D" the title A has no number, so 1 is B,
  // 2 is C and 3 is D. A number past the last gives an empty name.
  int count = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!Listed(all[i]) || IsSeparator(all[i])) continue;
    // A submenu title is followed by the first of its items.
    auto next = std::find_if(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(), Listed);
    if (next != all.end() && next->DEPTH > all[i].DEPTH) continue;
    if (++count == n) return all[i].NAME;
  }
  return {};
}

void PopupMenu::act_on(const std::string& name) {
  // Stored even when nothing was chosen: the empty name finds no item, so no event is posted and
  // ask answers an empty text.
  LASTSELECTION = name;
  if (const PopupItem* item = find(name)) PostItemEvent(*item, MYTHREAD, CLEARKEYCODE != 0);
}

std::string PopupMenu::ask(int x, int y) {
  act_on(resolve(ui::PopupMenu(menu_text(), x, y)));
  return LASTSELECTION;
}

// ---- The toolbox -------------------------------------------------------------------------

void PopupMenu::toolbox(std::string_view title) {
  if (in_toolbox()) return;
  // The parent window is read here, while still on the owner's thread, and handed to the toolbox
  // by its id.
  ui::Window* parent = ui::TargetWindow();
  PARENTWINDOW = parent ? parent->id() : 0;
  std::shared_ptr<PopupShared> shared = shared_;
  shared->toolbox_thread = -1;  // starting
  // The thread gets copies and the shared block but no pointer to this menu, which may be gone
  // before the toolbox closes.
  int thread = ui::StartThread(
      [shared, parent = PARENTWINDOW, title = std::string(title), owner = MYTHREAD, clear = CLEARKEYCODE != 0] {
        run_toolbox(shared, parent, title, owner, clear);
      },
      kToolboxStack);
  shared->toolbox_thread = thread;
}

// Brings the toolbox's buttons up to date with the items, which follow the
// owner's controls (the target is the owner's window meanwhile). The toolbox
// closes once the owner or its window is gone, so it never outlives them.
void PopupMenu::refresh_toolbox(PopupShared& shared, int parent_window, int toolbox_window) {
  // Control properties are read from the target window, so the owner's window has to be the target
  // while its controls are followed.
  ui::SetNumber(0, ui::prop::kTarget, parent_window);
  ui::Window* target = ui::TargetWindow();
  // Checks that the target really is the parent and is open; if not, the buttons show what the
  // items last held.
  bool parent_open = target && target->id() == parent_window && !target->closed;
  struct Shown {
    std::string icon, tip, text;
    bool disabled;
  };
  // The button contents are gathered first, because reading the owner's controls and changing the
  // toolbox's need different targets.
  std::vector<Shown> buttons;
  for (PopupItem& item : shared.items) {
    if (!item.ONTOOLBOX) continue;
    if (parent_open) follow_control(item);
    Shown shown{item.ICON, {}, {}, item.DISABLED == 1};
    if (shown.icon.empty())
      shown.text = item.TEXT;
    else
      shown.tip = TipText(item.TEXT);
    buttons.push_back(shown);
  }
  // Must come before any button is touched, or buttons would be created and destroyed in the
  // owner's window.
  ui::SetNumber(0, ui::prop::kTarget, toolbox_window);
  int x = 0, height = 0;
  int number = 0;
  for (const Shown& shown : buttons) {
    ++number;
    // Buttons are numbered from 1 without gaps and reused from one refresh to the next; only
    // missing ones are created.
    if (!ui::TargetWindow()->Find(number)) ui::CreateControl(ui::ControlType::kButton, number);
    if (!shown.icon.empty()) {
      ui::SetProperty(number, ui::prop::kIcon, "~" + shown.icon);
      ui::SetProperty(number, ui::prop::kTip, shown.tip);
    } else {
      ui::SetProperty(number, ui::prop::kText, shown.text);
    }
    ui::SetNumber(number, ui::prop::kDisable, shown.disabled ? 1 : 0);
    ui::SetNumber(number, ui::prop::kXpos, x);
    ui::SetNumber(number, ui::prop::kYpos, 0);
    ui::SetNumber(number, ui::prop::kWidth, kToolboxButtonWidth);
    ui::SetNumber(number, ui::prop::kHeight, kToolboxButtonHeight);
    ui::Unhide(number);
    // Three buttons stand at 0, 45 and 90 and make the window 135 wide and 14 high.
    x += kToolboxButtonWidth;
    height = std::max(height, kToolboxButtonHeight);
  }
  // Removes buttons left from a longer list. The search ends at the first missing number, which
  // works because the numbers have no gaps.
  for (int extra = number + 1; ui::TargetWindow()->Find(extra); ++extra) ui::DestroyControl(extra);
  ui::SetNumber(0, ui::prop::kWidth, x);
  ui::SetNumber(0, ui::prop::kHeight, height);
  ui::SetNumber(0, ui::prop::kClientWidth, x);
  ui::SetNumber(0, ui::prop::kClientHeight, height);
  if (!parent_open || !shared.owner_alive) ui::Post(ui::event::kCloseWindow);
}

void PopupMenu::run_toolbox(std::shared_ptr<PopupShared> shared, int parent_window, std::string title,
                            int owner_thread, bool clear_keycode) {
  ui::WindowDef def;
  def.module = "framework$popup";
  def.name = "TOOLBOX";
  def.caption = title;
  def.kind = ui::WindowKind::kWindow;
  def.timer = kToolboxTimer;
  ui::Window& window = ui::OpenWindow(def);
  const int toolbox_window = window.id();
  // The first refresh comes before the loop, so the buttons don't wait half a second for the first
  // timer event.
  refresh_toolbox(*shared, parent_window, toolbox_window);
  ui::EventLoop loop(window);
  while (loop.Next()) {
    int event = ui::CurrentEvent();
    if (event == ui::event::kTimer && shared->owner_alive) refresh_toolbox(*shared, parent_window, toolbox_window);
    if (event == ui::event::kAccepted && shared->owner_alive) {
      // Button k stands for the k-th item shown on the toolbox.
      int k = ui::AcceptedControl();
      // Must select items just as refresh_toolbox does. With A and C on the toolbox and B not,
      // button 2 counts down to 1 at A, passes over B and reaches 0 at C.
      for (const PopupItem& item : shared->items) {
        if (!item.ONTOOLBOX || --k != 0) continue;
        PostItemEvent(item, owner_thread, clear_keycode);
        break;
      }
    }
    // The close event itself is excepted, or handling it would post another.
    if (!shared->owner_alive && event != ui::event::kCloseWindow) ui::Post(ui::event::kCloseWindow);
    if (loop.EndTurn(0)) break;
  }
  // From here on kill finds no thread to send a close event to.
  shared->toolbox_thread = 0;
}

}  // namespace norvane::framework
