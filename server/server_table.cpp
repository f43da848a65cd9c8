/*
 * Turns a file declaration into the pieces of SQL that its table, indexes and reads need, and
 * carries field values between a record buffer and text parameters. Describe comes first: it fills
 * the column and key lists which the other members index without a check. The expressions for key
 * components are built in one place, so index definitions and ORDER BY lists spell them alike.
 * Value and Store are a pair: what one writes as text, the other puts back at the same offset of
 * the record.
 */
#include "server/server_table.h"

#include <charconv>
#include <cstring>
#include <map>

#include "drivers/error_codes.h"
#include "drivers/record_fields.h"

namespace norvane::server {
namespace {

using drivers::FieldType;

// The column name of a field: its label without the prefix, in lower case.
std::string ColumnName(const drivers::FieldDeclaration& field) {
  // The field's own name wins; the label serves only when that name is empty. Either way a prefix
  // goes, so "PEO:Id" becomes "id".
  std::string name(drivers::WithoutPrefix(field.name.empty() ? field.label : field.name));
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char may hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Dates and times count as integers, so the server keeps their raw numbers. A type without a kind
// here makes Describe refuse the whole declaration.
std::optional<ColumnKind> KindOf(FieldType type) {
  switch (type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
    case FieldType::kULong: return ColumnKind::kInteger;
    case FieldType::kSReal:
    case FieldType::kReal: return ColumnKind::kReal;
    case FieldType::kString:
    case FieldType::kCString: return ColumnKind::kText;
    default: return std::nullopt;
  }
}

// A single integer type serves all widths. It has to be bigint, since a kULong of 4294967295 does
// not fit the server's four-byte integer.
const char* SqlType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::kInteger: return "bigint";
    case ColumnKind::kReal: return "double precision";
    default: return "text";
  }
}

const char* Cast(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::kInteger: return "::bigint";
    case ColumnKind::kReal: return "::double precision";
    default: return "::text";
  }
}

// The argument passed to `read` only picks the width and sign; its value is overwritten. The bytes
// are copied because a field's offset need not be aligned. Four bytes of 0xFF give 4294967295 for
// kULong but -1 for the default case, which dates, times and kLong share.
std::int64_t ReadInteger(const char* at, FieldType type) {
  auto read = [at](auto value) {
    std::memcpy(&value, at, sizeof value);
    return static_cast<std::int64_t>(value);
  };
  switch (type) {
    case FieldType::kByte: return read(std::uint8_t{});
    case FieldType::kShort: return read(std::int16_t{});
    case FieldType::kUShort: return read(std::uint16_t{});
    case FieldType::kULong: return read(std::uint32_t{});
    default: return read(std::int32_t{});
  }
}

// The casts keep the low bits of a value too large for the field: 300 stored in a kByte becomes
// 44.
void WriteInteger(char* at, FieldType type, std::int64_t value) {
  auto write = [at](auto narrow) { std::memcpy(at, &narrow, sizeof narrow); };
  switch (type) {
    case FieldType::kByte: write(static_cast<std::uint8_t>(value)); break;
    case FieldType::kShort: write(static_cast<std::int16_t>(value)); break;
    case FieldType::kUShort: write(static_cast<std::uint16_t>(value)); break;
    case FieldType::kULong: write(static_cast<std::uint32_t>(value)); break;
    default: write(static_cast<std::int32_t>(value)); break;
  }
}

}  // namespace

// The lists are cleared first, so a table can be described again. After a non-zero return they are
// only partly filled, and the select list is not yet rebuilt, so the table must not be used.
int ServerTable::Describe(const drivers::FileDeclaration& file, const Connection& connection,
                          const std::string& table_name) {
  plain_name_ = table_name;
  name_ = connection.Quote(table_name);
  columns_.clear();
  keys_.clear();
  // Keyed by the declaration's address, which ties a record element to its entry in `file.fields`;
  // the keys and the field lookup below both rely on it.
  std::map<const drivers::FieldDeclaration*, int> column_of;
  for (const drivers::RecordElement& element : drivers::RecordElements(file.fields)) {
    const drivers::FieldDeclaration& field = *element.field;
    std::optional<ColumnKind> kind = KindOf(field.type);
    // An array is refused like an unknown type, because a column holds one value.
    if (!kind || !field.dimensions.empty()) return drivers::error::kUnsupportedType;
    // Taken before the push, the size is the index the new column will get.
    column_of[&field] = static_cast<int>(columns_.size());
    columns_.push_back({connection.Quote(ColumnName(field)), *kind, field.type, element.offset, field.size});
  }
  for (const drivers::KeyDeclaration& declared : file.keys) {
    TableKey key;
    key.unique = (declared.attributes & drivers::kKeyDeclDup) == 0;
    key.no_case = (declared.attributes & drivers::kKeyDeclNoCase) != 0;
    key.optional = (declared.attributes & drivers::kKeyDeclOpt) != 0;
    for (std::int32_t component : declared.components) {
      const std::size_t field = drivers::ComponentField(component);
      // The range is tested before the element's address is taken. A component whose field has no
      // column ends in the error below.
      auto found = field < file.fields.size() ? column_of.find(&file.fields[field]) : column_of.end();
      if (found == column_of.end()) return drivers::error::kInvalidDeclaration;
      key.components.push_back({found->second, drivers::ComponentDescending(component)});
    }
    keys_.push_back(std::move(key));
  }
  // Fields without a column of their own keep -1, by which KeptRowsCondition knows to leave out a
  // test on them.
  column_of_field_.assign(file.fields.size(), -1);
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    if (auto found = column_of.find(&file.fields[i]); found != column_of.end())
      column_of_field_[i] = found->second;
  }
  // The order must match kRecColumn, kVersionColumn and kFirstFieldColumn: column i of the table
  // is result column i + 2.
  select_list_ = "rec, version";
  for (const Column& column : columns_) select_list_ += ", " + column.name;
  return 0;
}

// The statements must run in the order returned, since the indexes name the table that the first
// one creates.
std::vector<std::string> ServerTable::CreateStatements() const {
  std::string create = "CREATE TABLE " + name_ +
                       " (rec bigserial PRIMARY KEY, version bigint NOT NULL DEFAULT 1";
  for (const Column& column : columns_) {
    create += ", " + column.name + " " + SqlType(column.kind) + " NOT NULL";
  }
  std::vector<std::string> statements{create + ")"};
  for (const TableKey& key : keys_) {
    if (key.components.empty()) continue;
    std::string list;
    for (const KeyComponent& component : key.components) {
      // PostgreSQL wants an index expression in parentheses. A case-insensitive key on a name,
      // with duplicates, gives (upper("name") COLLATE "C"), rec.
      list += (list.empty() ? "(" : ", (") + ComponentOnColumn(key, component) + ")";
    }
    // A key with duplicates keeps equal values in record order.
    if (!key.unique) list += ", rec";
    // The index has no name here, so the server picks one. The WHERE clause leaves blank rows out
    // of an optional key's index, so a unique key that is optional still admits many rows with all
    // components blank.
    statements.push_back(std::string(key.unique ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " ON " +
                         name_ + " (" + list + ")" +
                         (key.optional ? " WHERE " + InKey(key) : std::string()));
  }
  return statements;
}

Parameter ServerTable::Value(const char* record, int index) const {
  const Column& column = columns_[index];
  const char* at = record + column.offset;
  switch (column.kind) {
    case ColumnKind::kInteger: return std::to_string(ReadInteger(at, column.type));
    // A kSReal is widened first, so 0.1 goes out as 0.10000000149011612; Store narrows that back
    // to the same float.
    case ColumnKind::kReal: {
      double value = 0;
      if (column.type == FieldType::kSReal) {
        float narrow = 0;
        std::memcpy(&narrow, at, sizeof narrow);
        value = narrow;
      } else {
        std::memcpy(&value, at, sizeof value);
      }
      // to_chars writes the shortest text that reads back as the same double, at most 24
      // characters, and no NUL, hence the explicit end.
      char text[32];
      auto end = std::to_chars(text, text + sizeof text, value).ptr;
      return std::string(text, end);
    }
    // The length is bounded by the field's size, as a full field need not contain a NUL. An
    // all-blank field becomes the empty text, which is what InKey compares with.
    default: {
      // A text keeps its characters up to the first NUL, trailing blanks dropped.
      std::size_t length = strnlen(at, column.size);
      while (length > 0 && at[length - 1] == ' ') --length;
      return std::string(at, length);
    }
  }
}

// A null is stored as zero, or as an empty text filled out to the field's size.
void ServerTable::Store(char* record, int index, std::string_view text, bool null) const {
  const Column& column = columns_[index];
  char* at = record + column.offset;
  switch (column.kind) {
    case ColumnKind::kInteger: {
      std::int64_t value = 0;
      // A text that is not a number leaves `value` at 0.
      if (!null) std::from_chars(text.data(), text.data() + text.size(), value);
      WriteInteger(at, column.type, value);
      break;
    }
    case ColumnKind::kReal: {
      double value = 0;
      if (!null) std::from_chars(text.data(), text.data() + text.size(), value);
      if (column.type == FieldType::kSReal) {
        const float narrow = static_cast<float>(value);
        std::memcpy(at, &narrow, sizeof narrow);
      } else {
        std::memcpy(at, &value, sizeof value);
      }
      break;
    }
    default: {
      // A longer text is cut to the field. With size 10, "Ann" takes 3 bytes and the fill the
      // other 7.
      const std::size_t length = std::min<std::size_t>(null ? 0 : text.size(), column.size);
      std::memcpy(at, text.data(), length);
      const char fill = column.type == FieldType::kCString ? '\0' : ' ';
      std::memset(at + length, fill, column.size - length);
      // A kCString keeps its last byte for the NUL even when the text fills the field: "Norah" in
      // 5 bytes becomes "Nora".
      if (column.type == FieldType::kCString && column.size > 0) at[column.size - 1] = '\0';
      break;
    }
  }
}

// Texts order by their bytes, as the store's keys do.
std::string ServerTable::TextExpression(const std::string& operand, bool upper) {
  // COLLATE applies to the result of upper(), so the upper-casing still follows the operand's own
  // collation and only the comparison is by bytes.
  return upper ? "upper(" + operand + ") COLLATE \"C\"" : operand + " COLLATE \"C\"";
}

std::string ServerTable::ComponentOnColumn(const TableKey& key, const KeyComponent& component) const {
  const Column& column = columns_[component.column];
  if (column.kind != ColumnKind::kText) return column.name;
  return TextExpression(column.name, key.no_case);
}

// Mirrors ComponentOnColumn, so that a key value is folded and compared exactly as the column is.
// For n = 3 and a case-insensitive text this is upper($3::text) COLLATE "C".
std::string ServerTable::ComponentOnParameter(const TableKey& key, const KeyComponent& component,
                                              int n) const {
  const Column& column = columns_[component.column];
  const std::string parameter = "$" + std::to_string(n) + Cast(column.kind);
  if (column.kind != ColumnKind::kText) return parameter;
  return TextExpression(parameter, key.no_case);
}

// One component that is not blank puts the row in the key: NOT ("id" = 0 AND "name" = ''). The
// index's WHERE clause is this same text, which lets the server match a query using it to the
// partial index.
std::string ServerTable::InKey(const TableKey& key) const {
  if (!key.optional) return "TRUE";
  std::string blank;
  for (const KeyComponent& component : key.components) {
    const Column& column = columns_[component.column];
    blank += (blank.empty() ? "" : " AND ") + column.name +
             (column.kind == ColumnKind::kText ? " = ''" : " = 0");
  }
  return "NOT (" + blank + ")";
}

std::string ServerTable::KeyOrder(const TableKey& key, bool backward) const {
  std::string order;
  for (const KeyComponent& component : key.components) {
    // Going backward flips each component: an ascending one gets DESC and a descending one loses
    // it. With rec last, and flipped too, rows with equal key values have a fixed order that
    // reverses exactly.
    const bool descending = component.descending != backward;
    order += ComponentOnColumn(key, component) + (descending ? " DESC, " : ", ");
  }
  return order + (backward ? "rec DESC" : "rec");
}

}  // namespace norvane::server
