#pragma once
// The frame's shared navigation toolbar (controls 3000 to 3019): the
// dispatcher that routes its buttons to the current target of a window, and
// the toolbar target of a form.

#include <cstdint>
#include <vector>

namespace norvane::framework {

class BrowseManager;
class WindowController;

namespace toolbar {
inline constexpr int kFirst = 3000;
inline constexpr int kInsert = 3001;
inline constexpr int kChange = 3002;
inline constexpr int kDelete = 3003;
inline constexpr int kSelect = 3004;
inline constexpr int kBottom = 3005;
inline constexpr int kTop = 3006;
inline constexpr int kPageDown = 3007;
inline constexpr int kPageUp = 3008;
inline constexpr int kDown = 3009;
inline constexpr int kUp = 3010;
inline constexpr int kLocate = 3011;
inline constexpr int kHistory = 3012;
inline constexpr int kHelp = 3013;
inline constexpr int kLast = 3019;
}  // namespace toolbar

// The scroll event a browse's list takes for a navigation button (kBottom to
// kUp); 0 for any other control.
int ScrollEventOf(int navigation);

class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  virtual void display_buttons() = 0;
  virtual void set_tips() = 0;  // sets the tips, then display_buttons
  virtual bool try_activate() = 0;
  // Handles the accepted toolbar control for `window`; answers 0 when
  // handled, else the control unchanged.
  virtual int take_toolbar(std::int32_t& request, WindowController& window) = 0;

  int CONTROL = 0;  // the control the target stands for
  int HELPBUTTON = 0, INSERTBUTTON = 0, CHANGEBUTTON = 0, DELETEBUTTON = 0;
  int SELECTBUTTON = 0, LOCATEBUTTON = 0;

 protected:
  // 3001 to 3003 press the window's own insert, change or delete button;
  // 3013 presses the help key. Answers 0 when handled, else the control.
  int take_common(int control) const;
};

class FormToolbarTarget : public ToolbarTarget {
 public:
  void display_buttons() override;
  void set_tips() override;
  bool try_activate() override;
  int take_toolbar(std::int32_t& request, WindowController& window) override;

  std::uint8_t REQUEST = 0;  // the form's original request
  std::uint8_t HISTORY = 0;  // the form has a history key
};

// A browse's target: the navigation buttons scroll the browse, the record
// buttons press the browse's own.
class BrowseToolbarTarget : public ToolbarTarget {
 public:
  void display_buttons() override;
  void set_tips() override;
  bool try_activate() override;
  int take_toolbar(std::int32_t& request, WindowController& window) override;

  BrowseManager* BROWSE = nullptr;
};

class ToolbarDispatcher {
 public:
  virtual ~ToolbarDispatcher() = default;
  virtual void display_buttons();
  virtual void kill();
  // Gives the accepted control to the current target; answers 0 when
  // handled, else the control unchanged.
  virtual int take_accepted(std::int32_t& request, WindowController& window);

  void init();
  void add_target(ToolbarTarget& target, int control);
  // With a control, makes its target current; with 0, the last target that
  // accepts becomes current.
  void set_target(int control);

  struct Entry {
    int ID;
    ToolbarTarget* ITEM;
  };
  std::vector<Entry> LIST;  // in ID order

 private:
  ToolbarTarget* current() const;
  int current_ = -1;  // index into LIST
};

}  // namespace norvane::framework
