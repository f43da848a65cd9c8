/*
 * Hands a keel statement to the drivers' own routine, with RequireStatement turning a nonzero
 * result into an exception built from the posted error.
 */
#include "tools/keel/file_statement.h"

#include "drivers/file_statement.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {

int RunStatement(drivers::FileDeclaration& file, const Statement& statement, std::int32_t* result) {
  // Statement keeps its numbers ahead of the key; the driver's order has the key second.
  return drivers::RunStatement(file, {statement.operation, statement.key, statement.numbers, statement.texts},
                               result);
}

void RequireStatement(drivers::FileDeclaration& file, const std::string& name,
                      const Statement& statement, std::int32_t* result) {
  if (RunStatement(file, statement, result) != 0) FailWithPostedError(name);
}

}  // namespace norvane::keel
