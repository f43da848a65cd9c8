#include "framework/window_resizer.h"

#include <gtest/gtest.h>

#include <map>

#include "test_support.h"
#include "ui/window.h"

namespace norvane::framework {
namespace {

constexpr int kGroup = 1, kInGroup = 2, kButton = 3, kEntry = 4, kList = 5;

ui::WindowDef Layout() {
  ui::WindowDef def;
  def.caption = "Sizable";
  def.width = 200, def.height = 100;
  def.resize = true;
  auto place = [&](ui::ControlType type, int number, int x, int y, int width, int height) {
    ui::ControlDef& control = def.Add(type, number);
    control.x = x, control.y = y, control.width = width, control.height = height;
  };
  place(ui::ControlType::kGroup, kGroup, 10, 10, 100, 50);
  place(ui::ControlType::kEntry, kInGroup, 20, 20, 60, 10);
  place(ui::ControlType::kButton, kButton, 150, 80, 40, 14);
  place(ui::ControlType::kEntry, kEntry, 120, 10, 40, 10);
  place(ui::ControlType::kList, kList, 10, 65, 100, 30);
  def.Add(ui::ControlType::kButton, 3001).in_toolbar = true;
  return def;
}

using Positions = std::map<int, Rect>;

Positions Where(ui::Window& window) {
  Positions where;
  for (const auto& control : window.controls())
    where[control->number()] = Rect{control->x, control->y, control->width, control->height};
  return where;
}

void SizeWindow(int width, int height) {
  ui::SetNumber(0, ui::prop::kWidth, width);
  ui::SetNumber(0, ui::prop::kHeight, height);
}

TEST(WindowResizer, ButtonsKeepTheirDistanceToTheNearerEdgeAndGroupsCarryTheirControls) {
  ui::HeadlessBackend backend;
  Positions wider, back, opened;
  WindowResizer resizer;
  testing::RunAsProgram(backend, [&] {
    ui::Window& window = ui::OpenWindow(Layout());
    opened = Where(window);
    resizer.init(2, true, false);
    SizeWindow(300, 150);
    resizer.resize();
    wider = Where(window);
    SizeWindow(200, 100);
    resizer.resize();
    back = Where(window);
    EXPECT_EQ(window.min_width, 200);
    resizer.kill();
  });
  // The toolbar button is not managed.
  EXPECT_EQ(resizer.CONTROLQUEUE.size(), 0u);  // released by kill
  // Near the right and bottom edges: the same distances, the same size.
  EXPECT_EQ(wider[kButton], (Rect{250, 130, 40, 14}));
  // The group keeps its left-top corner and follows the right and bottom borders.
  EXPECT_EQ(wider[kGroup], (Rect{10, 10, 200, 100}));
  // Its entry is placed within the group's new rectangle: scaled across, fixed to the top.
  EXPECT_EQ(wider[kInGroup].YPOS, 20);
  EXPECT_EQ(wider[kInGroup].WIDTH, 120);
  EXPECT_EQ(wider[kInGroup].HEIGHT, 10);
  // A plain entry on the window scales across and keeps its height.
  EXPECT_EQ(wider[kEntry], (Rect{180, 10, 60, 10}));
  EXPECT_EQ(back, opened);
  EXPECT_EQ(wider[3001], opened[3001]);
}

TEST(WindowResizer, SizingEventsReachTheResizerThroughItsHandler) {
  ui::HeadlessBackend backend;
  Rect button;
  std::size_t managed = 0;
  testing::RunAsProgram(backend, [&] {
    ui::Window& window = ui::OpenWindow(Layout());
    WindowResizer resizer;
    resizer.init(3, false, false);  // every control keeps its place and size
    managed = resizer.CONTROLQUEUE.size();
    SizeWindow(400, 200);
    ui::Post(ui::event::kSized);
    ui::Post(ui::event::kCloseWindow);
    ui::EventLoop loop(window);
    while (loop.Next()) {
      if (ui::CurrentEvent() == ui::event::kSized) button = Rect{window.Find(kButton)->x, window.Find(kButton)->y,
                                                                 window.Find(kButton)->width,
                                                                 window.Find(kButton)->height};
      if (loop.EndTurn(0)) break;
    }
  });
  EXPECT_EQ(managed, 5u);
  EXPECT_EQ(button, (Rect{150, 80, 40, 14}));
}

TEST(WindowResizer, ScalingStrategyStretchesEveryControl) {
  ui::HeadlessBackend backend;
  Positions doubled;
  testing::RunAsProgram(backend, [&] {
    ui::Window& window = ui::OpenWindow(Layout());
    WindowResizer resizer;
    resizer.init(0, false, false);
    resizer.DEFERMOVES = 0;  // moves ordered by their distance from the corner
    SizeWindow(400, 200);
    resizer.resize();
    doubled = Where(window);
    EXPECT_EQ(resizer.RESIZELIST.front().CONTROLID, kButton);  // the farthest moves first when growing
  });
  EXPECT_EQ(doubled[kButton], (Rect{300, 160, 80, 28}));
  EXPECT_EQ(doubled[kInGroup], (Rect{40, 40, 120, 20}));
}

}  // namespace
}  // namespace norvane::framework
