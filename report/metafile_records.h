#pragma once
// The metafile record functions and values that page files use, shared by
// the writer and the player.

#include <cstdint>

namespace norvane::report::record {

inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kCreatePen = 0x02FA;
inline constexpr std::uint16_t kCreateFont = 0x02FB;
inline constexpr std::uint16_t kCreateBrush = 0x02FC;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kTextOut = 0x0521;
inline constexpr std::uint16_t kEscape = 0x0626;
inline constexpr std::uint16_t kStretchDib = 0x0F43;

inline constexpr std::uint16_t kTransparent = 1;      // background mode
inline constexpr std::uint16_t kAnisotropic = 8;      // map mode
inline constexpr std::uint16_t kCommentEscape = 15;   // an escape that only carries data
inline constexpr std::uint16_t kPenSolid = 0, kPenNull = 5;
inline constexpr std::uint16_t kBrushSolid = 0, kBrushNull = 1;
inline constexpr std::uint16_t kWeightNormal = 400, kWeightBold = 700;
inline constexpr std::uint32_t kSourceCopy = 0x00CC0020;  // raster operation
inline constexpr int kFaceNameBytes = 32;
inline constexpr int kBitmapInfoBytes = 40;
inline constexpr std::uint16_t kMetafileVersion = 0x0300;
inline constexpr int kMetafileHeaderWords = 9;
inline constexpr int kRecordHeaderWords = 3;

// The comment that marks the next text as a page number: these four bytes,
// the page (32 bits), the picture's length (16 bits) and the picture.
inline constexpr char kPageMarkerTag[4] = {'N', 'V', 'P', 'G'};

}  // namespace norvane::report::record
