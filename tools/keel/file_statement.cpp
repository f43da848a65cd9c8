#include "tools/keel/file_statement.h"

#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "tools/keel/keel_error.h"

namespace norvane::keel {

int RunStatement(drivers::FileDeclaration& file, const Statement& statement, std::int32_t* result) {
  drivers::DriverCall call;
  call.key = statement.key;
  call.numbers = statement.numbers;
  call.texts = statement.texts;
  file.driver(statement.operation, file, call);
  if (result) *result = call.result;
  return drivers::CurrentError().code;
}

void RequireStatement(drivers::FileDeclaration& file, const std::string& name,
                      const Statement& statement, std::int32_t* result) {
  if (RunStatement(file, statement, result) != 0) FailWithPostedError(name);
}

}  // namespace norvane::keel
