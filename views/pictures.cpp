/*
 * Answers a picture's width, which also sets the length of the text FormatValue returns.
 */
#include "views/pictures.h"

namespace norvane::views {

Picture CompilePicture(std::string_view text) {
  (void)text;
  return Picture{};
}

// A string picture carries its width in string_length; other kinds count their positions, none
// giving 0.
int PictureWidth(const Picture& picture) {
  return picture.kind == PictureKind::kString ? picture.string_length
                                              : static_cast<int>(picture.positions.size());
}

std::string FormatValue(const Picture& picture, std::string_view value) {
  (void)value;
  return std::string(PictureWidth(picture), ' ');
}

std::string DeformatText(const Picture& picture, std::string_view text) {
  (void)picture;
  return std::string(text);
}

}  // namespace norvane::views
