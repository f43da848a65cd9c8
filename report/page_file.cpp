/*
 * Encodes drawing operations as metafile records and wraps them in a complete page file held in
 * memory. The constructor writes the coordinate setup, Add appends the records of an operation,
 * and Finish puts the headers in front and the end record behind. Pens, brushes and fonts go
 * through Select, which tracks in slots_ the object numbers a reader will assign, so the order of
 * the records matters. Numbers are stored low byte first, and record sizes count 16-bit words.
 */
#include "report/page_file.h"

#include <algorithm>
#include <cstring>

#include "report/metafile_records.h"

namespace norvane::report {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A colour reference: red, green, blue, 0.
std::uint32_t ColorRef(Color color) {
  // Swaps red and blue, so that Put32, low byte first, writes red first: 0x112233 becomes
  // 0x332211, stored as 11 22 33 00.
  return ((color >> 16) & 0xFF) | (color & 0xFF00) | ((color & 0xFF) << 16);
}

// Values out of range stick at the limit instead of wrapping to the other side: 40000 gives 32767,
// not -25536.
std::int16_t Clamp16(long value) { return static_cast<std::int16_t>(std::clamp<long>(value, -32768, 32767)); }

}  // namespace

// One record's function and parameter bytes (an even number of them).
struct PageFileWriter::Record {
  std::uint16_t function;
  std::vector<std::uint8_t> params;
  // Stores a signed 16-bit parameter, -1 as FF FF. Anything above 32767 is cut to 32767, so wider
  // values such as colours need Long.
  Record& Word(long value) {
    Put16(params, static_cast<std::uint16_t>(Clamp16(value)));
    return *this;
  }
  Record& Long(std::uint32_t value) {
    Put32(params, value);
    return *this;
  }
  Record& Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    params.insert(params.end(), bytes, bytes + size);
    // Record sizes count whole words, so an odd run gets a zero byte. A text of 5 bytes takes 6,
    // while its count parameter still says 5.
    if (params.size() % 2) params.push_back(0);
    return *this;
  }
  // The three header words are the size (two words) and the function (one).
  std::uint32_t Words() const { return record::kRecordHeaderWords + params.size() / 2; }
};

// The sheet's full size is the page plus the offset on both sides. As the header has one
// resolution for both axes, the higher one is used: at 600 x 300 dpi a height of 3300 becomes 6600
// at 600 units per inch.
PlaceableHeader HeaderFor(const SheetGeometry& sheet) {
  PlaceableHeader header;
  long width = sheet.page_width + 2L * sheet.offset_x;
  long height = sheet.page_height + 2L * sheet.offset_y;
  int units = std::max(sheet.dpi_x, sheet.dpi_y);
  // The axis of the lower resolution is scaled up to the units per inch.
  if (sheet.dpi_x > 0 && sheet.dpi_x < units) width = width * units / sheet.dpi_x;
  if (sheet.dpi_y > 0 && sheet.dpi_y < units) height = height * units / sheet.dpi_y;
  header.right = Clamp16(width);
  header.bottom = Clamp16(height);
  header.units_per_inch = static_cast<std::uint16_t>(units);
  return header;
}

// XORs the ten 16-bit words before the checksum field, so `header` must hold at least 20 bytes.
std::uint16_t HeaderChecksum(const std::uint8_t* header) {
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(header[2 * i] | (header[2 * i + 1] << 8));
  return sum;
}

PageFileWriter::PageFileWriter(const SheetGeometry& sheet) : sheet_(sheet) {
  Put(Record{record::kSetMapMode, {}}.Word(record::kAnisotropic));
  // Window records take y before x. The negative origin moves drawing coordinates in from the
  // sheet's corner: with an offset of 50, x = 0 lies 50 units from the left edge.
  Put(Record{record::kSetWindowOrg, {}}.Word(-sheet.offset_y).Word(-sheet.offset_x));
  Put(Record{record::kSetWindowExt, {}}
          .Word(sheet.page_height + 2L * sheet.offset_y)
          .Word(sheet.page_width + 2L * sheet.offset_x));
  Put(Record{record::kSetBkMode, {}}.Word(record::kTransparent));
  Put(Record{record::kSetTextAlign, {}}.Word(0));  // the top left corner of the text
  // Puts the reader's text colour in step with text_color_, which UseFont compares against to skip
  // needless colour records.
  Put(Record{record::kSetTextColor, {}}.Long(ColorRef(text_color_)));
}

void PageFileWriter::Put(const Record& record) {
  std::uint32_t words = record.Words();
  Put32(records_, words);
  Put16(records_, record.function);
  records_.insert(records_.end(), record.params.begin(), record.params.end());
  // The file header must state the size of the largest record, so it is tracked as records are
  // added.
  max_record_words_ = std::max(max_record_words_, words);
}

int PageFileWriter::TakeSlot() {
  auto free = std::find(slots_.begin(), slots_.end(), false);
  if (free != slots_.end()) {
    *free = true;
    return static_cast<int>(free - slots_.begin());
  }
  // slots_ grows only when no slot is free and never shrinks, so its size ends up as the number of
  // object slots a reader needs.
  slots_.push_back(true);
  return static_cast<int>(slots_.size()) - 1;
}

// Creates the object, selects it and deletes the one it replaces; a reader
// gives a new object the lowest free slot, as TakeSlot does.
void PageFileWriter::Select(int& current, const Record& create) {
  // The old object is deleted last because it stays selected until the new one replaces it. Both
  // therefore hold slots for a moment: with 0 and 1 taken, replacing the object in 0 uses slot 2
  // and frees 0 for the next one.
  Put(create);
  int slot = TakeSlot();
  Put(Record{record::kSelectObject, {}}.Word(slot));
  if (current >= 0) {
    Put(Record{record::kDeleteObject, {}}.Word(current));
    slots_[current] = false;
  }
  current = slot;
}

void PageFileWriter::UsePen(const PenSpec& pen) {
  // The slot test makes the first use create a pen even when the wanted one equals the initial
  // pen_spec_.
  if (pen_ >= 0 && pen == pen_spec_) return;
  pen_spec_ = pen;
  Select(pen_, Record{record::kCreatePen, {}}
                   .Word(pen.none ? record::kPenNull : record::kPenSolid)
                   .Word(pen.width)
                   .Word(0)
                   .Long(ColorRef(pen.color)));
}

void PageFileWriter::UseBrush(const BrushSpec& brush) {
  if (brush_ >= 0 && brush == brush_spec_) return;
  brush_spec_ = brush;
  Select(brush_, Record{record::kCreateBrush, {}}
                     .Word(brush.none ? record::kBrushNull : record::kBrushSolid)
                     .Long(ColorRef(brush.color))
                     .Word(0));
}

void PageFileWriter::UseFont(const FontSpec& font) {
  if (font.color != text_color_) {
    text_color_ = font.color;
    Put(Record{record::kSetTextColor, {}}.Long(ColorRef(font.color)));
  }
  FontSpec shape = font;
  // With the colour left out of the comparison, the same font in another colour costs a colour
  // record but no new font.
  shape.color = kBlack;  // the colour is the text colour's, not the font's
  if (font_ >= 0 && shape == font_spec_) return;
  font_spec_ = shape;
  char face[record::kFaceNameBytes] = {};
  // At most 31 bytes are copied, so the zeroed array keeps a terminator for the strlen below.
  std::memcpy(face, font.face.data(), std::min<size_t>(font.face.size(), sizeof face - 1));
  std::uint8_t flags[8] = {static_cast<std::uint8_t>(font.italic), 0, 0, 0, 0, 0, 0, 0};
  // A negative height is the character height rather than the cell height.
  Select(font_, Record{record::kCreateFont, {}}
                    .Word(-font.height)
                    .Word(0)
                    .Word(0)
                    .Word(0)
                    .Word(font.bold ? record::kWeightBold : record::kWeightNormal)
                    .Bytes(flags, sizeof flags)
                    .Bytes(face, std::strlen(face) + 1));
}

bool PageFileWriter::Add(const DrawOp& op) {
  switch (op.kind) {
    case OpKind::kText: {
      // Tested before anything is put, so a refused text leaves the records unchanged.
      if (op.text.size() > 2 * (kMaxRecordWords - 8)) return false;
      UseFont(op.font);
      if (op.has_marker) {
        // The comment record has to come directly before the text it marks.
        std::vector<std::uint8_t> data(record::kPageMarkerTag, record::kPageMarkerTag + 4);
        Put32(data, static_cast<std::uint32_t>(op.marker.page));
        Put16(data, static_cast<std::uint32_t>(op.marker.picture.size()));
        data.insert(data.end(), op.marker.picture.begin(), op.marker.picture.end());
        Put(Record{record::kEscape, {}}
                .Word(record::kCommentEscape)
                .Word(static_cast<long>(data.size()))
                .Bytes(data.data(), data.size()));
      }
      // The parameters run count, characters, y, x.
      Put(Record{record::kTextOut, {}}
              .Word(static_cast<long>(op.text.size()))
              .Bytes(op.text.data(), op.text.size())
              .Word(op.y1)
              .Word(op.x1));
      return true;
    }
    case OpKind::kLine:
      UsePen(op.pen);
      Put(Record{record::kMoveTo, {}}.Word(op.y1).Word(op.x1));
      Put(Record{record::kLineTo, {}}.Word(op.y2).Word(op.x2));
      return true;
    case OpKind::kRectangle:
      UsePen(op.pen);
      UseBrush(op.brush);
      // The corners go in reverse: bottom, right, top, left.
      Put(Record{record::kRectangle, {}}.Word(op.y2).Word(op.x2).Word(op.y1).Word(op.x1));
      return true;
    case OpKind::kImage: {
      // An image operation without a bitmap draws nothing but counts as added.
      if (!op.image) return true;
      const Bitmap& image = *op.image;
      // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
      size_t row_bytes = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
      size_t pixel_bytes = row_bytes * image.height;
      // The 14 words are the record header (3), the raster operation (2) and nine single-word
      // parameters.
      if ((record::kBitmapInfoBytes + pixel_bytes) / 2 + 14 > kMaxRecordWords) return false;
      std::vector<std::uint8_t> dib;
      Put32(dib, record::kBitmapInfoBytes);
      Put32(dib, image.width);
      Put32(dib, image.height);  // positive: rows bottom up
      Put16(dib, 1);
      Put16(dib, 24);
      Put32(dib, 0);
      Put32(dib, static_cast<std::uint32_t>(pixel_bytes));
      Put32(dib, 0);
      Put32(dib, 0);
      Put32(dib, 0);
      Put32(dib, 0);
      // The bitmap is stored top down and the record bottom up, so rows are taken from the last to
      // the first, each pixel turned from red-green-blue to blue-green-red.
      for (int row = image.height - 1; row >= 0; --row) {
        size_t start = dib.size();
        for (int column = 0; column < image.width; ++column) {
          const std::uint8_t* pixel = &image.rgb[(static_cast<size_t>(row) * image.width + column) * 3];
          dib.insert(dib.end(), {pixel[2], pixel[1], pixel[0]});
        }
        dib.resize(start + row_bytes, 0);
      }
      Put(Record{record::kStretchDib, {}}
              .Long(record::kSourceCopy)
              .Word(0)  // the colours are the pixels' own
              .Word(image.height)
              .Word(image.width)
              .Word(0)
              .Word(0)
              .Word(op.y2 - op.y1)
              .Word(op.x2 - op.x1)
              .Word(op.y1)
              .Word(op.x1)
              .Bytes(dib.data(), dib.size()));
      return true;
    }
  }
  return true;
}

// Builds the file from a copy of the records and leaves the writer as it was. The end record is
// added only to the result.
std::vector<std::uint8_t> PageFileWriter::Finish() const {
  std::vector<std::uint8_t> file;
  PlaceableHeader header = HeaderFor(sheet_);
  Put32(file, header.key);
  Put16(file, header.handle);
  Put16(file, static_cast<std::uint16_t>(header.left));
  Put16(file, static_cast<std::uint16_t>(header.top));
  Put16(file, static_cast<std::uint16_t>(header.right));
  Put16(file, static_cast<std::uint16_t>(header.bottom));
  Put16(file, header.units_per_inch);
  Put32(file, header.reserved);
  // The file holds exactly the 20 bytes the checksum covers at this point, so it must be computed
  // before anything else is appended.
  Put16(file, HeaderChecksum(file.data()));

  std::uint32_t eof_words = record::kRecordHeaderWords;
  // Leaves out the placeable header. A page without operations has 27 words of setup records,
  // giving 9 + 27 + 3 = 39.
  std::uint32_t total_words = record::kMetafileHeaderWords + records_.size() / 2 + eof_words;
  Put16(file, 1);  // a metafile in memory, not on disk
  Put16(file, record::kMetafileHeaderWords);
  Put16(file, record::kMetafileVersion);
  Put32(file, total_words);
  Put16(file, static_cast<std::uint16_t>(std::max<size_t>(slots_.size(), 1)));
  Put32(file, std::max(max_record_words_, eof_words));
  Put16(file, 0);
  file.insert(file.end(), records_.begin(), records_.end());
  Put32(file, eof_words);
  Put16(file, record::kEof);
  return file;
}

}  // namespace norvane::report
