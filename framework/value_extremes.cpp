#include "framework/value_extremes.h"

#include "store/key_encoding.h"

namespace norvane::framework {

void SetToExtreme(const views::ValueRef& variable, bool highest) {
  // Record fields only: their VarType numbers are the field types.
  if (variable.is_null() || variable.type() == views::VarType::kText) return;
  store::SetKeyExtreme(static_cast<drivers::FieldType>(variable.type()),
                       static_cast<char*>(variable.address()), variable.size(), highest);
}

}  // namespace norvane::framework
