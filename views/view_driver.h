#pragma once
// The view engine as a file driver. The program reaches a view through its
// `ViewFile` (view_declaration.h), bound to `ViewEntry`, with the ordinary
// operation codes: OPEN, CLOSE, SET(view[, n]), NEXT, PREVIOUS, SKIP,
// RECORDS, POSITION, RESET and REGET with a position, RESET(view, file),
// WATCH, FLUSH, INVIEW and ENDVIEW, BUFFER, the filter, order and field properties
// (drivers/property_codes.h); DELETE, HOLD, PUT and RELEASE go to the
// primary file's driver. Any other operation is 80. The engine reads its
// files only through their own driver entries.
//
// A program that reads a page of rows can make the reads cheaper: INVIEW on
// the view sends INVIEW to its files once, and the fetches until the
// matching ENDVIEW go without their own INVIEW/ENDVIEW; NEXT and PREVIOUS
// given the number `drivers::kReadWithPosition` answer the row's position
// (what POSITION would answer next) as their text.

#include <cstdint>

#include "drivers/driver.h"
#include "drivers/property_codes.h"

namespace norvane::views {

const drivers::DriverDescriptor& ViewDescriptor();

std::int32_t ViewEntry(drivers::Operation operation, drivers::FileDeclaration& file,
                       drivers::DriverCall& call);

// The text by which the file properties name a file (prop::kFile, prop::kFieldFile).
std::string FileReferenceText(const drivers::FileDeclaration& file);

}  // namespace norvane::views
