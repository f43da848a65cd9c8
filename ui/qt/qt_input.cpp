/*
 * Turns Qt's modifiers, keys and mouse buttons into the program's codes, each by a function
 * without state. Key and mouse codes come bare, and callers OR the result of Modifiers onto them,
 * so Ctrl+A is key::kA | key::kCtrl. A key code of 0 has to be tested before that, since a
 * modifier bit would hide it.
 */
#include "ui/qt/qt_input.h"

#include "ui/events.h"

namespace norvane::ui::qt {

int Modifiers(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= key::kShift;
  if (modifiers & Qt::ControlModifier) bits |= key::kCtrl;
  if (modifiers & Qt::AltModifier) bits |= key::kAlt;
  return bits;
}

int VirtualKey(int qt_key) {
  // Counts on both sides numbering letters, digits and function keys in sequence: F5 is key::kF1 +
  // 4.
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

// A double click is the button's press code plus 4 and a release plus 128. A button other than
// right or middle counts as left.
int MouseCode(Qt::MouseButton button, QEvent::Type type) {
  int base = button == Qt::RightButton ? key::kRightPress : button == Qt::MiddleButton ? key::kMiddlePress
                                                                                       : key::kLeftPress;
  if (type == QEvent::MouseButtonDblClick) return base + 4;
  if (type == QEvent::MouseButtonRelease) return base + 128;
  return base;
}

}  // namespace norvane::ui::qt
