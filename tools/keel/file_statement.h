#pragma once
// One file statement on a declared file, as the program would run it: the
// call through the declaration's driver, and the error it posted.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "drivers/declaration.h"
#include "drivers/operations.h"
#include "platform/file.h"

namespace norvane::keel {

struct Statement {
  drivers::Operation operation;
  std::initializer_list<std::int64_t> numbers = {};
  const drivers::KeyDeclaration* key = nullptr;
  std::initializer_list<std::string> texts = {};
};

// Runs `statement`; returns the error it posted (0 on success) and leaves
// its numeric result in `result` when given.
int RunStatement(drivers::FileDeclaration& file, const Statement& statement,
                 std::int32_t* result = nullptr);
// The same, throwing KeelError naming `name` on any error.
void RequireStatement(drivers::FileDeclaration& file, const std::string& name,
                      const Statement& statement, std::int32_t* result = nullptr);

}  // namespace norvane::keel
