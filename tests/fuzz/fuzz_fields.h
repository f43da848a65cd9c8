#pragma once
// A field declaration for the record layouts the fuzz targets declare.
#include <cstdint>
#include <string>

#include "drivers/declaration.h"

namespace norvane::fuzz {

inline drivers::FieldDeclaration Field(drivers::FieldType type, std::uint32_t offset,
                                       std::uint32_t size, std::string label = {},
                                       std::uint8_t places = 0) {
  drivers::FieldDeclaration field;
  field.type = type;
  field.offset = offset;
  field.size = size;
  field.label = std::move(label);
  field.decimal_places = places;
  return field;
}

}  // namespace norvane::fuzz
