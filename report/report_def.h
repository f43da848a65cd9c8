#pragma once
// Report definitions: a report's bands, their controls and attributes, its
// break structures and its page, as data. A procedure builds its definition
// once; the engine reads it when the report is opened.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/drawing.h"

namespace norvane::report {

enum class Units { kThousandths, kPoints, kPixels };  // pixels: device units
enum class Align { kLeft, kRight, kCenter };

enum class ReportControlKind {
  kString,      // a fixed text
  kField,       // a value formatted by its picture
  kPageNumber,  // the page's number formatted by its picture
  kLine,        // from (x, y) to (x + width, y + height)
  kBox,         // a rectangle, filled when `fill` is set
  kImage,
};

// A control in a band; positions and sizes in the report's units, relative
// to the band.
struct ReportControl {
  ReportControlKind kind = ReportControlKind::kString;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;                  // a string's text
  std::string picture;               // a field's or page number's picture ("@N3")
  std::function<std::string()> value;  // a field's value as text (a number, a standard date, ...)
  Align align = Align::kLeft;
  std::string font_face = "Arial";
  int font_points = 10;
  bool bold = false, italic = false;
  Color color = kBlack;  // text and line colour
  int line_width = 0;    // report units; 0 the thinnest
  std::optional<Color> fill;
  std::shared_ptr<const Bitmap> image;
};

// A band and its attributes. A page-before or page-after of 0 breaks the
// page; n > 0 also makes n the number of the new page.
struct BandDef {
  std::string name;
  int x = 0, y = 0;           // where an absolute band, the page header, footer and form stand on the page
  int width = 0, height = 0;  // width 0: the page body's width
  std::optional<int> page_before, page_after;
  bool alone = false;
  int with_next = 0, with_prior = 0;
  bool absolute = false;
  bool not_splittable = false;
  std::vector<ReportControl> controls;

  // Appends a control and answers it for further settings.
  ReportControl& Add(ReportControlKind kind, int x, int y, int width, int height, std::string text = {});
};

// A break structure: a group of detail bands (and inner breaks) that starts
// anew whenever its variable changes.
struct BreakDef {
  std::string name;
  int parent = -1;  // index of the enclosing break, -1 none
  std::function<std::string()> variable;
  std::optional<BandDef> header, footer;
};

// A detail band, printed by the program, in the innermost break enclosing it.
struct DetailDef {
  BandDef band;
  int group = -1;  // index of that break, -1 none
};

enum class Paper { kLetter = 1, kLegal = 5, kA4 = 9, kCustom = 256 };

struct ReportDef {
  std::string name;
  Units units = Units::kThousandths;
  Paper paper = Paper::kA4;
  int paper_width = 0, paper_height = 0;  // a custom paper, in thousandths of an inch
  bool landscape = false;
  std::string document_name;  // of the print job; empty: the report's name
  bool preview = false;       // record the pages as files instead of printing them
  int body_x = 1000, body_y = 1000, body_width = 6000, body_height = 9000;  // the detail area on the page
  std::optional<BandDef> form, header, footer;
  std::vector<BreakDef> breaks;
  std::vector<DetailDef> details;
};

// The most break levels placement tracks.
inline constexpr int kMaxBreakLevels = 10;

}  // namespace norvane::report
