#pragma once
// The view engine as a file driver. The program reaches a view through its
// `ViewFile` (view_declaration.h), bound to `ViewEntry`, with the ordinary
// operation codes: OPEN, CLOSE, SET(view[, n]), NEXT, PREVIOUS, SKIP,
// RECORDS, POSITION, RESET and REGET with a position, RESET(view, file),
// WATCH, FLUSH, the filter, order and field properties (drivers/property_codes.h); DELETE, HOLD, PUT
// and RELEASE go to the primary file's driver. Any other operation is 80.
// The engine reads its files only through their own driver entries.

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
