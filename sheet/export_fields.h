#pragma once
// The export fields of a declared file, for callers that have no table list
// of their own (a command-line export): every single field of the record
// that holds a number or a text, in declaration order, all ticked, without
// filters, referring to the file's record buffer.

#include <vector>

#include "drivers/declaration.h"
#include "sheet/export_job.h"

namespace norvane::sheet {

// Name: the field's label ("PEO:Id"); header: the label without its prefix
// ("Id"); picture: the declared one, else empty (formats as @S255). Groups,
// arrays, memos and the other kinds of field are left out.
std::vector<ExportField> FieldsOfDeclaration(const drivers::FileDeclaration& file);

}  // namespace norvane::sheet
