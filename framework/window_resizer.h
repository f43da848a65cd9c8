#pragma once
// The window resizer: remembers where every control of a window was when it
// opened and moves and sizes the controls whenever the window is resized,
// by a positional and a resize strategy per control.

#include <cstdint>
#include <vector>

namespace norvane::framework {

struct Rect {
  long XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
  bool operator==(const Rect&) const = default;
};

// POSITIONALSTRATEGY: the horizontal rule in the low byte, the vertical rule
// in the high byte.
namespace position {
inline constexpr int kScale = 0;
inline constexpr int kKeep = 1;
inline constexpr int kFixFar = 2;   // to the right (bottom) edge
inline constexpr int kFixNear = 3;  // to the left (top) edge
inline constexpr int kCentre = 4;
inline constexpr int kNearer = 5;   // to the nearer edge
}  // namespace position

// RESIZESTRATEGY bits.
namespace resize {
inline constexpr int kLockWidth = 1;
inline constexpr int kLockHeight = 2;
inline constexpr int kKeepRight = 4;
inline constexpr int kKeepBottom = 8;
inline constexpr int kHalfRight = 16;
inline constexpr int kHalfBottom = 32;
}  // namespace resize

class WindowResizer {
 public:
  virtual ~WindowResizer() = default;

  // ---- Virtual operations, in slot order ------------------------------------------
  virtual int get_parent(int control);
  virtual void snapshot();
  virtual void resize();             // the window's controls
  virtual void resize(int control);  // the children of one control
  virtual void restore();
  virtual void set_parents();
  virtual Rect compute_position(int control, const Rect& parent_before, const Rect& parent_now,
                                const Rect& control_before);

  // Takes the snapshot of the target window and follows its sizing from now on.
  void init(int app_strategy, bool set_min_size, bool set_max_size);
  void kill();

  struct WindowState {
    long XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
    std::uint8_t MAXIMIZED = 0, ICONIZED = 0;
  };
  struct ControlEntry {
    int ID = 0;
    int TYPE = 0;
    std::uint8_t HASCHILDREN = 0;
    std::uint16_t POSITIONALSTRATEGY = 0;
    std::uint16_t RESIZESTRATEGY = 0;
    Rect POS;  // at the snapshot
    int PARENTID = 0;
  };
  struct Move {
    long PRIORITY = 0;
    int CONTROLID = 0;
    int TYPE = 0;
    Rect BEFORE, AFTER;
  };

  std::uint8_t APPSTRATEGY = 0;
  std::uint8_t AUTOTRANSPARENT = 0;
  WindowState ORIGWIN;
  std::vector<ControlEntry> CONTROLQUEUE;  // in ID order
  std::uint8_t DEFERMOVES = 0;
  Rect PREVIOUSWIN;
  std::uint8_t RESIZECALLED = 0;
  std::vector<Move> RESIZELIST;

 private:
  ControlEntry* entry(int control);
  // Plans the moves of the controls whose parent is `parent`.
  void plan_children(int parent, const Rect& parent_before, const Rect& parent_now);
  void put_back(int parent);
  void make_parent(ControlEntry& child, int parent);
  void move_all(const Rect& window_now, bool grew);
};

}  // namespace norvane::framework
