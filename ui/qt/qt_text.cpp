/*
 * Copies the text, dropping each '&' but keeping the character after it, so "&&" leaves one.
 */
#include "ui/qt/qt_text.h"

namespace norvane::ui::qt {

QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 == text.size()) break;
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace norvane::ui::qt
