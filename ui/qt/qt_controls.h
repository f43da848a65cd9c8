#pragma once
// The widget of each kind of control. One object per kind makes the
// control's widget and shows the model's control on it, so that the two
// never disagree about which widget a kind has.

#include <QPointer>
#include <cstdint>
#include <functional>

#include "ui/properties.h"

class QAction;
class QIcon;
class QScrollBar;
class QWidget;

namespace norvane::ui {
class Control;
class Window;
}  // namespace norvane::ui

namespace norvane::ui::qt {

class DialogUnits;
class ListModel;
class QtBackend;

// What a window keeps of one control: its widget (or its menu or toolbar
// action), a list's model and thumb, and the revision last shown.
struct ControlItem {
  QPointer<QWidget> widget;
  QPointer<QAction> action;
  ListModel* model = nullptr;
  QPointer<QScrollBar> thumb;
  std::uint64_t revision = 0;
};

// Hands input to one window's program thread; small enough to copy into
// every signal handler.
struct InputSender {
  QtBackend* backend;
  int window_id;
  void operator()(const std::function<void(Window&)>& input) const;
};

// The window a control's widget lives in, while it is made or shown.
struct WidgetPlace {
  InputSender input;
  QWidget* canvas;  // the widgets' parent
  const DialogUnits& units;
  Window& model;
};

class WidgetKind {
 public:
  virtual ~WidgetKind() = default;
  // Makes the control's widget on the canvas, its signals sent as input.
  virtual QWidget* Make(const WidgetPlace& place, Control& control, ControlItem& item) const = 0;
  // Shows what is particular to the kind on the widget that Make made.
  virtual void Show(const WidgetPlace& place, Control& control, ControlItem& item) const = 0;
  // Controls that lie on it (sheets, groups, panels) are raised above it.
  virtual bool Contains() const { return false; }
};

// The control's icon; none when it names none.
QIcon ControlIcon(const Control& control);

// The kind of a control type; null for types shown by a menu or a sheet
// rather than a widget of their own.
const WidgetKind* WidgetKindOf(ControlType type);
// The list kind (its widget is the largest, in a unit of its own).
const WidgetKind& ListKind();

}  // namespace norvane::ui::qt
