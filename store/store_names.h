#pragma once
// How a file name selects a store file and a table in it: the table part
// follows "\!" and is upper-cased ("UNNAMED" without one); the file part
// gets the store's default extension when it has none.

#include <string>
#include <string_view>

namespace norvane::store {

inline constexpr std::string_view kDefaultExtension = ".KBF";
inline constexpr std::string_view kUnnamedTable = "UNNAMED";
inline constexpr std::string_view kTableSeparator = "\\!";

struct TableName {
  std::string file;   // with the default extension when it had none
  std::string table;  // upper case
};

// The file part ends at the first "\!" whose preceding text is not an
// existing directory, so directories whose names start with "!" still work.
TableName SplitTableName(std::string_view name);

// The name of an open table: the file's full name, then "\!" and the table
// unless the table is unnamed.
std::string OpenTableName(std::string_view full_file_name, std::string_view table);

}  // namespace norvane::store
