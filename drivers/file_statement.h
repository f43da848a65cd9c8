#pragma once
// One file statement: a call of the declaration's driver entry with its key,
// numbers and texts, answered with the error code the call left in the
// thread's error state (0 on success), as a program tests ERRORCODE after
// each statement.

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/driver.h"
#include "drivers/operations.h"

namespace norvane::drivers {

struct FileStatement {
  FileStatement(Operation operation, const KeyDeclaration* key = nullptr,
                std::vector<std::int64_t> numbers = {}, std::vector<std::string> texts = {})
      : operation(operation), key(key), numbers(std::move(numbers)), texts(std::move(texts)) {}

  Operation operation;
  const KeyDeclaration* key;
  std::vector<std::int64_t> numbers;
  std::vector<std::string> texts;
};

// Runs the statement; the numeric result goes to `result` and the text result
// to `text` when they are given. A declaration bound to no driver gives 80.
int RunStatement(FileDeclaration& file, const FileStatement& statement, std::int32_t* result = nullptr,
                 std::string* text = nullptr);
// The same for a statement made for the call: its numbers and texts move
// into the call instead of being copied.
int RunStatement(FileDeclaration& file, FileStatement&& statement, std::int32_t* result = nullptr,
                 std::string* text = nullptr);
int RunStatement(FileDeclaration& file, Operation operation);
// Runs the operation with a call the caller keeps: its texts keep their room
// from one call to the next, so that a loop of reads allocates nothing.
int RunCall(FileDeclaration& file, Operation operation, DriverCall& call);

}  // namespace norvane::drivers
