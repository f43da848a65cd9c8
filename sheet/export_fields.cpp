/*
 * Builds the export's field list from a declaration, dropping arrays and unsupported types. The
 * values point into `file.record`, so that buffer must be in place beforehand and outlive the
 * list.
 */
#include "sheet/export_fields.h"

namespace norvane::sheet {
namespace {

using drivers::FieldType;

// The dimensions are tested first, because an array carries the type of its elements and would
// otherwise pass the switch.
bool IsExportable(const drivers::FieldDeclaration& field) {
  if (!field.dimensions.empty()) return false;
  switch (field.type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
    case FieldType::kULong:
    case FieldType::kSReal:
    case FieldType::kReal:
    case FieldType::kDecimal:
    case FieldType::kPDecimal:
    case FieldType::kBFloat4:
    case FieldType::kBFloat8:
    case FieldType::kString:
    case FieldType::kCString:
    case FieldType::kPString:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<ExportField> FieldsOfDeclaration(const drivers::FileDeclaration& file) {
  std::vector<ExportField> fields;
  for (const drivers::FieldDeclaration& field : file.fields) {
    if (!IsExportable(field)) continue;
    // The variable types are numbered as the field types of declarations.
    const views::ValueRef value(static_cast<views::VarType>(field.type), file.record + field.offset,
                                field.size, field.decimal_places);
    // The name keeps its prefix, as the export binds the variable under it and puts it before the
    // filter text; only the header drops it.
    fields.push_back({field.label, std::string(drivers::WithoutPrefix(field.label)), field.picture,
                      true, "", value});
  }
  return fields;
}

}  // namespace norvane::sheet
