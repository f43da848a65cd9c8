#pragma once
// The file driver SERVER: a declared file kept as a table on a database
// server reached over libpq. The declaration's name is the table's name and
// its option text the libpq connection string (no password: libpq's own
// password file or environment supplies one).

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::server {

const drivers::DriverDescriptor& ServerDescriptor();

std::int32_t ServerEntry(drivers::Operation operation, drivers::FileDeclaration& file,
                         drivers::DriverCall& call);

}  // namespace norvane::server
