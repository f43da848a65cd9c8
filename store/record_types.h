#pragma once
// Field types as the store sees them: the type codes of declarations and
// stored table definitions, and the few questions the store asks about a type.

#include <string_view>

#include "drivers/declaration.h"

namespace norvane::store {

using drivers::FieldType;
using drivers::IsDecimalType;  // DECIMAL and PDECIMAL: decimal places and an element size
using drivers::IsStringType;   // STRING, CSTRING and PSTRING: an element length and a picture

// The type's name as the file properties give it ("LONG", "STRING", ...).
std::string_view FieldTypeName(FieldType type);

// The types a record may hold in its own right (an overlay may be of any type).
bool IsRecordType(FieldType type);

}  // namespace norvane::store
