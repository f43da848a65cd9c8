#pragma once
// The widgets of one open window: the frame (a multiple-document main
// window with menu bar, toolbar and status bar), a document window inside
// it, or a window of its own; and a widget per control, placed in dialog
// units. Built from the window model and kept in step with it.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <vector>

#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_controls.h"

class QAction;
class QMainWindow;
class QScrollArea;
class QScrollBar;
class QToolBar;

namespace norvane::ui {
class Control;
class Window;
}  // namespace norvane::ui

namespace norvane::ui::qt {

class QtBackend;

class QtWindow {
 public:
  // `area` is the frame's document area for a document window, else null.
  QtWindow(QtBackend& backend, Window& model, QMdiArea* area);
  ~QtWindow();
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  void Sync(Window& model, bool dialog_open);
  void Activate();
  int id() const { return id_; }
  QWidget* top() const { return top_; }
  QMdiArea* area() const { return own_area_; }
  QMdiSubWindow* sub_window() const { return sub_; }

 private:
  void BuildFrame(Window& model);
  void BuildWindow(Window& model, QMdiArea* area);
  void BuildControls(Window& model);
  void BuildToolbar(Window& model);
  WidgetPlace PlaceFor(Window& model, const Control& control) const;
  QWidget* CanvasFor(const Control& control) const;
  QWidget* MakeWidget(Window& model, Control& control, ControlItem& item);
  void Place(Control& control, QWidget* widget, QScrollBar* thumb);
  // Puts each list's cell editor exactly over its cell of the selected row.
  void PlaceCellEditors(Window& model);
  void Apply(Window& model, Control& control, ControlItem& item);
  void ApplyAction(Control& control, ControlItem& item);
  void ApplyWindow(Window& model, bool dialog_open);
  void WatchGeometry(QWidget* client);
  QWidget* Client() const;
  QSize ClientSize() const;  // the fixed top and the visible part below it
  void SetFixedClientSize(QSize size);
  void FitCanvasToControls(const Window& model);
  std::vector<int> Structure(const Window& model) const;

  QtBackend& backend_;
  int id_;
  DialogUnits units_;
  QPointer<QWidget> top_;      // what is shown: main window, document window or window
  QPointer<QMainWindow> main_;
  QPointer<QMdiArea> own_area_;  // the frame's document area
  QPointer<QMdiSubWindow> sub_;
  QPointer<QWidget> canvas_;   // the controls' parent
  QPointer<QScrollArea> scroller_;  // around the canvas of a window that scrolls
  QPointer<QWidget> head_;     // the fixed top of a window that scrolls below it
  int head_units_ = 0;         // its height in dialog units
  QPointer<QToolBar> toolbar_;
  std::map<int, ControlItem> items_;
  std::vector<int> structure_;
  std::uint64_t window_revision_ = 0;
  bool shown_maximized_ = false, shown_iconized_ = false;
};

}  // namespace norvane::ui::qt
