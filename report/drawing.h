#pragma once
// What a report draws: self-contained drawing operations in device units.
// A band is recorded once as a list of them; placing it on a page, writing
// a page file, reading one back and drawing on a printer all pass them on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvane::report {

// A colour as red, green and blue, 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

struct PenSpec {
  int width = 1;  // device units; 0 draws one device pixel
  Color color = kBlack;
  bool none = false;  // lines are not drawn
  bool operator==(const PenSpec&) const = default;
};

struct BrushSpec {
  Color color = kWhite;
  bool none = true;  // shapes are not filled
  bool operator==(const BrushSpec&) const = default;
};

struct FontSpec {
  std::string face = "Arial";
  int height = 0;  // character height (em) in device units
  bool bold = false, italic = false;
  Color color = kBlack;
  bool operator==(const FontSpec&) const = default;
};

// A picture of width x height pixels, three bytes (red, green, blue) per
// pixel, rows top down.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

enum class OpKind { kText, kLine, kRectangle, kImage };

// A page-number control's text: the page it was drawn for and its picture,
// so that a page that is renumbered shows its new number (ShiftPageNumber).
struct PageMarker {
  int page = 0;
  std::string picture;
  bool operator==(const PageMarker&) const = default;
};

// One drawing operation. Text stands with its top left corner at (x1, y1),
// (x2, y2) ending the box its line takes; a line runs from (x1, y1) to
// (x2, y2); a rectangle or image fills the box from (x1, y1) to (x2, y2)
// exclusive.
struct DrawOp {
  OpKind kind = OpKind::kText;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string text;  // single-byte characters
  FontSpec font;
  PenSpec pen;
  BrushSpec brush;
  std::shared_ptr<const Bitmap> image;
  bool has_marker = false;
  PageMarker marker;

  int Top() const;
  // The lowest device row the operation covers, plus one.
  int Bottom() const;
  void Move(int dx, int dy);
};

// The text without its leading and trailing blanks.
std::string TrimBlanks(const std::string& text);
// Replaces a marked text with `page` formatted by its picture.
void ShowPageNumber(DrawOp& op, int page);
// Shifts a marked page number by `by` when it is at least `from`.
void ShiftPageNumber(DrawOp& op, int from, int by);

// A recorded drawing: a band's, a header's, a footer's or a whole page's.
struct Drawing {
  std::vector<DrawOp> ops;
  int width = 0, height = 0;  // device units
};

// Where drawing operations go: a page file being written, a printer page,
// a test's record of what was drawn.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void Draw(const DrawOp& op) = 0;
};

}  // namespace norvane::report
