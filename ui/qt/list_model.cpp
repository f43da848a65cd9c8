/*
 * Feeds a list control's rows to a Qt view without copying them. Refresh takes a snapshot of the
 * row count and the column format, while data() reads each cell from the control's queue under the
 * run lock at the moment the view asks. The snapshot can therefore lag behind the queue, and
 * data() checks each row against the queue's present count.
 */
#include "ui/qt/list_model.h"

#include <QBrush>
#include <QColor>

#include "ui/control.h"
#include "ui/program_state.h"
#include "ui/properties.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_text.h"

namespace norvane::ui::qt {
namespace {

Qt::Alignment AlignmentOf(Align align) {
  switch (align) {
    case Align::kRight: case Align::kDecimal: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::kCentre: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// A colour without an RGB value gives an invalid QVariant, which leaves the view's own colour in
// place.
QVariant Colour(long colour) {
  auto rgb = ColourToRgb(colour);
  if (!rgb) return {};
  return QBrush(QColor(rgb->r, rgb->g, rgb->b));
}

}  // namespace

ListModel::ListModel(QtBackend& backend, int window_id, int control, QObject* parent)
    : QAbstractTableModel(parent), backend_(backend), window_id_(window_id), control_(control) {}

// Looks the control up by its numbers on each call instead of keeping a pointer, so a window that
// has closed gives nullptr. The caller must hold the run lock, also while it uses the result.
const Control* ListModel::List() const {
  Window* window = ProgramState::Get().FindWindow(window_id_);
  return window ? window->Find(control_) : nullptr;
}

void ListModel::Refresh(const Control& list) {
  // Both fields must change between the begin and end calls: the reset tells views to drop the
  // indexes and sizes they hold.
  beginResetModel();
  rows_ = list.from ? list.from->RowCount() : 0;
  format_ = list.format();
  endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(format_.columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= static_cast<int>(format_.columns.size())) return {};
  const ListColumn& column = format_.columns[index.column()];
  // Alignment needs only the format snapshot, so it is answered before the lock is taken.
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(column.align));
  bool selected = false;
  auto lock = backend_.LockModel();
  const Control* list = List();
  if (!list || !list->from || index.row() >= list->from->RowCount()) return {};
  // Qt counts rows from 0, the queue and the list's selection from 1: index row 0 is row 1.
  int row = index.row() + 1;
  selected = list->selected == row;
  switch (role) {
    case Qt::DisplayRole:
      return ToQt(list->from->CellText(row, column.field, column.picture));
    case Qt::DecorationRole:
      if (!column.icon) return {};
      // The cell holds an icon number, which indexes the list's kIconList property to get the
      // resource name.
      return ResourceIcon(list->GetProperty(prop::kIconList, static_cast<int>(list->from->CellNumber(row, column.icon_field))));
    case Qt::ForegroundRole:
      return column.has_colours ? Colour(selected ? column.colours.selected_foreground : column.colours.foreground)
                                : QVariant();
    case Qt::BackgroundRole:
      return column.has_colours ? Colour(selected ? column.colours.selected_background : column.colours.background)
                                : QVariant();
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section >= static_cast<int>(format_.columns.size())) return {};
  const ListColumn& column = format_.columns[section];
  if (role == Qt::DisplayRole) {
    QString heading = ToQt(column.heading);
    // A second heading goes on a line of its own below the first.
    if (!column.heading2.empty()) heading += "\n" + ToQt(column.heading2);
    return heading;
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(column.heading_align));
  return {};
}

}  // namespace norvane::ui::qt
