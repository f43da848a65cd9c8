#include "report/print_device.h"

namespace norvane::report {

int FixedMetrics::TextWidth(const FontSpec& font, std::string_view text) {
  return static_cast<int>(text.size()) * font.height / 2;
}

int FixedMetrics::LineHeight(const FontSpec& font) { return font.height * 6 / 5; }

}  // namespace norvane::report
