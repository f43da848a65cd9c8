/*
 * Builds Qt widgets for the model's controls and keeps them showing the model's state.
 * WidgetKindOf picks one shared kind object for a control type; its Make creates the widget and
 * connects its signals, and its Show later writes the control's values to the widget kept in the
 * ControlItem. Make has to come first, because Show casts that widget to the class Make created.
 * Input travels the other way: a signal handler holds a copy of the InputSender and the control's
 * number, and sends a function that QtBackend::Input runs on the window's model. Some writes in
 * Show raise the same signals as the user does, and Input ignores those while the screen is
 * changing the widgets.
 */
#include "ui/qt/qt_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>

#include "ui/events.h"
#include "ui/input.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/qt/qt_text.h"
#include "ui/window.h"

namespace norvane::ui::qt {
namespace {

// The length an entry picture allows ("@S30" 30), 0 for any.
int PictureLength(const std::string& picture) {
  // For "@S30" the '@' is skipped, 'S' is found at index 1 and atoi reads "30" from index 2. An
  // empty picture is fine: picture[0] is then the terminating null, and the size test returns 0. A
  // lone "S" has no digits to read and returns 0 as well.
  size_t start = picture[0] == '@' ? 1 : 0;
  if (picture.size() <= start + 1 || (picture[start] != 'S' && picture[start] != 's')) return 0;
  return std::atoi(picture.c_str() + start + 1);
}

// A push button whose click presses the control in the model.
class ButtonKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem&) const override {
    auto* button = new QPushButton(place.canvas);
    int number = control.number();
    InputSender input = place.input;
    // The button is also the connection's context object, so Qt drops the handler together with
    // the widget.
    QObject::connect(button, &QPushButton::clicked, button,
                     [input, number] { input([number](Window& w) { input::Press(w, number); }); });
    return button;
  }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    auto* button = static_cast<QPushButton*>(item.widget.data());
    button->setText(ToQt(control.text));
    // A control without an icon gives a null QIcon, which also clears one shown earlier.
    button->setIcon(ControlIcon(control));
    button->setDefault(control.is_default);
  }
};

// Entries, spin boxes and combos: a line of text.
class EntryKind : public WidgetKind {
 public:
  // Sends three kinds of input: each edit as Type, the Enter key as Key, and leaving a changed
  // entry as Complete.
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem&) const override {
    auto* edit = new QLineEdit(place.canvas);
    if (int length = PictureLength(control.picture)) edit->setMaxLength(length);
    int number = control.number();
    InputSender input = place.input;
    // Qt emits textEdited for the user's edits but not for setText, so the text Show writes does
    // not come back as typing.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [input, number](const QString& text) {
      std::string typed = FromQt(text);
      input([number, typed](Window& w) { input::Type(w, number, typed); });
    });
    // Qt emits returnPressed before editingFinished. Clearing the modified mark here makes the
    // handler below return early, so Enter sends the key alone and not a Complete after it.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [input, number, edit] {
      edit->setModified(false);
      input([number](Window& w) { input::Key(w, number, key::kEnter); });
    });
    // This signal also comes when the entry loses the focus. The modified mark limits Complete to
    // text the user has changed, and clearing it keeps the next loss of focus from completing the
    // same text again.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [input, number, edit] {
      if (!edit->isModified()) return;
      edit->setModified(false);
      input([number](Window& w) { input::Complete(w, number); });
    });
    return edit;
  }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    auto* edit = static_cast<QLineEdit*>(item.widget.data());
    QString shown = ToQt(control.screen_text);
    // setText moves the cursor to the end and resets the modified mark and the undo history, so it
    // is called only when the text really differs; otherwise each refresh would disturb someone
    // typing.
    if (edit->text() != shown) edit->setText(shown);
    edit->setReadOnly(control.read_only);
    // The model's cursor is a request that counts from 1: 3 puts the cursor at Qt's position 2. It
    // is set back to 0 once served, so that later refreshes leave the user's cursor alone.
    if (control.cursor > 0) {
      edit->setCursorPosition(control.cursor - 1);
      control.cursor = 0;
    }
  }
};

// Text of several lines; every change sends the whole text to the model.
class TextKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem&) const override {
    auto* text = new QPlainTextEdit(place.canvas);
    int number = control.number();
    InputSender input = place.input;
    // Unlike textEdited, textChanged is also emitted when Show calls setPlainText. That echo is
    // dropped by QtBackend::Input, which ignores input while the screen updates the widgets.
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [input, number, text] {
      std::string typed = FromQt(text->toPlainText());
      input([number, typed](Window& w) { input::Type(w, number, typed); });
    });
    return text;
  }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    auto* text = static_cast<QPlainTextEdit*>(item.widget.data());
    QString shown = ToQt(control.screen_text);
    // Replacing the text would lose the cursor position and undo history, so equal text is left in
    // place.
    if (text->toPlainText() != shown) text->setPlainText(shown);
    text->setReadOnly(control.read_only);
  }
};

// Prompts and strings. A prompt with a buddy keeps its mnemonic.
class LabelKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control&, ControlItem&) const override { return new QLabel(place.canvas); }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    auto* label = static_cast<QLabel*>(item.widget.data());
    QString text = ToQt(control.text);
    // QLabel draws an '&' literally when it has no buddy, so the marker is taken out. The buddy is
    // looked up at each Show, so one set after Make counts from the next Show on.
    label->setText(label->buddy() ? text : WithoutMnemonic(text));
  }
};

// An image: the control's icon, as large as its box allows; an image whose
// text names a page file shows that page, drawn afresh at the box's size
// (and the screen's pixel ratio) so that it is sharp at every zoom.
class ImageKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control&, ControlItem&) const override { return new QLabel(place.canvas); }
  void Show(const WidgetPlace& place, Control& control, ControlItem& item) const override {
    auto* label = static_cast<QLabel*>(item.widget.data());
    if (!control.text.empty()) {
      // At a ratio of 1.5, a box of 200 by 100 pixels gets a page drawn at 300 by 150. Setting the
      // ratio on the image then makes it take up 200 by 100 again; without that it would come out
      // half as large again as its box.
      const qreal ratio = label->devicePixelRatioF();
      const int width = place.units.X(control.width), height = place.units.Y(control.height);
      QImage page = RenderPageFile(control.text, static_cast<int>(width * ratio), static_cast<int>(height * ratio));
      page.setDevicePixelRatio(ratio);
      label->setFrameShape(QFrame::Box);
      label->setPixmap(QPixmap::fromImage(page));
      return;
    }
    // The icon is square and follows the shorter side, but is at least 16: a box of 40 by 24
    // pixels gives 24, one of 10 by 8 gives 16.
    int side = std::max(16, std::min(place.units.X(control.width), place.units.Y(control.height)));
    label->setPixmap(ControlIcon(control).pixmap(side, side));
  }
};

// Check boxes and radios; the model, not Qt, decides which radio is on.
class ToggleKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem&) const override {
    QAbstractButton* button = MakeButton(place.canvas);
    // Radio buttons with the same parent exclude each other by default, and these share the
    // canvas, so radios of different options would switch each other off. Qt also refuses to
    // uncheck the checked button of such a group, which Show must be able to do.
    button->setAutoExclusive(false);
    int number = control.number();
    InputSender input = place.input;
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [input, number] { input([number](Window& w) { input::Toggle(w, number); }); });
    return button;
  }
  void Show(const WidgetPlace& place, Control& control, ControlItem& item) const override {
    auto* button = static_cast<QAbstractButton*>(item.widget.data());
    button->setText(ToQt(control.text));
    // Replaces whatever state the click gave the button with the model's. setChecked does not emit
    // clicked, so no input follows.
    button->setChecked(IsOn(place.model, control));
  }

 protected:
  // The subclasses supply the Qt class here, and in IsOn how the state is read from the model.
  virtual QAbstractButton* MakeButton(QWidget* parent) const = 0;
  virtual bool IsOn(const Window& model, const Control& control) const = 0;
};

class CheckKind : public ToggleKind {
  QAbstractButton* MakeButton(QWidget* parent) const override { return new QCheckBox(parent); }
  bool IsOn(const Window&, const Control& check) const override { return check.selected != 0; }
};

// A radio's state is not its own: the parent option stores which one is selected. With 2 stored
// there, only the radio whose RadioIndex is 2 is on; a radio whose parent is not found is off.
class RadioKind : public ToggleKind {
  QAbstractButton* MakeButton(QWidget* parent) const override { return new QRadioButton(parent); }
  bool IsOn(const Window& model, const Control& radio) const override {
    const Control* option = model.Find(radio.parent);
    return option && option->selected == model.RadioIndex(radio);
  }
};

// Options and groups: a titled box around their controls.
class GroupKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control&, ControlItem&) const override { return new QGroupBox(place.canvas); }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    // QGroupBox would make a shortcut of an '&' in its title.
    static_cast<QGroupBox*>(item.widget.data())->setTitle(WithoutMnemonic(ToQt(control.text)));
  }
  bool Contains() const override { return true; }
};

// A sheet: a tab per tab control of the sheet.
class SheetKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem&) const override {
    auto* tabs = new QTabWidget(place.canvas);
    int number = control.number();
    InputSender input = place.input;
    // The pages stay empty, as widgets are made on the canvas. The tabs are added before the
    // signal is connected because the first addTab emits currentChanged, which is not the user's
    // choice.
    for (int tab : place.model.TabsOf(number)) tabs->addTab(new QWidget, ToQt(place.model.Find(tab)->text));
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [input, number](int index) {
      input([number, index](Window& w) { input::ChooseTab(w, number, index + 1); });
    });
    return tabs;
  }
  void Show(const WidgetPlace& place, Control& control, ControlItem& item) const override {
    auto* tabs = static_cast<QTabWidget*>(item.widget.data());
    std::vector<int> tab_numbers = place.model.TabsOf(control.number());
    // Tabs are matched by position, in the order Make added them. The second bound keeps the index
    // valid when the model lists more tabs than the widget has.
    for (size_t i = 0; i < tab_numbers.size() && static_cast<int>(i) < tabs->count(); ++i) {
      Control* tab = place.model.Find(tab_numbers[i]);
      tabs->setTabText(static_cast<int>(i), ToQt(tab->text));
      tabs->setTabVisible(static_cast<int>(i), !tab->hidden);
    }
    // The model counts tabs from 1 and Qt from 0. A selection of 0 or past the last tab leaves the
    // current one showing.
    if (control.selected >= 1 && control.selected <= tabs->count()) tabs->setCurrentIndex(control.selected - 1);
  }
  bool Contains() const override { return true; }
};

class ProgressKind : public WidgetKind {
 public:
  QWidget* Make(const WidgetPlace& place, Control&, ControlItem&) const override {
    return new QProgressBar(place.canvas);
  }
  void Show(const WidgetPlace&, Control& control, ControlItem& item) const override {
    auto* progress = static_cast<QProgressBar*>(item.widget.data());
    // Keeps the upper end from falling below the lower one, which std::clamp requires: a range of
    // 10 to 5 becomes 10 to 10. For 0 to 0 Qt shows a busy indicator.
    int high = std::max(control.range_low, control.range_high);
    progress->setRange(control.range_low, high);
    progress->setValue(std::clamp(control.progress, control.range_low, high));
  }
};

// Boxes, panels, regions and lines: a frame of a fixed shape.
class FrameKind : public WidgetKind {
 public:
  FrameKind(QFrame::Shape shape, bool contains) : shape_(shape), contains_(contains) {}
  QWidget* Make(const WidgetPlace& place, Control&, ControlItem&) const override {
    auto* frame = new QFrame(place.canvas);
    frame->setFrameShape(shape_);
    return frame;
  }
  // The frame takes nothing from the control, so there is nothing to refresh.
  void Show(const WidgetPlace&, Control&, ControlItem&) const override {}
  bool Contains() const override { return contains_; }

 private:
  QFrame::Shape shape_;
  bool contains_;
};

}  // namespace

QIcon ControlIcon(const Control& control) {
  return control.icon.empty() ? QIcon() : ResourceIcon(control.icon);
}

// The window goes by its id and not by a pointer, so a handler that fires after the window has
// closed is ignored.
void InputSender::operator()(const std::function<void(Window&)>& input) const { backend->Input(window_id, input); }

const WidgetKind* WidgetKindOf(ControlType type) {
  // Built once, at the first call, and shared by all windows, so a kind must not keep anything
  // about a single control.
  static const ButtonKind button;
  static const EntryKind entry;
  static const TextKind text;
  static const LabelKind label;
  static const ImageKind image;
  static const CheckKind check;
  static const RadioKind radio;
  static const GroupKind group;
  static const SheetKind sheet;
  static const ProgressKind progress;
  static const FrameKind panel(QFrame::StyledPanel, true), region(QFrame::NoFrame, true), line(QFrame::HLine, false);
  switch (type) {
    case ControlType::kButton: return &button;
    case ControlType::kEntry: case ControlType::kSpin: case ControlType::kCombo:
    case ControlType::kDropCombo: case ControlType::kDropList:
      return &entry;
    case ControlType::kText: return &text;
    case ControlType::kPrompt: case ControlType::kString: case ControlType::kImageText: return &label;
    case ControlType::kImage: return &image;
    case ControlType::kCheck: return &check;
    case ControlType::kRadio: return &radio;
    case ControlType::kOption: case ControlType::kGroup: return &group;
    case ControlType::kList: return &ListKind();
    case ControlType::kSheet: return &sheet;
    case ControlType::kProgress: return &progress;
    case ControlType::kBox: case ControlType::kPanel: return &panel;
    case ControlType::kRegion: return &region;
    case ControlType::kLine: return &line;
    // Callers have to check for null before they use Make or Show.
    default: return nullptr;
  }
}

}  // namespace norvane::ui::qt
