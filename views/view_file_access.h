#pragma once
// How the view engine reaches the files it reads: every access is a call of
// the file's own driver entry, exactly as a program statement would make it.
// Also the record-buffer helpers the engine needs: a field as a variable,
// clearing a record, extreme key values.

#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/declaration.h"
#include "drivers/operations.h"
#include "drivers/row_condition.h"
#include "expr/value_ref.h"

namespace norvane::views {

struct FileCallResult {
  int error = 0;
  std::int32_t result = 0;
  std::string text;
};

// Calls the file's driver; the error is the code the call posted (0 for none).
// `kept_rows` goes with the start of a sequence (drivers/row_condition.h).
FileCallResult CallFile(drivers::FileDeclaration& file, drivers::Operation operation,
                        const drivers::KeyDeclaration* key = nullptr,
                        std::string_view text = {},
                        const drivers::RowCondition* kept_rows = nullptr);
int CallFileError(drivers::FileDeclaration& file, drivers::Operation operation,
                  const drivers::KeyDeclaration* key = nullptr, std::string_view text = {},
                  const drivers::RowCondition* kept_rows = nullptr);
// NEXT or PREVIOUS through a call the caller keeps; the error. With
// `with_position` the driver is asked for the position of the record read
// (drivers::kReadWithPosition): the call's text, empty when it gives none.
int ReadRecord(drivers::FileDeclaration& file, drivers::Operation operation, drivers::DriverCall& call,
               bool with_position);

// Field `index` (from 0) of the record buffer as a variable.
ValueRef FieldVariable(const drivers::FileDeclaration& file, std::size_t index);
// The number (from 0) of the field that starts at the variable's address
// with the same type, or -1.
int FieldIndexOf(const drivers::FileDeclaration& file, const ValueRef& variable);
// True when the variable lies inside the record buffer or is one of its memos.
bool BelongsToFile(const drivers::FileDeclaration& file, const ValueRef& variable);

// Every field blank or zero, memos blank (binary memos zeroed).
void ClearRecord(drivers::FileDeclaration& file);
// Stores the lowest (or highest) value of the field's type in its key order.
void SetExtremeValue(const drivers::FileDeclaration& file, std::size_t index, bool highest);

}  // namespace norvane::views
