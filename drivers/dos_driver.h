#pragma once
// The binary driver "DOS": a file is a plain sequence of bytes, a record is
// whatever the record buffer holds, written at a byte position or appended,
// and read back from a byte position. A record pointer is a byte offset plus 1.

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::drivers {

std::int32_t DosDriverEntry(Operation operation, FileDeclaration& file, DriverCall& call);
const DriverDescriptor& DosDescriptor();

}  // namespace norvane::drivers
