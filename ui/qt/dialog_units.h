#pragma once
// Dialog units: window measures in quarters of the font's average character
// width and eighths of its height, so a window keeps its proportions with
// any font. "MS Sans Serif" is the desktop's sans-serif face.

#include <QFont>

#include "ui/window_def.h"

namespace norvane::ui::qt {

class DialogUnits {
 public:
  explicit DialogUnits(const FontSpec& font);

  const QFont& font() const { return font_; }
  int X(int units) const { return (units * base_x_ + 2) / 4; }
  int Y(int units) const { return (units * base_y_ + 4) / 8; }
  int UnitsX(int pixels) const { return (pixels * 4 + base_x_ / 2) / base_x_; }
  int UnitsY(int pixels) const { return (pixels * 8 + base_y_ / 2) / base_y_; }

 private:
  QFont font_;
  int base_x_ = 6, base_y_ = 13;
};

}  // namespace norvane::ui::qt
