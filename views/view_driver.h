#pragma once
// The view engine as a file driver. The program reaches a view through its
// `ViewFile` (view_declaration.h), bound to `ViewEntry`, with the ordinary
// operation codes: OPEN, CLOSE, SET(view[, n]), NEXT, PREVIOUS, SKIP,
// RECORDS, POSITION, RESET and REGET with a position, RESET(view, file),
// WATCH, FLUSH, the filter, order and field properties; DELETE, HOLD, PUT
// and RELEASE go to the primary file's driver. Any other operation is 80.
// The engine reads its files only through their own driver entries.

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::views {

// Property codes of the view.
inline constexpr int kFilterProperty = 31928;
inline constexpr int kOrderProperty = 31974;
inline constexpr int kOrderValueProperty = 29509;
inline constexpr int kFieldCountProperty = 29458;
inline constexpr int kFieldNumberProperty = 29471;
inline constexpr int kFieldFileProperty = 29514;
inline constexpr int kFileCountProperty = 29477;
inline constexpr int kFileProperty = 29478;

const drivers::DriverDescriptor& ViewDescriptor();

std::int32_t ViewEntry(drivers::Operation operation, drivers::FileDeclaration& file,
                       drivers::DriverCall& call);

// The text by which the file properties name a file (29478, 29514).
std::string FileReferenceText(const drivers::FileDeclaration& file);

}  // namespace norvane::views
