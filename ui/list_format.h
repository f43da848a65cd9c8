#pragma once
// List format strings: the columns of a list control, one after another,
// each with its width, alignment, heading, picture, icon and colours, and the
// queue field it shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::ui {

enum class Align { kLeft, kRight, kCentre, kDecimal };

struct ColumnColours {
  long foreground = -1, background = -1;  // -1 keeps the default
  long selected_foreground = -1, selected_background = -1;
};

struct ListColumn {
  int width = 0;  // dialog units
  Align align = Align::kLeft;
  int indent = 0;
  bool right_border = false;
  bool resizable = false;
  std::string heading;   // first heading line
  std::string heading2;  // second heading line (after a line break in the heading)
  Align heading_align = Align::kLeft;
  int heading_indent = 0;
  std::string picture;   // "@S10@" gives "@S10"
  bool icon = false;     // the field after the value holds the icon number
  ColumnColours colours;
  bool has_colours = false;
  int field = 0;       // 1-based queue field shown
  int icon_field = 0;  // 1-based queue field of the icon number, 0 none
  int scroll = 0;      // S(n): the column scrolls over n units, 0 not
  std::string other_modifiers;  // modifiers accepted without effect on drawing
};

struct ListFormat {
  std::vector<ListColumn> columns;
};

// Parses a format string; answers nothing when it is malformed (the error
// text then says where).
std::optional<ListFormat> ParseListFormat(std::string_view text, std::string* error = nullptr);

// Colour numbers of the window system: RGB as 0x00BBGGRR, or a system colour
// as 0x80000000 plus its index.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
std::optional<Rgb> ColourToRgb(long colour);

}  // namespace norvane::ui
