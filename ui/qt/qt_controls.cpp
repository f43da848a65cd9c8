// The widget of each kind of control, and how the model's control is shown
// on it.

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "ui/events.h"
#include "ui/input.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_input.h"
#include "ui/qt/qt_text.h"
#include "ui/window.h"
#include "ui/qt/list_model.h"
#include "ui/qt/qt_window.h"

namespace norvane::ui::qt {
namespace {

// The length an entry picture allows ("@S30" 30), 0 for any.
int PictureLength(const std::string& picture) {
  // A leading '@' is skipped, so "@S30" and "S30" both give 30. An empty picture is fine:
  // picture[0] reads the terminating null and the size test then returns 0, as it does for a bare
  // "S" or "@S".
  size_t start = picture[0] == '@' ? 1 : 0;
  if (picture.size() <= start + 1 || (picture[start] != 'S' && picture[start] != 's')) return 0;
  return std::atoi(picture.c_str() + start + 1);
}

}  // namespace

// Builds the widget on the canvas and wires its signals so that user actions reach the model
// through QtBackend::Input, by window id and control number. Texts, values and position are filled
// in later by Apply. Returns null for toolbar controls and for types that have no widget here.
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
      // textEdited fires for the user's edits but not for setText, so text that Apply puts in the
      // field does not come back as typing.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [input, number](const QString& text) {
        std::string typed = FromQt(text);
        input([number, typed](Window& w) { input::Type(w, number, typed); });
      });
      // Qt emits editingFinished right after returnPressed. Clearing the modified flag here makes
      // the handler below return early, so Enter reaches the program as a key and not as a
      // completed field as well.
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
      // The radio buttons share the canvas as parent, so Qt would let just one of them be on
      // across all groups. With that off, Apply sets each one from the model.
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
      // The pages are added before currentChanged is connected: the first page moves the current
      // index from -1 to 0, which would otherwise be sent as a tab choice.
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
  // The watcher is a child of the widget and goes with it. For a list it is installed after the
  // one made in MakeList, and Qt runs the newest filter first, so alert keys are taken here before
  // the list's own key handling sees them.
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
    // alert is captured by reference and read right after the call, so this relies on Input
    // running the function before it returns. If the control is gone, alert stays false and the
    // key goes on to the widget.
    backend->Input(id, [number, code, &alert](Window& w) {
      Control* control = w.Find(number);
      alert = control && control->HasAlert(code);
      if (alert) input::Key(w, number, code);
    });
    return alert;
  });
  return widget;
}

// A width or height of 0 or less means the widget's own size hint. A thumb that is not hidden is
// taken out of the control's width: at 200 pixels with a thumb of 16, the widget gets 184 and the
// thumb starts 184 to the right of the control's left edge. Apply therefore sets the thumb's
// visibility before it calls this.
void QtWindow::Place(Control& control, QWidget* widget, QScrollBar* thumb) {
  QSize natural = widget->sizeHint();
  int width = control.width > 0 ? units_.X(control.width) : natural.width();
  int height = control.height > 0 ? units_.Y(control.height) : natural.height();
  int thumb_width = thumb && !thumb->isHidden() ? thumb->sizeHint().width() : 0;
  widget->setGeometry(units_.X(control.x), units_.Y(control.y), std::max(1, width - thumb_width), height);
  if (thumb) thumb->setGeometry(units_.X(control.x) + width - thumb_width, units_.Y(control.y), thumb_width, height);
}

// Brings one item in line with the model. The branches find the widget's kind by cast, so
// QPushButton has to be tried before its base QAbstractButton, which stands for check boxes and
// radio buttons further down. The revision is stored last because the list branch compares it with
// the old one.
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
    // Setting equal text again would still move the cursor to the end and drop the selection while
    // the user types.
    if (edit->text() != shown) edit->setText(shown);
    edit->setReadOnly(control.read_only);
    // A cursor request is 1-based and used once: 1 puts the cursor before the first character, and
    // the reset to 0 keeps later calls from moving it again. It follows setText, which moves the
    // cursor to the end.
    if (control.cursor > 0) {
      edit->setCursorPosition(control.cursor - 1);
      control.cursor = 0;
    }
  } else if (auto* text_edit = qobject_cast<QPlainTextEdit*>(widget)) {
    QString shown = ToQt(control.screen_text);
    // Here the comparison also keeps textChanged, which setPlainText fires, from reporting
    // unchanged text as typing.
    if (text_edit->toPlainText() != shown) text_edit->setPlainText(shown);
    text_edit->setReadOnly(control.read_only);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (control.type() == ControlType::kImage) {
      // 40 by 24 pixels gives a side of 24; anything under 16, such as a size left at 0, gives 16.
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
      // Tabs are hidden, not removed, so their indexes keep matching the tab numbers and
      // control.selected.
      tabs->setTabVisible(static_cast<int>(i), !tab->hidden);
    }
    if (control.selected >= 1 && control.selected <= tabs->count()) tabs->setCurrentIndex(control.selected - 1);
  } else if (auto* progress = qobject_cast<QProgressBar*>(widget)) {
    // std::clamp needs low <= high, so a range of 10 to 5 is treated as 10 to 10 and the value
    // becomes 10.
    progress->setRange(control.range_low, std::max(control.range_low, control.range_high));
    progress->setValue(std::clamp(control.progress, control.range_low, std::max(control.range_low, control.range_high)));
  } else if (auto* view = qobject_cast<QTableView*>(widget)) {
    // Rows and column widths are redone when the revision has changed; otherwise a width the user
    // dragged is kept.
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

}  // namespace norvane::ui::qt
