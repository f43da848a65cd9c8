#pragma once
// One file statement of the class library: a call of the file's driver entry
// with its key, numbers and texts, answered with the error code the call
// left in the thread's error state (0 on success), as the program tests
// ERRORCODE after each statement.

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "drivers/driver.h"
#include "drivers/operations.h"

namespace norvane::framework {

struct FileStatement {
  FileStatement(drivers::Operation operation, const drivers::KeyDeclaration* key = nullptr,
                std::vector<std::int64_t> numbers = {}, std::vector<std::string> texts = {})
      : operation(operation), key(key), numbers(std::move(numbers)), texts(std::move(texts)) {}

  drivers::Operation operation;
  const drivers::KeyDeclaration* key;
  std::vector<std::int64_t> numbers;
  std::vector<std::string> texts;
};

// Runs the statement; the numeric result goes to `result` and the text result
// to `text` when they are given.
int RunStatement(drivers::FileDeclaration& file, const FileStatement& statement, std::int32_t* result = nullptr,
        std::string* text = nullptr);

// The frequent forms.
int RunStatement(drivers::FileDeclaration& file, drivers::Operation operation);
int RunWithKey(drivers::FileDeclaration& file, drivers::Operation operation, const drivers::KeyDeclaration& key);
// A statement that answers a text (POSITION, SEND, GET_PROPERTY); empty on failure.
std::string TextOf(drivers::FileDeclaration& file, const FileStatement& statement);

}  // namespace norvane::framework
