// The list kind of control.

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "ui/events.h"
#include "ui/input.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/list_model.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_input.h"
#include "ui/qt/qt_text.h"
#include "ui/window.h"

namespace norvane::ui::qt {
namespace {

// Draws the line at the right border of the columns that have one.
class BorderDelegate : public QStyledItemDelegate {
 public:
  // The model is kept by reference and read at each paint, so it has to live as long as the
  // delegate is used; Make gives both the same view as parent.
  BorderDelegate(const ListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const auto& columns = model_.format().columns;
    if (index.column() < static_cast<int>(columns.size()) && columns[index.column()].right_border) {
      // The view goes on to paint other cells with this painter, so the grey pen must not stay
      // behind.
      painter->save();
      painter->setPen(QColor(0xC8, 0xC8, 0xC8));
      // A QRect's right edge is its last pixel inside, so the line falls within the cell and the
      // next column does not paint over it.
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  const ListModel& model_;
};

// A list control: a table view over the list's queue, with a thumb of its
// own for a list that pages through its data itself (Imm).
class ListViewKind : public WidgetKind {
 public:
  // Sets up the table and its event handlers but no contents: Show fills those in. The handlers
  // copy the sender and the control's number instead of holding the control, so they do not depend
  // on its lifetime.
  QWidget* Make(const WidgetPlace& place, Control& control, ControlItem& item) const override {
    auto* view = new QTableView(place.canvas);
    item.model = new ListModel(*place.input.backend, place.input.window_id, control.number(), view);
    view->setModel(item.model);
    view->setItemDelegate(new BorderDelegate(*item.model, view));
    view->verticalHeader()->hide();
    // The row height is the font's height plus 3 pixels. The resize handler below divides by this
    // same size to count the rows.
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(place.units.font()).height() + 3);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    // The user cannot select rows in the table itself. A click goes to the program, and Show marks
    // the row that control.selected then names.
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
    int number = control.number();
    InputSender input = place.input;
    if (control.imm) {
      auto* thumb = new QScrollBar(Qt::Vertical, place.canvas);
      // The thumb moves on a fixed scale of 0 to 100, whatever the number of rows in the model.
      thumb->setRange(0, 100);
      thumb->setPageStep(10);
      // Steps and page steps become arrow and page keys; a click in the trough below the thumb,
      // for instance, arrives as kPgDn. Other actions, such as dragging, give 0 and send nothing
      // here.
      QObject::connect(thumb, &QScrollBar::actionTriggered, thumb, [input, number](int action) {
        int code = action == QAbstractSlider::SliderSingleStepAdd   ? key::kDown
                   : action == QAbstractSlider::SliderSingleStepSub ? key::kUp
                   : action == QAbstractSlider::SliderPageStepAdd   ? key::kPgDn
                   : action == QAbstractSlider::SliderPageStepSub   ? key::kPgUp
                                                                    : 0;
        if (code) input([number, code](Window& w) { input::Key(w, number, code); });
      });
      // The position is sent once, when the user lets go, so a drag does not make the program page
      // at every pixel.
      QObject::connect(thumb, &QScrollBar::sliderReleased, thumb, [input, number, thumb] {
        int position = thumb->value();
        input([number, position](Window& w) { input::DragThumb(w, number, position); });
      });
      item.thumb = thumb;
    }
    bool imm = control.imm;
    // Keys with a code are swallowed, or the table would also move its own current cell. Qt asks
    // the filter installed last first, so the alert watcher that QtWindow::MakeWidget adds
    // afterwards sees a key before this one.
    new Watcher(view, [input, number](QEvent* event) {
      if (event->type() != QEvent::KeyPress) return false;
      auto* key_event = static_cast<QKeyEvent*>(event);
      int code = VirtualKey(key_event->key());
      // Tab is left to Qt, which moves the focus. The test comes before the modifiers are added,
      // so it holds for Tab with a modifier too.
      if (code == 0 || code == key::kTab) return false;
      code |= Modifiers(key_event->modifiers());
      QString text = key_event->text();
      // Keys that give no single character, such as the arrows, send 0. The cast keeps bytes above
      // 127 positive: 0xE9 becomes 233, not -23.
      int key_char = text.size() == 1 ? static_cast<unsigned char>(FromQt(text)[0]) : 0;
      input([number, code, key_char](Window& w) { input::Key(w, number, code, key_char); });
      return true;
    });
    // A table's mouse events go to its viewport, not to the table, so they need a watcher of their
    // own.
    new Watcher(view->viewport(), [input, number, view, imm](QEvent* event) {
      switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: {
          auto* mouse = static_cast<QMouseEvent*>(event);
          QModelIndex index = view->indexAt(mouse->position().toPoint());
          // The program counts rows and columns from 1, and 0 means the click hit no cell: Qt's
          // row 0, column 0 is sent as 1, 1.
          int row = index.isValid() ? index.row() + 1 : 0;
          int column = index.isValid() ? index.column() + 1 : 0;
          int code = MouseCode(mouse->button(), event->type()) | Modifiers(mouse->modifiers());
          input([=](Window& w) { input::ClickRow(w, number, row, column, code); });
          return false;
        }
        // One wheel event becomes one arrow key, whatever its delta. It is swallowed so that the
        // table does not scroll as well.
        case QEvent::Wheel: {
          if (!imm) return false;
          int code = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? key::kUp : key::kDown;
          input([number, code](Window& w) { input::Key(w, number, code); });
          return true;
        }
        case QEvent::Resize: {
          // Whole rows only, and at least one: a viewport of 200 pixels with rows of 18 holds 11.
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

  void Show(const WidgetPlace& place, Control& control, ControlItem& item) const override {
    auto* view = static_cast<QTableView*>(item.widget.data());
    // The model is refreshed only when the control has changed. QtWindow::Apply stores the new
    // revision after Show returns, so it must not be stored here.
    if (item.revision != control.revision()) {
      item.model->Refresh(control);
      const auto& columns = item.model->format().columns;
      // A format without headings shows no heading strip: it would only hide a row.
      const bool headed = std::any_of(columns.begin(), columns.end(),
                                      [](const auto& column) { return !column.heading.empty(); });
      view->horizontalHeader()->setVisible(headed);
      for (size_t i = 0; i < columns.size(); ++i) {
        view->horizontalHeader()->resizeSection(static_cast<int>(i), place.units.X(columns[i].width));
        view->horizontalHeader()->setSectionResizeMode(
            static_cast<int>(i), columns[i].resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
      }
    }
    // The selection counts from 1: 3 selects model row 2, while 0 or a number past the last row
    // clears the selection.
    if (control.selected >= 1 && control.selected <= item.model->rowCount()) {
      QModelIndex index = item.model->index(control.selected - 1, 0);
      view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      // NoUpdate moves the current cell without disturbing the row selection made just before.
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      view->scrollTo(index);
    } else {
      view->selectionModel()->clearSelection();
    }
    if (item.thumb) {
      // QtWindow::Place runs after this and takes the thumb's width off the table only if the
      // thumb is not hidden.
      item.thumb->setVisible(control.vscroll && place.model.IsVisible(control));
      // While the user holds the thumb its value stays theirs. Setting the value does not raise
      // actionTriggered, so no key is sent back.
      if (!item.thumb->isSliderDown()) item.thumb->setValue(control.vscroll_pos);
    }
  }
};

}  // namespace

// One instance serves all lists, which works because the kind has no fields; what differs from
// list to list is in its ControlItem.
const WidgetKind& ListKind() {
  static const ListViewKind list;
  return list;
}

}  // namespace norvane::ui::qt
