#pragma once
// Qt's input in the runtime's terms: the key codes of Qt's keys, modifiers
// and mouse buttons, and a watcher that hands a widget's events to a
// function.

#include <QEvent>
#include <QObject>
#include <functional>

namespace norvane::ui::qt {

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

// The modifier bits (ui/events.h) of Qt's modifiers.
int Modifiers(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key, 0 for keys the program has no code for.
int VirtualKey(int qt_key);
// The mouse key code of a button press, release or double click.
int MouseCode(Qt::MouseButton button, QEvent::Type type);

}  // namespace norvane::ui::qt
