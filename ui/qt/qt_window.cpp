/*
 * Keeps the Qt widgets of one window in step with its model, and sends what the user does back as
 * input under the window's id. The constructor builds either the main frame or an ordinary window,
 * then the controls. After that Sync is the way in: it rebuilds the controls when their structure
 * changed, applies window and control properties whose revisions moved, and then settles cell
 * editors, scrolling and focus. Event handlers do not change the model directly but pass functions
 * to the backend. Positions in the model are dialog units, converted to pixels here.
 */
#include "ui/qt/qt_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "ui/events.h"
#include "ui/input.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_input.h"
#include "ui/qt/qt_text.h"
#include "ui/window.h"

namespace norvane::ui::qt {
namespace {

// The client area of a window: it asks for the window's size in dialog units.
class Canvas : public QWidget {
 public:
  // The hint is in pixels, converted by the caller. The layout reads it when BuildWindow calls
  // adjustSize, which gives a new window its first size.
  explicit Canvas(QSize hint) : hint_(hint) {}
  QSize sizeHint() const override { return hint_; }

 private:
  QSize hint_;
};

}  // namespace

QtWindow::QtWindow(QtBackend& backend, Window& model, QMdiArea* area)
    : backend_(backend), id_(model.id()), units_(model.font) {
  if (model.kind() == WindowKind::kFrame)
    BuildFrame(model);
  else
    BuildWindow(model, area);
  // Recorded before the first Sync, which would otherwise find a difference and build all the
  // controls a second time.
  structure_ = Structure(model);
  BuildControls(model);
  if (model.maximized) {
    top_->showMaximized();
    shown_maximized_ = true;
  } else {
    top_->show();
  }
}

QtWindow::~QtWindow() {
  // Later, not now: the window may be in the middle of one of its own events.
  if (top_) {
    top_->hide();
    top_->deleteLater();
  }
}

// Gives two numbers for each control: its own, and its type doubled plus 1 if it is in the
// toolbar. A type of value 3 gives 7 in the toolbar and 6 outside. A changed order of controls
// changes the list as well, and so leads to a rebuild.
std::vector<int> QtWindow::Structure(const Window& model) const {
  std::vector<int> structure;
  for (const auto& control : model.controls()) {
    structure.push_back(control->number());
    structure.push_back(static_cast<int>(control->type()) * 2 + (control->in_toolbar ? 1 : 0));
  }
  return structure;
}

void QtWindow::BuildFrame(Window& model) {
  main_ = new QMainWindow;
  top_ = main_;
  main_->setFont(units_.font());
  main_->setWindowIcon(ResourceIcon("app"));
  own_area_ = new QMdiArea;
  own_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  own_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  main_->setCentralWidget(own_area_);
  // The MDI area doubles as the canvas, so controls of the frame itself are placed on it.
  canvas_ = own_area_;
  toolbar_ = main_->addToolBar(QStringLiteral("Toolbar"));
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 16));
  // Asking a main window for its status bar creates it; the status tips of controls and menu
  // entries appear there.
  main_->statusBar()->showMessage(QString());
  main_->resize(units_.X(model.width), units_.Y(model.height));
  // A negative coordinate means the model sets no position, and the placement is left to the
  // system.
  if (model.x >= 0 && model.y >= 0) main_->move(units_.X(model.x), units_.Y(model.y));
  // The handlers keep the id and a guarded pointer instead of this object: the destructor only
  // schedules the widgets for deletion, so an event may still arrive after the QtWindow is gone.
  int id = id_;
  QtBackend* backend = &backend_;
  QPointer<QMainWindow> main = main_;
  new Watcher(main_, [backend, id, main](QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && main) {
      Qt::WindowStates now = main->windowState();
      backend->Input(id, [now](Window& window) {
        input::Iconized(window, now & Qt::WindowMinimized);
        input::Maximized(window, now & Qt::WindowMaximized);
      });
    }
    if (event->type() != QEvent::Close) return false;
    // Closing is only a request. The event is refused and swallowed, and the window stays until
    // the program decides to close it.
    event->ignore();
    backend->Input(id, [](Window& window) { input::RequestClose(window); });
    return true;
  });
  // The frame's size is its whole window's.
  WatchGeometry(main_);
}

// Stacks the menu bar, the toolbar, the fixed top and the canvas in one container. The container
// then goes into an MDI subwindow, when there is an area, or becomes a window of its own.
void QtWindow::BuildWindow(Window& model, QMdiArea* area) {
  auto* container = new QWidget;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  container->setFont(units_.font());
  bool has_menu = std::any_of(model.controls().begin(), model.controls().end(),
                              [](const auto& c) { return c->IsMenuEntry(); });
  bool has_toolbar = std::any_of(model.controls().begin(), model.controls().end(),
                                 [](const auto& c) { return c->in_toolbar; });
  // The bar is not stored: BuildControls finds it again among the children of top_, and skips menu
  // entries when there is none.
  if (has_menu) layout->setMenuBar(new QMenuBar(container));
  if (has_toolbar) {
    toolbar_ = new QToolBar(container);
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);
  }
  QSize size(units_.X(model.width), units_.Y(model.height));
  // A fixed top exists only in a scrolling window. Its height comes out of the window's: 300
  // pixels with a top of 40 leave 260 for the scrolled part.
  if (model.def().scroll && model.def().fixed_top > 0) {
    head_units_ = model.def().fixed_top;
    head_ = new Canvas(QSize(size.width(), units_.Y(head_units_)));
    head_->setFixedHeight(units_.Y(head_units_));
    layout->addWidget(head_);
    size.setHeight(std::max(1, size.height() - units_.Y(head_units_)));
  }
  canvas_ = new Canvas(size);
  if (model.def().scroll) {
    scroller_ = new QScrollArea;
    // The canvas grows to fill the visible area but keeps the minimum that FitCanvasToControls
    // sets; scroll bars appear once the area is smaller than that.
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidget(canvas_);
    layout->addWidget(scroller_, 1);
  } else {
    layout->addWidget(canvas_, 1);
  }
  // The client area is fixed, not the outer window, so the menu bar, toolbar and borders add their
  // own size around it.
  if (!model.resize) Client()->setFixedSize(size);
  int id = id_;
  QtBackend* backend = &backend_;
  auto on_close = [backend, id](QEvent* event) {
    if (event->type() == QEvent::Close) {
      event->ignore();
      backend->Input(id, [](Window& window) { input::RequestClose(window); });
      return true;
    }
    if (event->type() == QEvent::WindowActivate)
      backend->Input(id, [](Window& window) { input::Activate(window); });
    return false;
  };
  if (area) {
    sub_ = area->addSubWindow(container);
    sub_->setWindowIcon(ResourceIcon(model.icon.empty() ? "app" : model.icon));
    // An MDI area marks the subwindows it wraps for deletion on close. That is turned off, as the
    // destructor disposes of the window.
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    top_ = sub_;
    new Watcher(sub_, on_close);
    QObject::connect(sub_, &QMdiSubWindow::windowStateChanged, sub_,
                     [backend, id](Qt::WindowStates, Qt::WindowStates now) {
                       backend->Input(id, [now](Window& window) {
                         input::Iconized(window, now & Qt::WindowMinimized);
                         input::Maximized(window, now & Qt::WindowMaximized);
                       });
                     });
  } else {
    // The Window flag keeps the container a separate window although the frame is its parent;
    // setParent without it would embed the container in the frame.
    if (QWidget* frame = backend_.FrameWidget()) container->setParent(frame, Qt::Window);
    container->setWindowIcon(ResourceIcon("app"));
    top_ = container;
    new Watcher(container, on_close);
  }
  top_->adjustSize();
  if (model.x >= 0 && model.y >= 0) top_->move(units_.X(model.x), units_.Y(model.y));
  // Called after the fixed top is made, because the watcher notes its height once.
  WatchGeometry(scroller_ ? scroller_->viewport() : canvas_.data());
}

// The widget whose size is the window's client area: the canvas, or the
// visible part of it when it scrolls (below the fixed top, if any).
QWidget* QtWindow::Client() const { return scroller_ ? scroller_->viewport() : canvas_.data(); }

// The model's height includes the fixed top, so it is added here and taken off again in
// SetFixedClientSize: a scrolled part of 260 and a top of 40 make 300.
QSize QtWindow::ClientSize() const { return Client()->size() + QSize(0, head_ ? head_->height() : 0); }

void QtWindow::SetFixedClientSize(QSize size) {
  Client()->setFixedSize(size - QSize(0, head_ ? head_->height() : 0));
}

// A control above the fixed top lies on it; the others on the canvas.
QWidget* QtWindow::CanvasFor(const Control& control) const {
  return head_ && control.y < head_units_ ? head_.data() : canvas_.data();
}

// A scrolling canvas is at least as large as its controls reach, so the scroll
// bars cover all of them.
void QtWindow::FitCanvasToControls(const Window& model) {
  if (!scroller_) return;
  // Starts from the model's minimum size below the fixed top and widens for each control shown on
  // the canvas; hidden ones and those on the top do not count. A QRect's right edge is its last
  // pixel, hence the added 1: x 10 with width 50 ends at 59 and needs 60.
  QSize reach(units_.X(model.min_width), units_.Y(model.min_height - head_units_));
  for (const auto& [number, item] : items_)
    if (item.widget && item.widget->parentWidget() == canvas_ && !item.widget->isHidden())
      reach = reach.expandedTo(QSize(item.widget->geometry().right() + 1, item.widget->geometry().bottom() + 1));
  canvas_->setMinimumSize(reach);
}

// Reports sizes of the client widget and moves of the outer window, both in dialog units. Neither
// event is swallowed, so Qt still acts on them.
void QtWindow::WatchGeometry(QWidget* client) {
  int id = id_;
  QtBackend* backend = &backend_;
  DialogUnits units = units_;
  const int above = head_ ? head_->height() : 0;
  // The watcher is a child of the client widget and goes with it, so the plain pointer to the
  // widget stays valid inside.
  new Watcher(client, [backend, id, units, client, above](QEvent* event) {
    if (event->type() == QEvent::Resize) {
      QSize size = client->size() + QSize(0, above);
      // The function refers to the local size, so this relies on Input running it before
      // returning.
      backend->Input(id, [&](Window& window) {
        input::Resized(window, units.UnitsX(size.width()), units.UnitsY(size.height()));
      });
    }
    return false;
  });
  QPointer<QWidget> top = top_;
  new Watcher(top_, [backend, id, units, top](QEvent* event) {
    if (event->type() == QEvent::Move && top) {
      QPoint at = top->pos();
      backend->Input(id, [&](Window& window) { input::Moved(window, units.UnitsX(at.x()), units.UnitsY(at.y())); });
    }
    return false;
  });
}

// Discards the old controls and makes new ones in the model's order, in passes: widgets and menus,
// toolbar, stacking, label buddies, and last the contents through Apply. The later passes look
// controls up by number, so all the widgets have to exist first.
void QtWindow::BuildControls(Window& model) {
  for (auto& [number, item] : items_) {
    if (item.action && !item.widget) delete item.action.data();
    delete item.widget.data();
    delete item.thumb.data();
  }
  items_.clear();
  // A main window creates its menu bar when asked; other windows have one only if BuildWindow made
  // it.
  QMenuBar* bar = main_ ? main_->menuBar() : top_->findChild<QMenuBar*>();
  if (bar) bar->clear();
  if (toolbar_) toolbar_->clear();

  std::map<int, QMenu*> menus;
  for (const auto& owned : model.controls()) {
    Control& control = *owned;
    ControlItem& item = items_[control.number()];
    if (control.IsMenuEntry()) {
      if (!bar) continue;
      // Only menus already made are found, so a menu has to come before its entries in the model.
      // An entry whose parent is not found goes on the bar itself.
      auto parent = menus.find(control.parent);
      QMenu* menu = parent == menus.end() ? nullptr : parent->second;
      QString text = ToQt(control.text);
      if (control.type() == ControlType::kMenu) {
        QMenu* created = menu ? menu->addMenu(text) : bar->addMenu(text);
        menus[control.number()] = created;
        // Keeping the menu's own action lets ApplyAction enable, disable or hide a whole menu just
        // like a single entry.
        item.action = created->menuAction();
      } else if (control.text.empty() || control.text == "-") {
        item.action = menu ? menu->addSeparator() : bar->addSeparator();
      } else {
        item.action = menu ? menu->addAction(text) : bar->addAction(text);
        int number = control.number();
        QtBackend* backend = &backend_;
        int id = id_;
        // With the action as the connection's context, the handler disappears when the action is
        // deleted.
        QObject::connect(item.action, &QAction::triggered, item.action,
                         [backend, id, number] { backend->Input(id, [number](Window& w) { input::Press(w, number); }); });
      }
      continue;
    }
    QWidget* widget = MakeWidget(model, control, item);
    item.widget = widget;
  }
  BuildToolbar(model);
  // Controls lie above the sheets, groups and panels that contain them.
  for (const auto& control : model.controls()) {
    ControlItem& item = items_[control->number()];
    const WidgetKind* kind = WidgetKindOf(control->type());
    // Controls that contain others are not raised, so they stay below. Among the rest, each raise
    // puts a later control above an earlier one.
    if (item.widget && kind && !kind->Contains() && !control->in_toolbar) item.widget->raise();
    if (item.thumb) item.thumb->raise();
  }
  // A prompt's mnemonic moves the focus to the control after it.
  for (const auto& control : model.controls()) {
    if (control->type() != ControlType::kPrompt) continue;
    auto* label = qobject_cast<QLabel*>(items_[control->number()].widget.data());
    // A result of 0 means no field follows, and the prompt then gets no buddy.
    int next = model.NextField(control->number());
    if (label && next && items_[next].widget) label->setBuddy(items_[next].widget);
  }
  for (const auto& control : model.controls()) Apply(model, *control, items_[control->number()]);
  // The next Sync compares this with the model's revision, so any revision other than 0 makes it
  // apply all the controls again.
  window_revision_ = 0;
}

WidgetPlace QtWindow::PlaceFor(Window& model, const Control& control) const {
  return {{&backend_, id_}, CanvasFor(control), units_, model};
}

QWidget* QtWindow::MakeWidget(Window& model, Control& control, ControlItem& item) {
  const WidgetKind* kind = WidgetKindOf(control.type());
  // A control without a widget kind gets no widget, and Apply passes over it.
  if (control.in_toolbar || !kind) return nullptr;  // toolbar buttons are made with the toolbar
  QWidget* widget = kind->Make(PlaceFor(model, control), control, item);
  QtBackend* backend = &backend_;
  int id = id_;
  int number = control.number();
  // Installed after the kind's own watchers, so Qt asks it first: a key that is an alert never
  // reaches the list's key handler.
  new Watcher(widget, [backend, id, number](QEvent* event) {
    if (event->type() == QEvent::FocusIn)
      backend->Input(id, [number](Window& w) { input::Focus(w, number); });
    if (event->type() != QEvent::KeyPress) return false;
    // The control's alert keys and the keys of buttons go to the program
    // instead of the control.
    auto* key_event = static_cast<QKeyEvent*>(event);
    int code = VirtualKey(key_event->key());
    if (code == 0) return false;
    code |= Modifiers(key_event->modifiers());
    bool alert = false;
    // The function writes to alert by reference and the result is read right after, so this relies
    // on Input running it before returning. If it does not run, alert stays false and the key goes
    // to the control.
    backend->Input(id, [number, code, &alert](Window& w) {
      Control* control = w.Find(number);
      // The control may be gone from the model, hence the test for null. A key that belongs to a
      // button of the window counts whichever control has the focus.
      alert = (control && control->HasAlert(code)) || input::KeyedButton(w, code) != nullptr;
      if (alert) input::Key(w, number, code);
    });
    return alert;
  });
  return widget;
}

void QtWindow::Place(Control& control, QWidget* widget, QScrollBar* thumb) {
  // A control that moved across the fixed top changes canvas.
  QWidget* canvas = CanvasFor(control);
  for (QWidget* part : {widget, static_cast<QWidget*>(thumb)}) {
    if (!part || part->parentWidget() == canvas) continue;
    // Changing a widget's parent hides it, so its state is noted first and put back afterwards.
    const bool shown = !part->isHidden();
    part->setParent(canvas);
    part->setVisible(shown);
  }
  QSize natural = widget->sizeHint();
  // A width or height of 0 means the model gives none, and the widget's own preferred size is
  // used.
  int width = control.width > 0 ? units_.X(control.width) : natural.width();
  int height = control.height > 0 ? units_.Y(control.height) : natural.height();
  // A thumb that is shown takes its room from the control: 200 pixels with a thumb of 15 leave 185
  // for the widget, and the thumb starts 185 pixels in.
  int thumb_width = thumb && !thumb->isHidden() ? thumb->sizeHint().width() : 0;
  // Positions count from the window's top, so on the canvas the fixed top is taken off: with a top
  // of 30 units, a control at 45 lies at 15. On the fixed top itself nothing is taken off.
  const int y = units_.Y(control.y - (canvas == canvas_ ? head_units_ : 0));
  widget->setGeometry(units_.X(control.x), y, std::max(1, width - thumb_width), height);
  if (thumb) thumb->setGeometry(units_.X(control.x) + width - thumb_width, y, thumb_width, height);
}

void QtWindow::Apply(Window& model, Control& control, ControlItem& item) {
  if (control.IsMenuEntry() || control.in_toolbar) {
    ApplyAction(control, item);
    return;
  }
  QWidget* widget = item.widget;
  if (!widget) return;
  widget->setEnabled(!control.disabled);
  widget->setToolTip(ToQt(control.tip));
  widget->setStatusTip(ToQt(control.msg));
  // The order matters: Show compares the old item revision and sets the thumb's visibility, Place
  // then reads that visibility, and the revision is stored last.
  WidgetKindOf(control.type())->Show(PlaceFor(model, control), control, item);
  widget->setVisible(model.IsVisible(control));
  Place(control, widget, item.thumb);
  item.revision = control.revision();
}

// Lays the edit controls of a list's columns over the cells of its selected row. It runs on each
// Sync, after the controls are applied, because Place puts an editor back at its own position.
void QtWindow::PlaceCellEditors(Window& model) {
  for (const auto& control : model.controls()) {
    if (control->type() != ControlType::kList || control->selected < 1) continue;
    auto* view = qobject_cast<QTableView*>(items_[control->number()].widget.data());
    if (!view) continue;
    const int columns = static_cast<int>(control->format().columns.size());
    for (int column = 1; column <= columns; ++column) {
      // The column's edit property holds the number of the control that edits it, or 0 for none.
      // Columns count from 1 here and from 0 in the Qt model.
      const int editor = static_cast<int>(control->GetNumber(prop::kEdit, column));
      auto found = items_.find(editor);
      if (editor == 0 || found == items_.end() || !found->second.widget) continue;
      const QRect cell = view->visualRect(view->model()->index(control->selected - 1, column - 1));
      if (!cell.isValid()) continue;
      QWidget* widget = found->second.widget;
      // The cell is given relative to the table's viewport, while the editor is positioned on the
      // canvas, so the corner is mapped across.
      widget->setGeometry(QRect(view->viewport()->mapTo(canvas_, cell.topLeft()), cell.size()));
      widget->raise();
    }
  }
}

// A menu entry or a toolbar button.
void QtWindow::ApplyAction(Control& control, ControlItem& item) {
  // There is no action for a menu entry in a window without a menu bar.
  if (!item.action) return;
  QString text = ToQt(control.text);
  if (control.IsMenuEntry() && control.type() == ControlType::kItem && !text.isEmpty() && text != "-")
    item.action->setText(text);
  item.action->setEnabled(!control.disabled);
  item.action->setVisible(!control.hidden);
  item.action->setStatusTip(ToQt(control.msg));
  if (auto* button = qobject_cast<QToolButton*>(item.widget.data())) {
    QIcon icon = ControlIcon(control);
    button->setIcon(icon);
    // A button without an icon shows its text instead.
    if (icon.isNull()) button->setText(text);
    // The tip falls back to the control's text and the status line to the tip, so a button with
    // just one of them still explains itself.
    button->setToolTip(WithoutMnemonic(ToQt(control.tip.empty() ? control.text : control.tip)));
    button->setStatusTip(ToQt(control.msg.empty() ? control.tip : control.msg));
  }
  item.revision = control.revision();
}

void QtWindow::BuildToolbar(Window& model) {
  if (!toolbar_) return;
  std::vector<Control*> buttons;
  for (const auto& control : model.controls())
    if (control->in_toolbar && !control->IsMenuEntry()) buttons.push_back(control.get());
  // The toolbar follows the horizontal positions, not the model's order; buttons at the same
  // position keep the order they had.
  std::stable_sort(buttons.begin(), buttons.end(), [](Control* a, Control* b) { return a->x < b->x; });
  int last_end = -1;
  for (Control* control : buttons) {
    // A gap wider than a few units between neighbours separates button groups.
    if (last_end >= 0 && control->x - last_end > 2) toolbar_->addSeparator();
    // A button counts as at least 16 units wide. One at 10 with width 16 ends at 26: a next button
    // at 30 gets a separator before it, one at 28 does not.
    last_end = control->x + std::max(control->width, 16);
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    int number = control->number();
    QtBackend* backend = &backend_;
    int id = id_;
    QObject::connect(button, &QToolButton::clicked, button,
                     [backend, id, number] { backend->Input(id, [number](Window& w) { input::Press(w, number); }); });
    ControlItem& item = items_[number];
    // The action returned here is what shows or hides the button: a widget in a toolbar is hidden
    // through its action, as ApplyAction does.
    item.action = toolbar_->addWidget(button);
    item.widget = button;
  }
}

void QtWindow::ApplyWindow(Window& model, bool dialog_open) {
  QString caption = ToQt(model.caption);
  if (top_->windowTitle() != caption) top_->setWindowTitle(caption);
  if (model.kind() != WindowKind::kFrame) {
    QWidget* content = sub_ ? sub_->widget() : top_.data();
    // In an MDI subwindow only the content is disabled, not the frame around it.
    content->setEnabled(!model.blocked && !dialog_open);
    // A scrolling canvas is left out, since its minimum size is set by FitCanvasToControls.
    if (model.resize && !scroller_) {
      canvas_->setMinimumSize(units_.X(model.min_width), units_.Y(model.min_height));
      if (model.max_width > 0 && model.max_height > 0)
        canvas_->setMaximumSize(units_.X(model.max_width), units_.Y(model.max_height));
    }
  }
  // A size the program set (one the user made is in the model already).
  const QSize have = main_ ? main_->size() : ClientSize();
  QSize wanted(units_.X(model.width), units_.Y(model.height));
  // Compared in dialog units, not pixels, so a size the user dragged, which Resized stored after
  // rounding, is not taken for a new one and pulled back.
  bool differs = units_.UnitsX(have.width()) != model.width || units_.UnitsY(have.height()) != model.height;
  if (differs && !model.maximized && !model.iconized) {
    if (main_ || model.resize) {
      // The outer window changes by the difference in the client area, which leaves room for
      // borders and bars: a client of 400 that should be 450 makes the whole window 50 wider.
      top_->resize(top_->size() + wanted - have);
    } else {
      SetFixedClientSize(wanted);
      top_->adjustSize();
    }
  }
  if (model.x >= 0 && model.y >= 0 && !model.maximized &&
      (units_.UnitsX(top_->x()) != model.x || units_.UnitsY(top_->y()) != model.y))
    top_->move(units_.X(model.x), units_.Y(model.y));
  // Compared with the state last shown from here. A window that is both iconized and maximized is
  // shown minimized.
  if (model.maximized != shown_maximized_ || model.iconized != shown_iconized_) {
    if (model.iconized) top_->showMinimized();
    else if (model.maximized) top_->showMaximized();
    else top_->showNormal();
    shown_maximized_ = model.maximized;
    shown_iconized_ = model.iconized;
  }
}

// Brings the widgets up to the model. The structure comes first, because Apply needs the widgets
// of the current controls.
void QtWindow::Sync(Window& model, bool dialog_open) {
  std::vector<int> structure = Structure(model);
  if (structure != structure_) {
    structure_ = std::move(structure);
    BuildControls(model);
  }
  // Read after a possible rebuild, which resets the stored revision, and before the new one is
  // stored below. A changed window applies all its controls, otherwise only those with a new
  // revision.
  bool all = model.revision() != window_revision_;
  ApplyWindow(model, dialog_open);
  for (const auto& control : model.controls()) {
    ControlItem& item = items_[control->number()];
    if (all || item.revision != control->revision()) Apply(model, *control, item);
  }
  PlaceCellEditors(model);
  // Comes after the controls and cell editors are placed, since it measures where they ended up.
  FitCanvasToControls(model);
  window_revision_ = model.revision();
  bool active = sub_ ? sub_->mdiArea() && sub_->mdiArea()->activeSubWindow() == sub_ : top_->isActiveWindow();
  auto focused = items_.find(model.focus);
  // The focus moves only in the active window, so syncing one in the background does not take it
  // away. A widget that already has it is left alone, which avoids needless focus events.
  if (active && focused != items_.end() && focused->second.widget && !focused->second.widget->hasFocus())
    focused->second.widget->setFocus();
}

// A subwindow is activated through its MDI area; a separate window has to be raised and activated
// by itself.
void QtWindow::Activate() {
  if (sub_) {
    if (QMdiArea* area = sub_->mdiArea()) area->setActiveSubWindow(sub_);
  } else {
    top_->raise();
    top_->activateWindow();
  }
}

}  // namespace norvane::ui::qt
