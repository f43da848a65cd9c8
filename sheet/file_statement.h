#pragma once
// One file statement on a declared file: the call through the file's driver
// entry, answered with the error code the statement left (0 on success), as
// a program tests ERRORCODE after each statement.

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/driver.h"

namespace norvane::sheet {

int RunStatement(drivers::FileDeclaration& file, drivers::Operation operation,
                 std::vector<std::int64_t> numbers = {},
                 const drivers::KeyDeclaration* key = nullptr);

}  // namespace norvane::sheet
