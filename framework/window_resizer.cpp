/*
 * Moves and sizes a window's controls as the window changes size. init takes a snapshot of the
 * window and its controls, nests controls in containers under strategy 2 and registers a sized
 * handler that calls resize until kill removes it. resize fills RESIZELIST with computed or
 * snapshot places, and move_all applies that list through the ui properties. Plans start from the
 * snapshot in ORIGWIN and CONTROLQUEUE rather than from current places, so rounding does not build
 * up over many resizes. PREVIOUSWIN holds the last window size handled and may change only after
 * move_all, which compares against it.
 */
#include "framework/window_resizer.h"

#include <algorithm>

#include "ui/runtime.h"

namespace norvane::framework {
namespace {

constexpr int kEntryType = 8, kListType = 14, kMenuType = 19, kItemType = 20, kTabType = 38;

struct Strategies {
  std::uint16_t positional, resize;
};

bool OneOf(int type, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The default strategies of a control type under an application strategy.
Strategies DefaultStrategies(int app_strategy, int type) {
  switch (app_strategy) {
    // 257 is 0x0101, kKeep on both axes, and 3 locks width and height, so nothing moves or
    // stretches.
    case 3: return {257, 3};
    case 1:
      // 1285 is 0x0505, kNearer on both axes, with the size locked.
      if (type == 9) return {1285, 3};
      if (OneOf(type, {8, 15, 16, 34})) return {0, 2};
      if (OneOf(type, {12, 21})) return {0, 3};
      return {0, 0};
    case 2:
      // 771 is 0x0303, kFixNear on both axes, and 12 is kKeepRight plus kKeepBottom: the near
      // corner holds while the far edges follow the parent.
      if (OneOf(type, {3, 4, 11, 13, 14, 37, 39})) return {771, 12};
      // 768 is 0x0300, kScale across and kFixNear down; 2 locks the height, so only the width
      // scales.
      if (OneOf(type, {8, 10, 15, 16, 34})) return {768, 2};
      if (type == 9) return {1285, 3};
      if (OneOf(type, {12, 21})) return {0, 3};
      return {0, 0};
    default: return {0, 0};
  }
}

Rect ControlRect(int control) {
  return Rect{ui::GetNumber(control, ui::prop::kXpos), ui::GetNumber(control, ui::prop::kYpos),
              ui::GetNumber(control, ui::prop::kWidth), ui::GetNumber(control, ui::prop::kHeight)};
}

// The window's position and client size.
Rect WindowRect() {
  return Rect{ui::GetNumber(0, ui::prop::kXpos), ui::GetNumber(0, ui::prop::kYpos),
              ui::GetNumber(0, ui::prop::kClientWidth), ui::GetNumber(0, ui::prop::kClientHeight)};
}

// Tests only the top-left corner of inner, so a control that sticks out of outer still counts. The
// far edges are exclusive: with XPOS 10 and WIDTH 50, 59 is inside and 60 is not.
bool Contains(const Rect& outer, const Rect& inner) {
  return inner.XPOS >= outer.XPOS && inner.XPOS < outer.XPOS + outer.WIDTH && inner.YPOS >= outer.YPOS &&
         inner.YPOS < outer.YPOS + outer.HEIGHT;
}

// One coordinate by its rule: origin and extent of the parent before (o, os)
// and now (n, ns), the control's offset and extent before (d, cs), the ratio.
long Place(int rule, long o, long os, long n, long ns, long c, long cs, double ratio, bool locked) {
  long d = c - o;
  // Compares the gaps on both sides. With os 200, d 20 and cs 50 the gaps are 20 and 130, so the
  // near edge wins; equal gaps go to the far edge.
  if (rule == position::kNearer) rule = d < os - d - cs ? position::kFixNear : position::kFixFar;
  switch (rule) {
    case position::kKeep: return c;
    case position::kFixFar: {
      // Distance from the control's near edge to the parent's far edge. With os 200, d 150 and ns
      // 300 from origin 0, a locked control lands at 300 - 50 = 250, an unlocked one at 300 - 75 =
      // 225.
      double r = static_cast<double>(os - d);
      return n + ns - static_cast<long>(locked ? r : r * ratio);
    }
    case position::kFixNear: return n + d;
    case position::kCentre: {
      // Offset of the control's near edge, not its middle, from the parent's centre. With d 60, os
      // 200 and ns 300 it is -40, giving 110 when locked and 90 when scaled by 1.5.
      double centre = static_cast<double>(d) - os / 2.0;
      return n + ns / 2 + static_cast<long>(locked ? centre : centre * ratio);
    }
    default: return static_cast<long>((n + d) * ratio);
  }
}

}  // namespace

void WindowResizer::init(int app_strategy, bool set_min_size, bool set_max_size) {
  CONTROLQUEUE.clear();
  RESIZELIST.clear();
  APPSTRATEGY = static_cast<std::uint8_t>(app_strategy);
  // The handler captures this, and kill unregisters by the same key, so kill must run before the
  // resizer is destroyed.
  ui::Register(
      ui::event::kSized,
      [this](ui::Window&, int, int) {
        resize();
        return 0;
      },
      this);
  ui::SetNumber(0, ui::prop::kImm, 1);
  snapshot();
  // Needs the positions just taken by snapshot. Under other strategies PARENTID stays 0 and every
  // control is placed directly against the window.
  if (APPSTRATEGY == 2) set_parents();
  if (set_min_size) {
    ui::SetNumber(0, ui::prop::kMinWidth, ORIGWIN.WIDTH);
    ui::SetNumber(0, ui::prop::kMinHeight, ORIGWIN.HEIGHT);
  }
  if (set_max_size) {
    ui::SetNumber(0, ui::prop::kMaxWidth, ORIGWIN.WIDTH);
    ui::SetNumber(0, ui::prop::kMaxHeight, ORIGWIN.HEIGHT);
  }
  DEFERMOVES = 1;
}

void WindowResizer::kill() {
  ui::Unregister(ui::event::kSized, this);
  CONTROLQUEUE.clear();
  RESIZELIST.clear();
}

int WindowResizer::get_parent(int control) { return static_cast<int>(ui::GetNumber(control, ui::prop::kParent)); }

// Binary search, valid only while CONTROLQUEUE stays in ID order. Answers null for an unknown
// control; the pointer goes stale once the queue is inserted into or cleared.
WindowResizer::ControlEntry* WindowResizer::entry(int control) {
  auto found = std::lower_bound(CONTROLQUEUE.begin(), CONTROLQUEUE.end(), control,
                                [](const ControlEntry& e, int id) { return e.ID < id; });
  return found != CONTROLQUEUE.end() && found->ID == control ? &*found : nullptr;
}

void WindowResizer::snapshot() {
  Rect window = WindowRect();
  ORIGWIN = WindowState{window.XPOS, window.YPOS, window.WIDTH, window.HEIGHT,
                        static_cast<std::uint8_t>(ui::GetNumber(0, ui::prop::kMaximize) != 0),
                        static_cast<std::uint8_t>(ui::GetNumber(0, ui::prop::kIconize) != 0)};
  PREVIOUSWIN = window;
  for (int control = static_cast<int>(ui::GetNumber(0, ui::prop::kNextField)); control != 0;
       control = static_cast<int>(ui::GetNumber(control, ui::prop::kNextField))) {
    // On a repeated snapshot a known control gets a new position but keeps its strategies and
    // parent.
    if (ControlEntry* known = entry(control)) {
      known->POS = ControlRect(control);
      continue;
    }
    int type = static_cast<int>(ui::GetNumber(control, ui::prop::kType));
    if (ui::GetNumber(control, ui::prop::kInToolBar) != 0 || type < 1 || type > 127 || type == kMenuType ||
        type == kItemType || type == kTabType)
      continue;
    // A drop list is handled as an entry, so strategy 2 locks its height instead of stretching it
    // to the bottom.
    if (type == kListType && ui::GetNumber(control, ui::prop::kDrop) != 0) type = kEntryType;
    Strategies strategies = DefaultStrategies(APPSTRATEGY, type);
    ControlEntry added{control, type, 0, strategies.positional, strategies.resize, ControlRect(control), 0};
    auto at = std::lower_bound(CONTROLQUEUE.begin(), CONTROLQUEUE.end(), control,
                               [](const ControlEntry& e, int id) { return e.ID < id; });
    CONTROLQUEUE.insert(at, added);
  }
  RESIZECALLED = 0;
}

// Refusing cycles matters because plan_children and put_back recurse along PARENTID and would not
// end on a loop. A parent that is not in CONTROLQUEUE is ignored, leaving the child as it was.
void WindowResizer::make_parent(ControlEntry& child, int parent) {
  // A parent never becomes a child of its own descendant.
  for (int above = parent; above != 0;) {
    if (above == child.ID) return;
    ControlEntry* up = entry(above);
    above = up ? up->PARENTID : 0;
  }
  ControlEntry* container = entry(parent);
  if (!container) return;
  child.PARENTID = parent;
  container->HASCHILDREN = 1;
}

void WindowResizer::set_parents() {
  // Gathered for all controls first, because the second loop also looks at given parents of
  // controls later in the queue.
  std::vector<int> given(CONTROLQUEUE.size());
  for (size_t i = 0; i < CONTROLQUEUE.size(); ++i) {
    int parent = get_parent(CONTROLQUEUE[i].ID);
    // Tabs are no containers of their own: their sheet is.
    while (parent != 0 && ui::GetNumber(parent, ui::prop::kType) == kTabType) parent = get_parent(parent);
    given[i] = parent;
  }
  for (size_t i = 0; i < CONTROLQUEUE.size(); ++i) {
    ControlEntry& control = CONTROLQUEUE[i];
    if (given[i] != 0) {
      make_parent(control, given[i]);
      continue;
    }
    // Controls without a given parent are nested by position. When several containers match, the
    // last one accepted wins; of two controls with the same corner, the lower ID becomes the
    // parent.
    for (size_t j = 0; j < CONTROLQUEUE.size(); ++j) {
      if (j == i || given[j] != 0 || !Contains(control.POS, CONTROLQUEUE[j].POS)) continue;
      make_parent(CONTROLQUEUE[j], control.ID);
    }
  }
}

Rect WindowResizer::compute_position(int control, const Rect& o, const Rect& n, const Rect& c) {
  const ControlEntry* found = entry(control);
  int strategy = found ? found->RESIZESTRATEGY : 0;
  int horizontal = found ? found->POSITIONALSTRATEGY & 0xFF : 0;
  int vertical = found ? found->POSITIONALSTRATEGY >> 8 : 0;
  // A parent with zero extent gives ratio 1, avoiding a division by zero.
  double rx = o.WIDTH != 0 ? static_cast<double>(n.WIDTH) / o.WIDTH : 1.0;
  double ry = o.HEIGHT != 0 ? static_cast<double>(n.HEIGHT) / o.HEIGHT : 1.0;
  Rect result = c;
  if (!(strategy & (resize::kKeepRight | resize::kHalfRight)))
    result.WIDTH = strategy & resize::kLockWidth ? c.WIDTH : static_cast<long>(c.WIDTH * rx);
  if (!(strategy & (resize::kKeepBottom | resize::kHalfBottom)))
    result.HEIGHT = strategy & resize::kLockHeight ? c.HEIGHT : static_cast<long>(c.HEIGHT * ry);
  result.XPOS = Place(horizontal, o.XPOS, o.WIDTH, n.XPOS, n.WIDTH, c.XPOS, c.WIDTH, rx, strategy & resize::kLockWidth);
  result.YPOS =
      Place(vertical, o.YPOS, o.HEIGHT, n.YPOS, n.HEIGHT, c.YPOS, c.HEIGHT, ry, strategy & resize::kLockHeight);
  long dx = c.XPOS - o.XPOS, dy = c.YPOS - o.YPOS;
  // Uses the new XPOS, so it must follow Place. With parent width 200 growing to 300, offset 20
  // and width 100, the right gap of 80 is kept: 300 - 80 - 20 = 200. kHalfRight takes half the
  // growth instead: 150.
  if (strategy & resize::kKeepRight)
    result.WIDTH = n.XPOS + n.WIDTH - (o.WIDTH - dx - c.WIDTH) - result.XPOS;
  else if (strategy & resize::kHalfRight)
    result.WIDTH = c.WIDTH + (n.XPOS + n.WIDTH + dx - o.WIDTH - result.XPOS) / 2;
  if (strategy & resize::kKeepBottom)
    result.HEIGHT = n.YPOS + n.HEIGHT - (o.HEIGHT - dy - c.HEIGHT) - result.YPOS;
  else if (strategy & resize::kHalfBottom)
    result.HEIGHT = c.HEIGHT + (n.YPOS + n.HEIGHT + dy - o.HEIGHT - result.YPOS) / 2;
  return result;
}

void WindowResizer::plan_children(int parent, const Rect& parent_before, const Rect& parent_now) {
  for (const ControlEntry& control : CONTROLQUEUE) {
    if (control.PARENTID != parent) continue;
    Move move{0, control.ID, control.TYPE, ControlRect(control.ID),
              compute_position(control.ID, parent_before, parent_now, control.POS)};
    RESIZELIST.push_back(move);
    // Children follow from the container's snapshot place to its planned one, and are skipped when
    // it does not move. move is a local copy, so passing its AFTER stays valid while the recursion
    // grows RESIZELIST.
    if (!(move.AFTER == move.BEFORE) && control.HASCHILDREN) plan_children(control.ID, control.POS, move.AFTER);
  }
}

// Every descendant of `parent` back at its snapshot position.
void WindowResizer::put_back(int parent) {
  for (const ControlEntry& control : CONTROLQUEUE) {
    if (control.PARENTID != parent) continue;
    RESIZELIST.push_back(Move{0, control.ID, control.TYPE, ControlRect(control.ID), control.POS});
    if (control.HASCHILDREN) put_back(control.ID);
  }
}

void WindowResizer::resize() {
  Rect now = WindowRect();
  if (now.WIDTH == PREVIOUSWIN.WIDTH && now.HEIGHT == PREVIOUSWIN.HEIGHT) return;
  RESIZELIST.clear();
  // Back at the original size the snapshot places are used directly, with no arithmetic.
  if (now.WIDTH == ORIGWIN.WIDTH && now.HEIGHT == ORIGWIN.HEIGHT)
    put_back(0);
  else
    plan_children(0, Rect{0, 0, ORIGWIN.WIDTH, ORIGWIN.HEIGHT}, Rect{0, 0, now.WIDTH, now.HEIGHT});
  // Compares squared diagonals: 300 by 200 to 400 by 100 is 130000 to 170000 and counts as growth.
  bool grew = now.WIDTH * now.WIDTH + now.HEIGHT * now.HEIGHT >=
              PREVIOUSWIN.WIDTH * PREVIOUSWIN.WIDTH + PREVIOUSWIN.HEIGHT * PREVIOUSWIN.HEIGHT;
  move_all(now, grew);
  PREVIOUSWIN = now;
}

void WindowResizer::resize(int control) {
  if (control == 0) return resize();
  const ControlEntry* parent = entry(control);
  if (!parent) return;
  Rect now = ControlRect(control);
  RESIZELIST.clear();
  if (now.WIDTH == parent->POS.WIDTH && now.HEIGHT == parent->POS.HEIGHT)
    put_back(control);
  else
    plan_children(control, parent->POS, now);
  move_all(WindowRect(), true);
}

void WindowResizer::move_all(const Rect& window_now, bool grew) {
  long saved_defer = 0;
  if (DEFERMOVES) {
    saved_defer = ui::GetNumber(0, ui::prop::kDeferMove);
    ui::SetNumber(0, ui::prop::kDeferMove, static_cast<long>(CONTROLQUEUE.size()));
  } else {
    // The controls farthest from the top-left corner move first when the
    // window grows and last when it shrinks.
    bool width_changed = window_now.WIDTH != PREVIOUSWIN.WIDTH, height_changed = window_now.HEIGHT != PREVIOUSWIN.HEIGHT;
    for (Move& move : RESIZELIST)
      move.PRIORITY = width_changed && height_changed
                          ? move.AFTER.XPOS * move.AFTER.XPOS + move.AFTER.YPOS * move.AFTER.YPOS
                          : width_changed ? move.AFTER.XPOS : move.AFTER.YPOS;
    // Being stable, the sort leaves equal priorities in planning order, a container before its
    // children.
    std::stable_sort(RESIZELIST.begin(), RESIZELIST.end(), [grew](const Move& a, const Move& b) {
      return grew ? a.PRIORITY > b.PRIORITY : a.PRIORITY < b.PRIORITY;
    });
  }
  for (const Move& move : RESIZELIST) {
    if (move.AFTER == move.BEFORE) continue;
    ui::SetNumber(move.CONTROLID, ui::prop::kXpos, move.AFTER.XPOS);
    ui::SetNumber(move.CONTROLID, ui::prop::kYpos, move.AFTER.YPOS);
    if (ui::GetNumber(move.CONTROLID, ui::prop::kNoWidth) == 0)
      ui::SetNumber(move.CONTROLID, ui::prop::kWidth, move.AFTER.WIDTH);
    ui::SetNumber(move.CONTROLID, ui::prop::kHeight, move.AFTER.HEIGHT);
  }
  // Only a negative earlier setting is put back; otherwise the property ends at 0.
  if (DEFERMOVES) ui::SetNumber(0, ui::prop::kDeferMove, saved_defer < 0 ? saved_defer : 0);
  RESIZECALLED = 1;
}

void WindowResizer::restore() {
  ui::SetNumber(0, ui::prop::kMaximize, ORIGWIN.MAXIMIZED);
  ui::SetNumber(0, ui::prop::kIconize, ORIGWIN.ICONIZED);
  ui::SetNumber(0, ui::prop::kWidth, ORIGWIN.WIDTH);
  ui::SetNumber(0, ui::prop::kHeight, ORIGWIN.HEIGHT);
  for (const ControlEntry& control : CONTROLQUEUE) {
    ui::SetNumber(control.ID, ui::prop::kXpos, control.POS.XPOS);
    ui::SetNumber(control.ID, ui::prop::kYpos, control.POS.YPOS);
    ui::SetNumber(control.ID, ui::prop::kWidth, control.POS.WIDTH);
    ui::SetNumber(control.ID, ui::prop::kHeight, control.POS.HEIGHT);
  }
  // Records the restored size, so a later sized event with the same size returns early from
  // resize.
  PREVIOUSWIN = WindowRect();
}

}  // namespace norvane::framework
