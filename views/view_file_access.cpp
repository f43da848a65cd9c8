/*
 * Carries the view engine's calls to a file's own driver and works on the file's record buffer.
 * CallFile builds a fresh call and gathers its outcome, while ReadRecord reuses a call its caller
 * keeps for repeated reads. The other functions map between fields and variables over the buffer's
 * memory or write to that memory directly.
 */
#include "views/view_file_access.h"

#include <cstring>

#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "drivers/file_statement.h"
#include "store/key_encoding.h"

namespace norvane::views {
namespace {

using drivers::FieldDeclaration;
using drivers::FieldType;

VarType VarTypeOf(FieldType type) {
  switch (type) {
    case FieldType::kByte: case FieldType::kShort: case FieldType::kUShort:
    case FieldType::kDate: case FieldType::kTime: case FieldType::kLong:
    case FieldType::kULong: case FieldType::kSReal: case FieldType::kReal:
    case FieldType::kDecimal: case FieldType::kPDecimal: case FieldType::kBFloat4:
    case FieldType::kBFloat8: case FieldType::kString: case FieldType::kCString:
    case FieldType::kPString: case FieldType::kGroup:
      // The cast needs each listed type to have the same number in FieldType and VarType. A type
      // not listed becomes kNone.
      return static_cast<VarType>(type);
    default:
      return VarType::kNone;
  }
}

}  // namespace

FileCallResult CallFile(drivers::FileDeclaration& file, drivers::Operation operation,
                        const drivers::KeyDeclaration* key, std::string_view text,
                        const drivers::RowCondition* kept_rows) {
  drivers::DriverCall call;
  call.key = key;
  call.kept_rows = kept_rows;
  // These operations take a position as their text; it is passed even when empty, so the driver
  // still finds the argument. Other operations get a text only if there is one.
  if (!text.empty() || operation == drivers::Operation::kRESETfile ||
      operation == drivers::Operation::kRESETkey || operation == drivers::Operation::kREGETfile ||
      operation == drivers::Operation::kREGETkey)
    call.texts.emplace_back(text);
  FileCallResult outcome;
  outcome.result = file.driver(operation, file, call);
  outcome.error = drivers::CurrentError().code;
  outcome.text = std::move(call.text);
  return outcome;
}

int ReadRecord(drivers::FileDeclaration& file, drivers::Operation operation, drivers::DriverCall& call,
               bool with_position) {
  // The caller's call object is used again; clearing keeps a position request made for one read
  // out of the next.
  call.numbers.clear();
  if (with_position) call.numbers.push_back(drivers::kReadWithPosition);
  return drivers::RunCall(file, operation, call);
}

int CallFileError(drivers::FileDeclaration& file, drivers::Operation operation,
                  const drivers::KeyDeclaration* key, std::string_view text,
                  const drivers::RowCondition* kept_rows) {
  return CallFile(file, operation, key, text, kept_rows).error;
}

ValueRef FieldVariable(const drivers::FileDeclaration& file, std::size_t index) {
  const FieldDeclaration& field = file.fields[index];
  ValueRef variable(VarTypeOf(field.type), file.record + field.offset, field.size,
                    field.decimal_places);
  return variable;
}

int FieldIndexOf(const drivers::FileDeclaration& file, const ValueRef& variable) {
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    const FieldDeclaration& field = file.fields[i];
    // Groups and arrays never match, so the index found is that of a single plain field; the type
    // test tells apart fields that share an address.
    if (field.type == FieldType::kGroup || !field.dimensions.empty()) continue;
    if (variable.address() == file.record + field.offset &&
        variable.type() == VarTypeOf(field.type) && variable.dimension_count() == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool BelongsToFile(const drivers::FileDeclaration& file, const ValueRef& variable) {
  const char* address = static_cast<const char*>(variable.address());
  if (address == nullptr) return false;
  if (file.record && address >= file.record && address < file.record + file.record_length)
    return true;
  // A memo counts only by the start of its buffer, whereas any address inside the record counts.
  for (const drivers::MemoDeclaration& memo : file.memos)
    if (memo.buffer && address == memo.buffer) return true;
  return false;
}

void ClearRecord(drivers::FileDeclaration& file) {
  for (const FieldDeclaration& field : file.fields) {
    if (field.type == FieldType::kGroup) continue;
    // An array is cleared element by element: with offset 10 and size 4, the third element starts
    // at byte 18.
    for (std::uint32_t i = 0; i < field.element_count(); ++i)
      ValueRef(VarTypeOf(field.type), file.record + field.offset + i * field.size, field.size,
               field.decimal_places)
          .Clear();
  }
  for (const drivers::MemoDeclaration& memo : file.memos) {
    if (!memo.buffer) continue;
    const bool binary = (memo.attributes & drivers::kMemoDeclBinary) != 0;
    std::memset(memo.buffer, binary ? 0 : ' ', memo.size);
  }
}

void SetExtremeValue(const drivers::FileDeclaration& file, std::size_t index, bool highest) {
  const FieldDeclaration& field = file.fields[index];
  // This overwrites the field in the record buffer, so a caller that still needs the old value has
  // to save it first.
  store::SetKeyExtreme(field.type, file.record + field.offset, field.size, highest);
}

}  // namespace norvane::views
