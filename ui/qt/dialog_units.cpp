/*
 * Picks the font for a set of dialog units and measures it once, leaving the conversions plain
 * integer arithmetic.
 */
#include "ui/qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

#include "ui/qt/qt_text.h"

namespace norvane::ui::qt {

DialogUnits::DialogUnits(const FontSpec& spec) {
  if (spec.name.empty() || spec.name == "MS Sans Serif") {
    font_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  } else {
    font_ = QFont(ToQt(spec.name));
  }
  font_.setStyleHint(QFont::SansSerif);
  font_.setPointSize(std::max(1, spec.size));
  QFontMetrics metrics(font_);
  const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // 52 letters over 26 give twice the average width, halved with rounding: 390 gives 15, then 8.
  // The minimum of 1 keeps UnitsX from dividing by zero.
  base_x_ = std::max(1, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2);
  base_y_ = std::max(1, metrics.height());
}

}  // namespace norvane::ui::qt
