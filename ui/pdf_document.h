#pragma once
// A PDF file written page by page, for printers without a page description
// language of their own (the headless printer printing to a file): texts in
// the standard Helvetica faces with WinAnsiEncoding, lines and rectangles.
// Each page's content goes to the file when the page ends; the page tree,
// the cross-reference table and the trailer when the document closes.
// Places and sizes are in points (1/72 inch) from the page's top left
// corner; texts are ANSI (Windows-1252), which WinAnsiEncoding matches.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::ui {

// A colour as red, green and blue, 0xRRGGBB.
using PdfColor = std::uint32_t;

struct PdfFont {
  double size = 10;  // the em in points
  bool bold = false, italic = false;
  PdfColor color = 0;
};

// A stroke: `width` 0 is the thinnest line the device can draw.
struct PdfPen {
  double width = 0;
  PdfColor color = 0;
};

class PdfDocument {
 public:
  // Creates the file; false when it cannot be written.
  bool Open(const std::string& file);
  void StartPage(double width, double height);
  // A line of text whose line box starts at (x, top).
  void Text(double x, double top, const PdfFont& font, std::string_view ansi);
  void Line(double x1, double y1, double x2, double y2, const PdfPen& pen);
  // A rectangle outlined with `pen` (none: no outline) and filled with
  // `fill` (none: not filled).
  void Rectangle(double x, double y, double width, double height, const PdfPen* pen, const PdfColor* fill);
  void EndPage();
  // Ends an open page and writes what ties the pages together; false when
  // anything could not be written.
  bool Close();

 private:
  int NewObject();
  void WriteObject(int number, const std::string& body);
  void WriteStream(int number, const std::string& content);
  double Flip(double y) const { return page_height_ - y; }

  std::ofstream out_;
  std::vector<std::streamoff> offsets_;  // by object number - 1
  std::vector<int> pages_;               // the page objects' numbers
  std::string content_;                  // the open page's drawing
  double page_width_ = 0, page_height_ = 0;
  bool in_page_ = false;
};

// The text as a PDF string literal: parentheses, backslashes and bytes
// outside printable ASCII escaped.
std::string PdfString(std::string_view ansi);

}  // namespace norvane::ui
