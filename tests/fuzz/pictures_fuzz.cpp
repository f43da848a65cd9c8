// Any picture text and any value must format and deformat without a crash,
// and a formatted value always has the picture's width.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the picture, the rest the value or display text.
  std::size_t end = input.find('\n');
  std::string_view picture_text = input.substr(0, end);
  std::string_view value = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

  norvane::views::Picture picture = norvane::views::CompilePicture(picture_text);
  std::string shown = norvane::views::FormatValue(picture, value);
  if (shown.size() != static_cast<std::size_t>(norvane::views::PictureWidth(picture))) std::abort();
  norvane::views::DeformatText(picture, value);
  norvane::views::DeformatText(picture, shown);
  return 0;
}
