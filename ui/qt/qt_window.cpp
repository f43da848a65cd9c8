#include "ui/qt/qt_window.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "ui/events.h"
#include "ui/input.h"
#include "ui/qt/icons.h"
#include "ui/qt/list_model.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_text.h"
#include "ui/window.h"

namespace norvane::ui::qt {
namespace {

// Watches a widget's events; answering true swallows the event.
class Watcher : public QObject {
 public:
  Watcher(QObject* watched, std::function<bool(QEvent*)> handle) : QObject(watched), handle_(std::move(handle)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override { return handle_(event); }

 private:
  std::function<bool(QEvent*)> handle_;
};

// The client area of a window: it asks for the window's size in dialog units.
class Canvas : public QWidget {
 public:
  explicit Canvas(QSize hint) : hint_(hint) {}
  QSize sizeHint() const override { return hint_; }

 private:
  QSize hint_;
};

// Draws the line at the right border of the columns that have one.
class BorderDelegate : public QStyledItemDelegate {
 public:
  BorderDelegate(const ListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const auto& columns = model_.format().columns;
    if (index.column() < static_cast<int>(columns.size()) && columns[index.column()].right_border) {
      painter->save();
      painter->setPen(QColor(0xC8, 0xC8, 0xC8));
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  const ListModel& model_;
};

int Modifiers(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= key::kShift;
  if (modifiers & Qt::ControlModifier) bits |= key::kCtrl;
  if (modifiers & Qt::AltModifier) bits |= key::kAlt;
  return bits;
}

// The virtual-key code of a Qt key, 0 for keys the program has no code for.
int VirtualKey(int qt_key) {
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return key::kA + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return key::k0 + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return key::kF1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace: return key::kBackspace;
    case Qt::Key_Tab: return key::kTab;
    case Qt::Key_Return: case Qt::Key_Enter: return key::kEnter;
    case Qt::Key_Escape: return key::kEsc;
    case Qt::Key_Space: return key::kSpace;
    case Qt::Key_PageUp: return key::kPgUp;
    case Qt::Key_PageDown: return key::kPgDn;
    case Qt::Key_End: return key::kEnd;
    case Qt::Key_Home: return key::kHome;
    case Qt::Key_Left: return key::kLeft;
    case Qt::Key_Up: return key::kUp;
    case Qt::Key_Right: return key::kRight;
    case Qt::Key_Down: return key::kDown;
    case Qt::Key_Insert: return key::kInsert;
    case Qt::Key_Delete: return key::kDelete;
    case Qt::Key_Apostrophe: return key::kQuote;
    default: return 0;
  }
}

int MouseCode(Qt::MouseButton button, QEvent::Type type) {
  int base = button == Qt::RightButton ? key::kRightPress : button == Qt::MiddleButton ? key::kMiddlePress
                                                                                       : key::kLeftPress;
  if (type == QEvent::MouseButtonDblClick) return base + 4;
  if (type == QEvent::MouseButtonRelease) return base + 128;
  return base;
}

// The length an entry picture allows ("@S30" 30), 0 for any.
int PictureLength(const std::string& picture) {
  size_t start = picture[0] == '@' ? 1 : 0;
  if (picture.size() <= start + 1 || (picture[start] != 'S' && picture[start] != 's')) return 0;
  return std::atoi(picture.c_str() + start + 1);
}

bool IsContainer(ControlType type) {
  switch (type) {
    case ControlType::kSheet: case ControlType::kGroup: case ControlType::kOption:
    case ControlType::kBox: case ControlType::kPanel: case ControlType::kRegion:
      return true;
    default:
      return false;
  }
}

}  // namespace

QtWindow::QtWindow(QtBackend& backend, Window& model, QMdiArea* area)
    : backend_(backend), id_(model.id()), units_(model.font) {
  if (model.kind() == WindowKind::kFrame)
    BuildFrame(model);
  else
    BuildWindow(model, area);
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
  canvas_ = own_area_;
  toolbar_ = main_->addToolBar(QStringLiteral("Toolbar"));
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 16));
  main_->statusBar()->showMessage(QString());
  main_->resize(units_.X(model.width), units_.Y(model.height));
  if (model.x >= 0 && model.y >= 0) main_->move(units_.X(model.x), units_.Y(model.y));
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
    event->ignore();
    backend->Input(id, [](Window& window) { input::RequestClose(window); });
    return true;
  });
  // The frame's size is its whole window's.
  WatchGeometry(main_);
}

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
  if (has_menu) layout->setMenuBar(new QMenuBar(container));
  if (has_toolbar) {
    toolbar_ = new QToolBar(container);
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);
  }
  QSize size(units_.X(model.width), units_.Y(model.height));
  canvas_ = new Canvas(size);
  layout->addWidget(canvas_, 1);
  if (!model.resize) canvas_->setFixedSize(size);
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
    if (QWidget* frame = backend_.FrameWidget()) container->setParent(frame, Qt::Window);
    container->setWindowIcon(ResourceIcon("app"));
    top_ = container;
    new Watcher(container, on_close);
  }
  top_->adjustSize();
  if (model.x >= 0 && model.y >= 0) top_->move(units_.X(model.x), units_.Y(model.y));
  WatchGeometry(canvas_);
}

void QtWindow::WatchGeometry(QWidget* client) {
  int id = id_;
  QtBackend* backend = &backend_;
  DialogUnits units = units_;
  new Watcher(client, [backend, id, units, client](QEvent* event) {
    if (event->type() == QEvent::Resize) {
      QSize size = client->size();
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

void QtWindow::BuildControls(Window& model) {
  for (auto& [number, item] : items_) {
    if (item.action && !item.widget) delete item.action.data();
    delete item.widget.data();
    delete item.thumb.data();
  }
  items_.clear();
  QMenuBar* bar = main_ ? main_->menuBar() : top_->findChild<QMenuBar*>();
  if (bar) bar->clear();
  if (toolbar_) toolbar_->clear();

  std::map<int, QMenu*> menus;
  for (const auto& owned : model.controls()) {
    Control& control = *owned;
    Item& item = items_[control.number()];
    if (control.IsMenuEntry()) {
      if (!bar) continue;
      auto parent = menus.find(control.parent);
      QMenu* menu = parent == menus.end() ? nullptr : parent->second;
      QString text = ToQt(control.text);
      if (control.type() == ControlType::kMenu) {
        QMenu* created = menu ? menu->addMenu(text) : bar->addMenu(text);
        menus[control.number()] = created;
        item.action = created->menuAction();
      } else if (control.text.empty() || control.text == "-") {
        item.action = menu ? menu->addSeparator() : bar->addSeparator();
      } else {
        item.action = menu ? menu->addAction(text) : bar->addAction(text);
        int number = control.number();
        QtBackend* backend = &backend_;
        int id = id_;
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
    Item& item = items_[control->number()];
    if (item.widget && !IsContainer(control->type()) && !control->in_toolbar) item.widget->raise();
    if (item.thumb) item.thumb->raise();
  }
  // A prompt's mnemonic moves the focus to the control after it.
  for (const auto& control : model.controls()) {
    if (control->type() != ControlType::kPrompt) continue;
    auto* label = qobject_cast<QLabel*>(items_[control->number()].widget.data());
    int next = model.NextField(control->number());
    if (label && next && items_[next].widget) label->setBuddy(items_[next].widget);
  }
  for (const auto& control : model.controls()) Apply(model, *control, items_[control->number()]);
  window_revision_ = 0;
}

void QtWindow::BuildToolbar(Window& model) {
  if (!toolbar_) return;
  std::vector<Control*> buttons;
  for (const auto& control : model.controls())
    if (control->in_toolbar && !control->IsMenuEntry()) buttons.push_back(control.get());
  std::stable_sort(buttons.begin(), buttons.end(), [](Control* a, Control* b) { return a->x < b->x; });
  int last_end = -1;
  for (Control* control : buttons) {
    // A gap wider than a few units between neighbours separates button groups.
    if (last_end >= 0 && control->x - last_end > 2) toolbar_->addSeparator();
    last_end = control->x + std::max(control->width, 16);
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    int number = control->number();
    QtBackend* backend = &backend_;
    int id = id_;
    QObject::connect(button, &QToolButton::clicked, button,
                     [backend, id, number] { backend->Input(id, [number](Window& w) { input::Press(w, number); }); });
    Item& item = items_[number];
    item.action = toolbar_->addWidget(button);
    item.widget = button;
  }
}

QWidget* QtWindow::MakeWidget(Window& model, Control& control, Item& item) {
  if (control.in_toolbar) return nullptr;  // made with the toolbar
  QtBackend* backend = &backend_;
  int id = id_;
  int number = control.number();
  auto input = [backend, id](std::function<void(Window&)> act) { backend->Input(id, act); };
  QWidget* widget = nullptr;
  switch (control.type()) {
    case ControlType::kButton: {
      auto* button = new QPushButton(canvas_);
      QObject::connect(button, &QPushButton::clicked, button,
                       [input, number] { input([number](Window& w) { input::Press(w, number); }); });
      widget = button;
      break;
    }
    case ControlType::kEntry: case ControlType::kSpin: case ControlType::kCombo:
    case ControlType::kDropCombo: case ControlType::kDropList: {
      auto* edit = new QLineEdit(canvas_);
      if (int length = PictureLength(control.picture)) edit->setMaxLength(length);
      QObject::connect(edit, &QLineEdit::textEdited, edit, [input, number](const QString& text) {
        std::string typed = FromQt(text);
        input([number, typed](Window& w) { input::Type(w, number, typed); });
      });
      QObject::connect(edit, &QLineEdit::returnPressed, edit, [input, number, edit] {
        edit->setModified(false);
        input([number](Window& w) { input::Key(w, number, key::kEnter); });
      });
      QObject::connect(edit, &QLineEdit::editingFinished, edit, [input, number, edit] {
        if (!edit->isModified()) return;
        edit->setModified(false);
        input([number](Window& w) { input::Complete(w, number); });
      });
      widget = edit;
      break;
    }
    case ControlType::kText: {
      auto* text = new QPlainTextEdit(canvas_);
      QObject::connect(text, &QPlainTextEdit::textChanged, text, [input, number, text] {
        std::string typed = FromQt(text->toPlainText());
        input([number, typed](Window& w) { input::Type(w, number, typed); });
      });
      widget = text;
      break;
    }
    case ControlType::kPrompt: case ControlType::kString: case ControlType::kImageText:
    case ControlType::kImage:
      widget = new QLabel(canvas_);
      break;
    case ControlType::kCheck: case ControlType::kRadio: {
      QAbstractButton* button = control.type() == ControlType::kCheck
                                    ? static_cast<QAbstractButton*>(new QCheckBox(canvas_))
                                    : static_cast<QAbstractButton*>(new QRadioButton(canvas_));
      button->setAutoExclusive(false);
      QObject::connect(button, &QAbstractButton::clicked, button,
                       [input, number] { input([number](Window& w) { input::Toggle(w, number); }); });
      widget = button;
      break;
    }
    case ControlType::kOption: case ControlType::kGroup:
      widget = new QGroupBox(canvas_);
      break;
    case ControlType::kList:
      widget = MakeList(control, item);
      break;
    case ControlType::kSheet: {
      auto* tabs = new QTabWidget(canvas_);
      for (int tab : model.TabsOf(number)) tabs->addTab(new QWidget, ToQt(model.Find(tab)->text));
      QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [input, number](int index) {
        input([number, index](Window& w) { input::ChooseTab(w, number, index + 1); });
      });
      widget = tabs;
      break;
    }
    case ControlType::kProgress:
      widget = new QProgressBar(canvas_);
      break;
    case ControlType::kBox: case ControlType::kPanel: case ControlType::kRegion: case ControlType::kLine: {
      auto* frame = new QFrame(canvas_);
      frame->setFrameShape(control.type() == ControlType::kLine     ? QFrame::HLine
                           : control.type() == ControlType::kRegion ? QFrame::NoFrame
                                                                    : QFrame::StyledPanel);
      widget = frame;
      break;
    }
    default:
      return nullptr;
  }
  new Watcher(widget, [backend, id, number](QEvent* event) {
    if (event->type() == QEvent::FocusIn)
      backend->Input(id, [number](Window& w) { input::Focus(w, number); });
    if (event->type() != QEvent::KeyPress) return false;
    // The control's alert keys go to the program instead of the control.
    auto* key_event = static_cast<QKeyEvent*>(event);
    int code = VirtualKey(key_event->key());
    if (code == 0) return false;
    code |= Modifiers(key_event->modifiers());
    bool alert = false;
    backend->Input(id, [number, code, &alert](Window& w) {
      Control* control = w.Find(number);
      alert = control && control->HasAlert(code);
      if (alert) input::Key(w, number, code);
    });
    return alert;
  });
  return widget;
}

QWidget* QtWindow::MakeList(Control& control, Item& item) {
  auto* view = new QTableView(canvas_);
  item.model = new ListModel(backend_, id_, control.number(), view);
  view->setModel(item.model);
  view->setItemDelegate(new BorderDelegate(*item.model, view));
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(QFontMetrics(units_.font()).height() + 3);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setStretchLastSection(false);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setTabKeyNavigation(false);
  view->setFocusPolicy(Qt::StrongFocus);
  view->setHorizontalScrollBarPolicy(control.hscroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // A list that pages through its data itself keeps a thumb of its own.
  view->setVerticalScrollBarPolicy(control.imm ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  QtBackend* backend = &backend_;
  int id = id_;
  int number = control.number();
  auto input = [backend, id](std::function<void(Window&)> act) { backend->Input(id, act); };
  if (control.imm) {
    auto* thumb = new QScrollBar(Qt::Vertical, canvas_);
    thumb->setRange(0, 100);
    thumb->setPageStep(10);
    QObject::connect(thumb, &QScrollBar::actionTriggered, thumb, [input, number](int action) {
      int code = action == QAbstractSlider::SliderSingleStepAdd   ? key::kDown
                 : action == QAbstractSlider::SliderSingleStepSub ? key::kUp
                 : action == QAbstractSlider::SliderPageStepAdd   ? key::kPgDn
                 : action == QAbstractSlider::SliderPageStepSub   ? key::kPgUp
                                                                  : 0;
      if (code) input([number, code](Window& w) { input::Key(w, number, code); });
    });
    QObject::connect(thumb, &QScrollBar::sliderReleased, thumb, [input, number, thumb] {
      int position = thumb->value();
      input([number, position](Window& w) { input::DragThumb(w, number, position); });
    });
    item.thumb = thumb;
  }
  bool imm = control.imm;
  new Watcher(view, [input, number](QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key_event = static_cast<QKeyEvent*>(event);
    int code = VirtualKey(key_event->key());
    if (code == 0 || code == key::kTab) return false;
    code |= Modifiers(key_event->modifiers());
    QString text = key_event->text();
    int key_char = text.size() == 1 ? static_cast<unsigned char>(FromQt(text)[0]) : 0;
    input([number, code, key_char](Window& w) { input::Key(w, number, code, key_char); });
    return true;
  });
  new Watcher(view->viewport(), [input, number, view, imm, this](QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QModelIndex index = view->indexAt(mouse->position().toPoint());
        int row = index.isValid() ? index.row() + 1 : 0;
        int column = index.isValid() ? index.column() + 1 : 0;
        int code = MouseCode(mouse->button(), event->type()) | Modifiers(mouse->modifiers());
        input([=](Window& w) { input::ClickRow(w, number, row, column, code); });
        return false;
      }
      case QEvent::Wheel: {
        if (!imm) return false;
        int code = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? key::kUp : key::kDown;
        input([number, code](Window& w) { input::Key(w, number, code); });
        return true;
      }
      case QEvent::Resize: {
        int rows = std::max(1, view->viewport()->height() / view->verticalHeader()->defaultSectionSize());
        input([number, rows](Window& w) { input::ListRows(w, number, rows); });
        return false;
      }
      default:
        return false;
    }
  });
  return view;
}

void QtWindow::Place(Control& control, QWidget* widget, QScrollBar* thumb) {
  QSize natural = widget->sizeHint();
  int width = control.width > 0 ? units_.X(control.width) : natural.width();
  int height = control.height > 0 ? units_.Y(control.height) : natural.height();
  int thumb_width = thumb && !thumb->isHidden() ? thumb->sizeHint().width() : 0;
  widget->setGeometry(units_.X(control.x), units_.Y(control.y), std::max(1, width - thumb_width), height);
  if (thumb) thumb->setGeometry(units_.X(control.x) + width - thumb_width, units_.Y(control.y), thumb_width, height);
}

void QtWindow::Apply(Window& model, Control& control, Item& item) {
  QString text = ToQt(control.text);
  QIcon icon = control.icon.empty() ? QIcon() : ResourceIcon(control.icon);
  bool visible = model.IsVisible(control);
  if (control.IsMenuEntry() || control.in_toolbar) {
    if (!item.action) return;
    if (control.IsMenuEntry() && control.type() == ControlType::kItem && !text.isEmpty() && text != "-")
      item.action->setText(text);
    item.action->setEnabled(!control.disabled);
    item.action->setVisible(!control.hidden);
    item.action->setStatusTip(ToQt(control.msg));
    if (auto* button = qobject_cast<QToolButton*>(item.widget.data())) {
      button->setIcon(icon);
      if (icon.isNull()) button->setText(text);
      button->setToolTip(WithoutMnemonic(ToQt(control.tip.empty() ? control.text : control.tip)));
      button->setStatusTip(ToQt(control.msg.empty() ? control.tip : control.msg));
    }
    item.revision = control.revision();
    return;
  }
  QWidget* widget = item.widget;
  if (!widget) return;
  widget->setEnabled(!control.disabled);
  widget->setToolTip(ToQt(control.tip));
  widget->setStatusTip(ToQt(control.msg));
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(text);
    button->setIcon(icon);
    button->setDefault(control.is_default);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    QString shown = ToQt(control.screen_text);
    if (edit->text() != shown) edit->setText(shown);
    edit->setReadOnly(control.read_only);
    if (control.cursor > 0) {
      edit->setCursorPosition(control.cursor - 1);
      control.cursor = 0;
    }
  } else if (auto* text_edit = qobject_cast<QPlainTextEdit*>(widget)) {
    QString shown = ToQt(control.screen_text);
    if (text_edit->toPlainText() != shown) text_edit->setPlainText(shown);
    text_edit->setReadOnly(control.read_only);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (control.type() == ControlType::kImage) {
      int side = std::max(16, std::min(units_.X(control.width), units_.Y(control.height)));
      label->setPixmap(icon.pixmap(side, side));
    } else {
      label->setText(label->buddy() ? text : WithoutMnemonic(text));
    }
  } else if (auto* check = qobject_cast<QAbstractButton*>(widget)) {
    check->setText(text);
    bool checked = control.selected != 0;
    if (control.type() == ControlType::kRadio) {
      Control* option = model.Find(control.parent);
      checked = option && option->selected == model.RadioIndex(control);
    }
    check->setChecked(checked);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(WithoutMnemonic(text));
  } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    std::vector<int> tab_numbers = model.TabsOf(control.number());
    for (size_t i = 0; i < tab_numbers.size() && static_cast<int>(i) < tabs->count(); ++i) {
      Control* tab = model.Find(tab_numbers[i]);
      tabs->setTabText(static_cast<int>(i), ToQt(tab->text));
      tabs->setTabVisible(static_cast<int>(i), !tab->hidden);
    }
    if (control.selected >= 1 && control.selected <= tabs->count()) tabs->setCurrentIndex(control.selected - 1);
  } else if (auto* progress = qobject_cast<QProgressBar*>(widget)) {
    progress->setRange(control.range_low, std::max(control.range_low, control.range_high));
    progress->setValue(std::clamp(control.progress, control.range_low, std::max(control.range_low, control.range_high)));
  } else if (auto* view = qobject_cast<QTableView*>(widget)) {
    if (item.revision != control.revision()) {
      item.model->Refresh(control);
      const auto& columns = item.model->format().columns;
      for (size_t i = 0; i < columns.size(); ++i) {
        view->horizontalHeader()->resizeSection(static_cast<int>(i), units_.X(columns[i].width));
        view->horizontalHeader()->setSectionResizeMode(
            static_cast<int>(i), columns[i].resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
      }
    }
    if (control.selected >= 1 && control.selected <= item.model->rowCount()) {
      QModelIndex index = item.model->index(control.selected - 1, 0);
      view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      view->scrollTo(index);
    } else {
      view->selectionModel()->clearSelection();
    }
    if (item.thumb) {
      item.thumb->setVisible(control.vscroll && visible);
      if (!item.thumb->isSliderDown()) item.thumb->setValue(control.vscroll_pos);
    }
  }
  widget->setVisible(visible);
  Place(control, widget, item.thumb);
  item.revision = control.revision();
}

void QtWindow::ApplyWindow(Window& model, bool dialog_open) {
  QString caption = ToQt(model.caption);
  if (top_->windowTitle() != caption) top_->setWindowTitle(caption);
  if (model.kind() != WindowKind::kFrame) {
    QWidget* content = sub_ ? sub_->widget() : top_.data();
    content->setEnabled(!model.blocked && !dialog_open);
    if (model.resize) {
      canvas_->setMinimumSize(units_.X(model.min_width), units_.Y(model.min_height));
      if (model.max_width > 0 && model.max_height > 0)
        canvas_->setMaximumSize(units_.X(model.max_width), units_.Y(model.max_height));
    }
  }
  // A size the program set (one the user made is in the model already).
  QWidget* sized = main_ ? main_.data() : canvas_.data();
  QSize wanted(units_.X(model.width), units_.Y(model.height));
  bool differs = units_.UnitsX(sized->width()) != model.width || units_.UnitsY(sized->height()) != model.height;
  if (differs && !model.maximized && !model.iconized) {
    if (main_ || model.resize) {
      top_->resize(top_->size() + wanted - sized->size());
    } else {
      canvas_->setFixedSize(wanted);
      top_->adjustSize();
    }
  }
  if (model.x >= 0 && model.y >= 0 && !model.maximized &&
      (units_.UnitsX(top_->x()) != model.x || units_.UnitsY(top_->y()) != model.y))
    top_->move(units_.X(model.x), units_.Y(model.y));
  if (model.maximized != shown_maximized_ || model.iconized != shown_iconized_) {
    if (model.iconized) top_->showMinimized();
    else if (model.maximized) top_->showMaximized();
    else top_->showNormal();
    shown_maximized_ = model.maximized;
    shown_iconized_ = model.iconized;
  }
}

void QtWindow::Sync(Window& model, bool dialog_open) {
  std::vector<int> structure = Structure(model);
  if (structure != structure_) {
    structure_ = std::move(structure);
    BuildControls(model);
  }
  bool all = model.revision() != window_revision_;
  ApplyWindow(model, dialog_open);
  for (const auto& control : model.controls()) {
    Item& item = items_[control->number()];
    if (all || item.revision != control->revision()) Apply(model, *control, item);
  }
  window_revision_ = model.revision();
  bool active = sub_ ? sub_->mdiArea() && sub_->mdiArea()->activeSubWindow() == sub_ : top_->isActiveWindow();
  auto focused = items_.find(model.focus);
  if (active && focused != items_.end() && focused->second.widget && !focused->second.widget->hasFocus())
    focused->second.widget->setFocus();
}

void QtWindow::Activate() {
  if (sub_) {
    if (QMdiArea* area = sub_->mdiArea()) area->setActiveSubWindow(sub_);
  } else {
    top_->raise();
    top_->activateWindow();
  }
}

}  // namespace norvane::ui::qt
