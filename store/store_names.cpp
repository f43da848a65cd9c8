#include "store/store_names.h"

#include "platform/file.h"
#include "platform/names.h"
#include "text/locale.h"

namespace norvane::store {
namespace {

bool IsExistingDirectory(std::string_view name) {
  return platform::DirectoryExists(std::string(name));
}

std::string WithDefaultExtension(std::string_view file) {
  std::string named(file);
  if (!platform::HasExtension(named)) named += kDefaultExtension;
  return named;
}

}  // namespace

TableName SplitTableName(std::string_view name) {
  std::size_t at = name.find(kTableSeparator);
  // If dir is an existing directory, "dir\!old\sales\!orders" is not split at the first separator
  // but at the second, giving dir\!old\sales.KBF and ORDERS.
  while (at != std::string_view::npos && IsExistingDirectory(name.substr(0, at))) {
    at = name.find(kTableSeparator, at + 1);
  }
  if (at == std::string_view::npos) return {WithDefaultExtension(name), std::string(kUnnamedTable)};
  std::string table = views::ToUpper(name.substr(at + kTableSeparator.size()));
  // A name that ends in the separator selects the unnamed table.
  if (table.empty()) table = kUnnamedTable;
  return {WithDefaultExtension(name.substr(0, at)), table};
}

std::string OpenTableName(std::string_view full_file_name, std::string_view table) {
  std::string name(full_file_name);
  if (table != kUnnamedTable) {
    name += kTableSeparator;
    name += table;
  }
  return name;
}

}  // namespace norvane::store
