/*
 * Runs one statement through the file's driver entry, packing key and numbers into a fresh call,
 * and returns the current error code.
 */
#include "sheet/file_statement.h"

#include "drivers/error_state.h"

namespace norvane::sheet {

int RunStatement(drivers::FileDeclaration& file, drivers::Operation operation,
                 std::vector<std::int64_t> numbers, const drivers::KeyDeclaration* key) {
  drivers::DriverCall call;
  call.key = key;
  call.numbers = std::move(numbers);
  file.driver(operation, file, call);
  return drivers::CurrentError().code;
}

}  // namespace norvane::sheet
