#pragma once
// The class library's forms of a file statement (drivers/file_statement.h).

#include <string>

#include "drivers/file_statement.h"

namespace norvane::framework {

using drivers::FileStatement;
using drivers::RunStatement;

int RunWithKey(drivers::FileDeclaration& file, drivers::Operation operation, const drivers::KeyDeclaration& key);
// A statement that answers a text (POSITION, SEND, GET_PROPERTY); empty on failure.
std::string TextOf(drivers::FileDeclaration& file, const FileStatement& statement);

}  // namespace norvane::framework
