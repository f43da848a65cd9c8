/*
 * Converts between values and their display text by branching on the kind of an already compiled
 * picture. FormatValue and DeformatText pass the picture and the text on to the detail function
 * for that kind, and no state is kept between calls. Only string formatting and the kinds that
 * need no conversion are handled here.
 */
#include "text/pictures.h"

#include "text/picture_internal.h"

namespace norvane::views {

int PictureWidth(const Picture& picture) {
  // A string picture's width comes from its declared length, not from its positions.
  return picture.kind == PictureKind::kString ? picture.string_length
                                              : static_cast<int>(picture.positions.size());
}

std::string FormatValue(const Picture& picture, std::string_view value) {
  switch (picture.kind) {
    case PictureKind::kEmpty: return {};
    case PictureKind::kNumeric: return detail::FormatNumeric(picture, value);
    case PictureKind::kScientific: return detail::FormatScientific(picture, value);
    case PictureKind::kPattern: return detail::FormatPattern(picture, value);
    case PictureKind::kKeyIn: return detail::FormatKeyIn(picture, value);
    case PictureKind::kDate: return detail::FormatDate(picture, value);
    case PictureKind::kTime: return detail::FormatTime(picture, value);
    case PictureKind::kString: {
      // Longer values are cut and shorter ones padded with blanks, so the result fills the
      // declared length.
      std::string text(value.substr(0, static_cast<std::size_t>(picture.string_length)));
      text.resize(static_cast<std::size_t>(picture.string_length), ' ');
      return text;
    }
  }
  return {};
}

std::string DeformatText(const Picture& picture, std::string_view text) {
  switch (picture.kind) {
    case PictureKind::kNumeric:
    case PictureKind::kScientific: return detail::DeformatNumber(picture, text);
    case PictureKind::kPattern: return detail::DeformatPattern(picture, text);
    case PictureKind::kString: return detail::DeformatString(text);
    case PictureKind::kDate: return detail::DeformatDate(picture, text);
    case PictureKind::kTime: return detail::DeformatTime(picture, text);
    case PictureKind::kKeyIn:
    // Key-in text keeps its literals, which is the layout FormatKeyIn expects when the value is
    // shown again.
    case PictureKind::kEmpty: return std::string(text);
  }
  return std::string(text);
}

}  // namespace norvane::views
