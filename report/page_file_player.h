#pragma once
// Plays a page file onto a drawing surface, record by record. The file may
// come from anywhere: every length and count in it is checked, and a file
// that is not a page file, or is cut short, stops the play with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "report/drawing.h"
#include "report/page_file.h"

namespace norvane::report {

// The sheet of the device a page is played onto, in its units: the whole
// sheet's size and where the device's own origin (its printable area) lies
// on it. Played coordinates are the device's.
struct PlayTarget {
  int sheet_width = 0, sheet_height = 0;
  int offset_x = 0, offset_y = 0;
};

// The target of a device's geometry.
PlayTarget TargetFor(const SheetGeometry& sheet);

// Page-number texts showing `shift_from` or more show that number plus
// `shift_by` (the printed page's number less the recorded one).
struct PlayOptions {
  int shift_from = 0;
  int shift_by = 0;
};

// Reads a placeable header; false, with the reason, when the key or the
// checksum is wrong or the file is too short.
bool ReadPlaceableHeader(std::span<const std::uint8_t> file, PlaceableHeader& header, std::string& error);

// Plays the page; answers false, with the reason, when the file is not a
// sound page file (what was played before the fault stays drawn).
bool PlayPageFile(std::span<const std::uint8_t> file, Surface& surface, const PlayTarget& target,
                  const PlayOptions& options, std::string& error);

// The bytes of the page file `file`; empty when it cannot be read.
std::vector<std::uint8_t> ReadPageFile(const std::string& file);

}  // namespace norvane::report
