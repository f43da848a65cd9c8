#include "drivers/file_statement.h"
#include "drivers/error_codes.h"

#include "drivers/error_state.h"

namespace norvane::drivers {

int RunStatement(FileDeclaration& file, const FileStatement& statement, std::int32_t* result, std::string* text) {
  return RunStatement(file, FileStatement(statement), result, text);
}

int RunStatement(FileDeclaration& file, FileStatement&& statement, std::int32_t* result, std::string* text) {
  DriverCall call;
  call.key = statement.key;
  call.numbers = std::move(statement.numbers);
  call.texts = std::move(statement.texts);
  const int error = RunCall(file, statement.operation, call);
  if (result) *result = call.result;
  if (text) *text = std::move(call.text);
  return error;
}

int RunCall(FileDeclaration& file, Operation operation, DriverCall& call) {
  if (!file.driver) {
    PostError(80);
    return error::kUnsupportedFunction;
  }
  call.result = file.driver(operation, file, call);
  return CurrentError().code;
}

int RunStatement(FileDeclaration& file, Operation operation) { return RunStatement(file, FileStatement{operation}); }

}  // namespace norvane::drivers
