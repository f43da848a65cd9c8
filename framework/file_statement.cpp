#include "framework/file_statement.h"

#include "drivers/error_state.h"

namespace norvane::framework {

int RunStatement(drivers::FileDeclaration& file, const FileStatement& statement, std::int32_t* result, std::string* text) {
  drivers::DriverCall call;
  call.key = statement.key;
  call.numbers = statement.numbers;
  call.texts = statement.texts;
  if (!file.driver) {
    drivers::PostError(80);
    return 80;
  }
  const std::int32_t answer = file.driver(statement.operation, file, call);
  if (result) *result = answer;
  if (text) *text = std::move(call.text);
  return drivers::CurrentError().code;
}

int RunStatement(drivers::FileDeclaration& file, drivers::Operation operation) {
  return RunStatement(file, FileStatement{operation});
}

int RunWithKey(drivers::FileDeclaration& file, drivers::Operation operation, const drivers::KeyDeclaration& key) {
  return RunStatement(file, FileStatement{operation, &key});
}

std::string TextOf(drivers::FileDeclaration& file, const FileStatement& statement) {
  std::string text;
  RunStatement(file, statement, nullptr, &text);
  return text;
}

}  // namespace norvane::framework
