#pragma once
// The rows of a list control for a Qt view: a virtual table that reads each
// cell from the control's queue when the view draws it, under the run lock.

#include <QAbstractTableModel>

#include "ui/list_format.h"

namespace norvane::ui {
class Control;
}

namespace norvane::ui::qt {

class QtBackend;

class ListModel : public QAbstractTableModel {
 public:
  ListModel(QtBackend& backend, int window_id, int control, QObject* parent);

  // Takes the row count and the columns anew (run lock held).
  void Refresh(const Control& list);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const ListFormat& format() const { return format_; }

 private:
  const Control* List() const;

  QtBackend& backend_;
  int window_id_, control_;
  int rows_ = 0;
  ListFormat format_;
};

}  // namespace norvane::ui::qt
