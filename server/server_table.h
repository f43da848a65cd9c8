#pragma once
// A declared file as a table on the server: one column per field of the
// record (named by the field's label without its prefix), the record
// pointer column "rec" and the version column "version" that every change
// counts up, one index per key. It builds the statements the driver sends:
// identifiers come from the declaration only, quoted by libpq; every value
// is a bound parameter ($1, $2, ...).

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/declaration.h"
#include "server/connection.h"

namespace norvane::server {

// How a field's value is kept on the server.
enum class ColumnKind { kInteger, kReal, kText };

struct Column {
  std::string name;    // quoted
  ColumnKind kind = ColumnKind::kInteger;
  drivers::FieldType type = drivers::FieldType::kLong;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

struct KeyComponent {
  int column = 0;        // into ServerTable::columns
  bool descending = false;
};

struct TableKey {
  std::vector<KeyComponent> components;
  bool unique = false;
  bool no_case = false;
  bool optional = false;  // rows whose components are all zero or blank are left out
};

// The first columns of every row a read selects, before the fields.
inline constexpr int kRecColumn = 0;
inline constexpr int kVersionColumn = 1;
inline constexpr int kFirstFieldColumn = 2;

class ServerTable {
 public:
  // Takes the columns and keys from the declaration; 0, or 79 for a field
  // type the server cannot keep.
  int Describe(const drivers::FileDeclaration& file, const Connection& connection,
               const std::string& table_name);

  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<TableKey>& keys() const { return keys_; }
  const std::string& name() const { return name_; }
  const std::string& plain_name() const { return plain_name_; }

  // The statements that create the table and its indexes.
  std::vector<std::string> CreateStatements() const;
  // "rec, version, field..." for a SELECT.
  const std::string& select_list() const { return select_list_; }

  // A field's value in the record buffer as a parameter, and back.
  Parameter Value(const char* record, int column) const;
  void Store(char* record, int column, std::string_view text, bool null) const;

  // The column of field `field` (from 0) of the declaration, or -1.
  int ColumnOfField(std::size_t field) const {
    return field < column_of_field_.size() ? column_of_field_[field] : -1;
  }
  // A text operand as the keys order it: in byte order, upper-cased for a
  // case-insensitive key.
  static std::string TextExpression(const std::string& operand, bool upper);

  // The expression of a key component, on a column or on parameter $n.
  std::string ComponentOnColumn(const TableKey& key, const KeyComponent& component) const;
  std::string ComponentOnParameter(const TableKey& key, const KeyComponent& component, int n) const;
  // The condition that keeps a row in an optional key ("TRUE" otherwise).
  std::string InKey(const TableKey& key) const;
  // The key's ORDER BY list, rec last; reversed when `backward`.
  std::string KeyOrder(const TableKey& key, bool backward) const;

 private:
  std::string name_;        // quoted
  std::string plain_name_;  // as declared
  std::vector<Column> columns_;
  std::vector<int> column_of_field_;
  std::vector<TableKey> keys_;
  std::string select_list_;
};

}  // namespace norvane::server
