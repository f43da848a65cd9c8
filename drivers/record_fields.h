#pragma once
// The fields of a record buffer as the flat-file drivers see them: the
// elements that hold data of their own (groups resolved into their members,
// arrays into their elements, overlays left out), the check that a
// declaration's description fits its record, the blank record, and the OEM
// conversion of the text fields.

#include <cstdint>
#include <vector>

#include "drivers/declaration.h"

namespace norvane::drivers {

// One element of a field that is not a group and does not overlay another.
struct RecordElement {
  const FieldDeclaration* field = nullptr;
  std::uint32_t offset = 0;  // in the record buffer
};

// The one size an element of a fixed-size type has (0: the declaration
// gives the size).
std::uint32_t FixedSize(FieldType type);

// For each entry of the description: it shares bytes with an earlier field
// (declared over it, or inside a group that is).
std::vector<bool> OverlayMarks(const std::vector<FieldDeclaration>& fields);

// The elements in declaration order; an array of groups gives each
// element's members in turn.
std::vector<RecordElement> RecordElements(const std::vector<FieldDeclaration>& fields);

// 75 when a field lies outside the record, a group claims more entries than
// follow it, or a field's size does not fit its type; 0 otherwise.
int CheckRecordLayout(const FileDeclaration& file);

// The record with every element cleared: blanks in STRING and PSTRING text
// (a PSTRING's length byte 0), zeros elsewhere.
std::vector<char> BlankRecord(const std::vector<RecordElement>& elements, std::uint32_t length);

// Converts the text of the string elements in `record` between the ANSI and
// OEM character sets (STRING: the whole field, CSTRING: up to the NUL,
// PSTRING: the counted characters).
void ConvertStringElements(const std::vector<RecordElement>& elements, char* record, bool to_oem);

}  // namespace norvane::drivers
