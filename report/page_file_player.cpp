/*
 * Checks a page file's header, then walks its metafile records and turns the drawing ones into
 * DrawOps for a Surface. PlayPageFile validates the header and gives the remaining bytes to a
 * Player, whose Play loop cuts out one record at a time and passes it to Apply. Records for the
 * window, colours, objects, position and page marker only change Player's members, and later
 * drawing records read those members, so records must be applied in file order. Coordinates go
 * from the file's window to device units through Map.
 */
#include "report/page_file_player.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <variant>
#include <vector>

#include "report/metafile_records.h"

namespace norvane::report {
namespace {

// The most objects a file may ask for; a page needs three or four.
constexpr std::uint32_t kMaxObjects = 4096;
constexpr int kBitsPerPixel = 24;

// Reads little-endian values from a span, remembering when it ran short.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint16_t U16() {
    if (!Has(2)) return 0;
    std::uint16_t value = bytes_[at_] | (bytes_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  // Shares U16's bounds check; the cast turns 0xFFFF into -1.
  std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    // The low half needs a statement of its own: the operands of | have no fixed order of
    // evaluation, so two reads in one expression could swap the halves.
    std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
  }
  std::span<const std::uint8_t> Take(size_t count) {
    if (!Has(count)) return {};
    auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  void Skip(size_t count) { Take(count); }
  // Once a read runs short, later reads also fail, even when bytes remain, and give zero or an
  // empty span. Callers can therefore read several values and ask Short() once. at_ advances only
  // after a successful check, so the subtraction cannot wrap.
  bool Has(size_t count) {
    if (bytes_.size() - at_ < count) short_ = true;
    return !short_;
  }
  bool Short() const { return short_; }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  size_t at_ = 0;
  bool short_ = false;
};

// Swaps the red and blue bytes and drops the top one: 0x00332211 becomes 0x112233.
Color FromColorRef(std::uint32_t ref) { return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF); }

using Object = std::variant<std::monostate, PenSpec, BrushSpec, FontSpec>;

class Player {
 public:
  Player(Surface& surface, const PlayTarget& target, const PlayOptions& options, const PlaceableHeader& header)
      : surface_(surface), target_(target), options_(options) {
    // Until the file sets its window, it covers the header's bounds.
    org_x_ = header.left, org_y_ = header.top;
    ext_x_ = header.right - header.left, ext_y_ = header.bottom - header.top;
  }

  bool Play(Reader& file, std::string& error) {
    Reader head(file.Take(2 * record::kMetafileHeaderWords));
    // The object count is the sixth word of the metafile header. If the header is cut short, head
    // is empty and the count reads as 0, which the check on file then catches.
    head.Skip(10);
    std::uint32_t objects = head.U16();
    if (file.Short()) return Fail(error, "the metafile header is cut short");
    objects_.assign(std::min(objects, kMaxObjects), Object{});
    while (file.Left() > 0) {
      std::uint32_t words = file.U32();
      std::uint16_t function = file.U16();
      if (file.Short()) return Fail(error, "a record is cut short");
      // The size counts the record's own header, so the first test keeps the unsigned subtraction
      // from wrapping. Halving the bytes left, rather than doubling the words, keeps a huge size
      // from overflowing.
      if (words < record::kRecordHeaderWords || (words - record::kRecordHeaderWords) > file.Left() / 2)
        return Fail(error, "a record's size runs past the end of the file");
      // Each record gets its own reader: one with too few parameters cannot read into the next,
      // and unread parameters are passed over.
      Reader params(file.Take(2 * (words - record::kRecordHeaderWords)));
      if (function == record::kEof) return true;
      Apply(function, params);
    }
    return Fail(error, "the file has no end record");
  }

 private:
  static bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
  }

  int MapX(long x) const { return Map(x, org_x_, ext_x_, target_.sheet_width, target_.offset_x); }
  int MapY(long y) const { return Map(y, org_y_, ext_y_, target_.sheet_height, target_.offset_y); }
  // Mapping both ends and subtracting cancels the origin and the offset, leaving only the scale.
  int ScaleY(long length) const { return MapY(org_y_ + length) - MapY(org_y_); }
  int ScaleX(long length) const { return MapX(org_x_ + length) - MapX(org_x_); }
  // Scales a window position to the whole sheet, then moves it to the device's origin. With origin
  // 0, extent 5100, sheet 2550 and offset 75, position 1000 gives 500 - 75 = 425. A zero extent
  // gives 0 instead of a division by zero, and the clamp keeps the result within an int.
  static int Map(long value, long origin, long extent, long sheet, long offset) {
    if (extent == 0) return 0;
    long long mapped = (static_cast<long long>(value) - origin) * sheet / extent - offset;
    return static_cast<int>(std::clamp<long long>(mapped, -(1LL << 30), 1LL << 30));
  }

  // Create records carry no slot number: the object takes the lowest free slot, and later select
  // and delete records count on that numbering. With the table full, the object is dropped.
  void Create(Object object) {
    auto free = std::find_if(objects_.begin(), objects_.end(),
                             [](const Object& slot) { return std::holds_alternative<std::monostate>(slot); });
    if (free != objects_.end()) *free = std::move(object);
  }

  // Copies the object, so deleting its slot later leaves the current pen, brush or font as it was.
  // An empty or unknown slot changes nothing.
  void Select(std::uint16_t slot) {
    if (slot >= objects_.size()) return;
    const Object& object = objects_[slot];
    if (auto* pen = std::get_if<PenSpec>(&object)) pen_ = *pen;
    if (auto* brush = std::get_if<BrushSpec>(&object)) brush_ = *brush;
    if (auto* font = std::get_if<FontSpec>(&object)) font_ = *font;
  }

  // A line or rectangle with the selected pen and brush.
  DrawOp Shape(OpKind kind) const {
    DrawOp op;
    op.kind = kind;
    op.pen = pen_;
    op.pen.width = ScaleX(pen_.width);
    op.brush = brush_;
    return op;
  }

  void Apply(std::uint16_t function, Reader& params) {
    switch (function) {
      case record::kSetWindowOrg:
        // Points are stored with y before x, and the comma operator keeps the two reads in that
        // order.
        org_y_ = params.S16(), org_x_ = params.S16();
        return;
      case record::kSetWindowExt:
        ext_y_ = params.S16(), ext_x_ = params.S16();
        return;
      case record::kSetTextColor:
        text_color_ = FromColorRef(params.U32());
        return;
      case record::kCreatePen: {
        PenSpec pen;
        pen.none = params.U16() == record::kPenNull;
        pen.width = params.S16();
        // The width is stored as a point, of which only x counts; this passes over y.
        params.Skip(2);
        pen.color = FromColorRef(params.U32());
        return Create(pen);
      }
      case record::kCreateBrush: {
        BrushSpec brush;
        brush.none = params.U16() == record::kBrushNull;
        brush.color = FromColorRef(params.U32());
        return Create(brush);
      }
      case record::kCreateFont:
        return Create(Font(params));
      case record::kSelectObject:
        return Select(params.U16());
      case record::kDeleteObject: {
        std::uint16_t slot = params.U16();
        if (slot < objects_.size()) objects_[slot] = Object{};
        return;
      }
      case record::kEscape:
        return Escape(params);
      case record::kTextOut:
        return TextOut(params);
      case record::kMoveTo:
        at_y_ = params.S16(), at_x_ = params.S16();
        return;
      case record::kLineTo: {
        DrawOp op = Shape(OpKind::kLine);
        // The start must be mapped before the position is overwritten. The end then becomes the
        // current position, so successive line records join up.
        op.x1 = MapX(at_x_), op.y1 = MapY(at_y_);
        at_y_ = params.S16(), at_x_ = params.S16();
        op.x2 = MapX(at_x_), op.y2 = MapY(at_y_);
        if (!params.Short()) surface_.Draw(op);
        return;
      }
      case record::kRectangle: {
        DrawOp op = Shape(OpKind::kRectangle);
        // The corners are stored as bottom, right, top, left, so the second corner is read first.
        op.y2 = MapY(params.S16()), op.x2 = MapX(params.S16());
        op.y1 = MapY(params.S16()), op.x1 = MapX(params.S16());
        if (!params.Short()) surface_.Draw(op);
        return;
      }
      case record::kStretchDib:
        return StretchDib(params);
      default:
        return;  // records a page file does not use draw nothing here
    }
  }

  static FontSpec Font(Reader& params) {
    FontSpec font;
    // The height may be stored negative, so only its size is kept.
    font.height = std::abs(static_cast<int>(params.S16()));
    params.Skip(6);
    font.bold = params.U16() >= record::kWeightBold;
    auto flags = params.Take(8);
    font.italic = !flags.empty() && flags[0] != 0;
    // Taking no more than is left lets a record end early after a short name without marking the
    // reader short. The name stops at its first zero byte.
    auto face = params.Take(std::min<size_t>(params.Left(), record::kFaceNameBytes));
    font.face.assign(face.begin(), std::find(face.begin(), face.end(), 0));
    return font;
  }

  void Escape(Reader& params) {
    std::uint16_t escape = params.U16();
    std::uint16_t count = params.U16();
    auto data = params.Take(count);
    // Ten bytes are the least a marker needs: four of tag, four of page number and two of picture
    // length. Other escapes and comments are ignored.
    if (escape != record::kCommentEscape || data.size() < 10) return;
    if (std::memcmp(data.data(), record::kPageMarkerTag, 4) != 0) return;
    Reader marker(data.subspan(4));
    PageMarker page;
    page.page = static_cast<std::int32_t>(marker.U32());
    auto picture = marker.Take(marker.U16());
    if (marker.Short()) return;
    page.picture.assign(picture.begin(), picture.end());
    // Held until the next complete text record, which uses it up.
    marker_ = page;
  }

  void TextOut(Reader& params) {
    std::uint16_t count = params.U16();
    // Text is padded to whole words: a count of 5 takes 6 bytes, and the padding byte is not
    // copied into the text.
    auto text = params.Take(count + (count % 2));
    long y = params.S16(), x = params.S16();
    if (params.Short()) return;
    DrawOp op;
    op.kind = OpKind::kText;
    op.text.assign(text.begin(), text.begin() + count);
    op.font = font_;
    op.font.height = ScaleY(font_.height);
    op.font.color = text_color_;
    // The record holds no text width, so both x values are the starting point.
    op.x1 = op.x2 = MapX(x);
    op.y1 = MapY(y);
    op.y2 = op.y1 + op.font.height;
    if (marker_) {
      op.has_marker = true;
      op.marker = *marker_;
      // Cleared so that the next text is not taken for a page number as well.
      marker_.reset();
      ShiftPageNumber(op, options_.shift_from, options_.shift_by);
    }
    surface_.Draw(op);
  }

  void StretchDib(Reader& params) {
    params.Skip(6);  // raster operation and colour use
    params.Skip(8);  // the source rectangle: the whole bitmap
    long height = params.S16(), width = params.S16();
    long y = params.S16(), x = params.S16();
    Reader dib(params.Take(params.Left()));
    std::uint32_t info_size = dib.U32();
    std::int32_t columns = static_cast<std::int32_t>(dib.U32());
    std::int32_t rows = static_cast<std::int32_t>(dib.U32());
    dib.Skip(2);
    std::uint16_t bits = dib.U16();
    std::uint32_t compression = dib.U32();
    if (dib.Short() || info_size < record::kBitmapInfoBytes || bits != kBitsPerPixel || compression != 0) return;
    bool top_down = rows < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    long long row_count = top_down ? -static_cast<long long>(rows) : rows;
    if (columns <= 0 || row_count <= 0) return;
    dib.Skip(info_size - 16);
    // Stored rows are padded to a multiple of four bytes: 5 columns need 15 bytes and take 16.
    long long row_bytes = (static_cast<long long>(columns) * 3 + 3) / 4 * 4;
    // Divides rather than multiplies: a damaged header's sizes would overflow the product.
    if (dib.Short() || row_count > static_cast<long long>(dib.Left()) / row_bytes) return;
    // Allocated only after the rows are known to be present, so the file's own length bounds the
    // image's size.
    auto image = std::make_shared<Bitmap>();
    image->width = columns;
    image->height = static_cast<int>(row_count);
    image->rgb.resize(static_cast<size_t>(columns) * row_count * 3);
    for (long long stored = 0; stored < row_count; ++stored) {
      auto row = dib.Take(row_bytes);
      // Rows are stored bottom first unless the height is negative: of 10 rows, stored row 0 is
      // shown as row 9.
      long long shown = top_down ? stored : row_count - 1 - stored;
      for (long long column = 0; column < columns; ++column) {
        std::uint8_t* pixel = &image->rgb[(shown * columns + column) * 3];
        // Stored pixels are blue, green, red; the image holds red, green, blue.
        pixel[0] = row[column * 3 + 2], pixel[1] = row[column * 3 + 1], pixel[2] = row[column * 3];
      }
    }
    DrawOp op;
    op.kind = OpKind::kImage;
    op.x1 = MapX(x), op.y1 = MapY(y);
    op.x2 = MapX(x + width), op.y2 = MapY(y + height);
    op.image = std::move(image);
    surface_.Draw(op);
  }

  Surface& surface_;
  PlayTarget target_;
  PlayOptions options_;
  long org_x_ = 0, org_y_ = 0, ext_x_ = 1, ext_y_ = 1;
  long at_x_ = 0, at_y_ = 0;
  std::vector<Object> objects_;
  PenSpec pen_;
  BrushSpec brush_;
  FontSpec font_;
  Color text_color_ = kBlack;
  std::optional<PageMarker> marker_;
};

}  // namespace

PlayTarget TargetFor(const SheetGeometry& sheet) {
  // The offset is counted on both sides: a printable width of 2400 with an offset of 75 makes a
  // sheet of 2550.
  return PlayTarget{sheet.page_width + 2 * sheet.offset_x, sheet.page_height + 2 * sheet.offset_y, sheet.offset_x,
                    sheet.offset_y};
}

// The fields are filled in before the key and checksum are tested, so after either of those
// failures `header` holds the rejected values.
bool ReadPlaceableHeader(std::span<const std::uint8_t> file, PlaceableHeader& header, std::string& error) {
  if (file.size() < kPlaceableHeaderBytes) {
    error = "the file is shorter than a page file's header";
    return false;
  }
  Reader reader(file);
  header.key = reader.U32();
  header.handle = reader.U16();
  header.left = reader.S16(), header.top = reader.S16();
  header.right = reader.S16(), header.bottom = reader.S16();
  header.units_per_inch = reader.U16();
  header.reserved = reader.U32();
  header.checksum = reader.U16();
  if (header.key != kPlaceableKey) {
    error = "the file does not start with the page file key";
    return false;
  }
  if (header.checksum != HeaderChecksum(file.data())) {
    error = "the header's checksum is wrong";
    return false;
  }
  return true;
}

bool PlayPageFile(std::span<const std::uint8_t> file, Surface& surface, const PlayTarget& target,
                  const PlayOptions& options, std::string& error) {
  PlaceableHeader header;
  if (!ReadPlaceableHeader(file, header, error)) return false;
  Reader metafile(file.subspan(kPlaceableHeaderBytes));
  // A new Player for each page keeps objects, selections and a pending marker from carrying over
  // to another.
  Player player(surface, target, options, header);
  return player.Play(metafile, error);
}

std::vector<std::uint8_t> ReadPageFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields no bytes, which PlayPageFile then rejects as shorter than
  // a header.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace norvane::report
