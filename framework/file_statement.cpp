/*
 * Short forms of RunStatement: one passes a key and returns the error, the other returns the
 * answered text without the error.
 */
#include "framework/file_statement.h"

namespace norvane::framework {

int RunWithKey(drivers::FileDeclaration& file, drivers::Operation operation, const drivers::KeyDeclaration& key) {
  return RunStatement(file, FileStatement{operation, &key});
}

std::string TextOf(drivers::FileDeclaration& file, const FileStatement& statement) {
  std::string text;
  RunStatement(file, statement, nullptr, &text);
  return text;
}

}  // namespace norvane::framework
