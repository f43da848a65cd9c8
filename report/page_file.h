#pragma once
// Page files: placeable metafiles, one per report page. A 22-byte header
// (key, bounds, units per inch, checksum) comes before the metafile, whose
// records set the window onto the whole sheet and then draw with pens,
// brushes and fonts, text, lines, rectangles and device-independent bitmaps.
// Page-number texts carry a comment record before them, so that a
// renumbered page can show its new number when it is played.

#include <cstdint>
#include <string>
#include <vector>

#include "report/drawing.h"

namespace norvane::report {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kPlaceableHeaderBytes = 22;
// The largest metafile record, in 16-bit words.
inline constexpr std::uint32_t kMaxRecordWords = 32768;

// The device a page was drawn for, in its own units.
struct SheetGeometry {
  int dpi_x = 0, dpi_y = 0;
  int page_width = 0, page_height = 0;  // the printable area
  int offset_x = 0, offset_y = 0;       // where the printable area starts on the sheet
};

struct PlaceableHeader {
  std::uint32_t key = kPlaceableKey;
  std::uint16_t handle = 0;
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint16_t units_per_inch = 0;
  std::uint32_t reserved = 0;
  std::uint16_t checksum = 0;
};

// The header for a sheet: the sheet's size in units of the higher resolution.
PlaceableHeader HeaderFor(const SheetGeometry& sheet);
// The exclusive or of the header's first ten 16-bit words, as stored.
std::uint16_t HeaderChecksum(const std::uint8_t* header);

// Builds a page's metafile from drawing operations.
class PageFileWriter {
 public:
  explicit PageFileWriter(const SheetGeometry& sheet);
  // Adds one operation; false (nothing added) when one of its records would
  // be larger than kMaxRecordWords.
  bool Add(const DrawOp& op);
  // The whole file: placeable header, metafile header, records, end record.
  std::vector<std::uint8_t> Finish() const;

 private:
  struct Record;
  void Put(const Record& record);
  void Select(int& current, const Record& create);
  void UseFont(const FontSpec& font);
  void UsePen(const PenSpec& pen);
  void UseBrush(const BrushSpec& brush);
  int TakeSlot();

  SheetGeometry sheet_;
  std::vector<std::uint8_t> records_;
  std::uint32_t max_record_words_ = 0;
  std::vector<bool> slots_;  // the metafile's object table
  int pen_ = -1, brush_ = -1, font_ = -1;
  PenSpec pen_spec_;
  BrushSpec brush_spec_;
  FontSpec font_spec_;
  Color text_color_ = kBlack;
};

}  // namespace norvane::report
