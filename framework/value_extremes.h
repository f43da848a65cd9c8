#pragma once
// The lowest and highest values a record field can hold, for positioning a
// key before or after every value of a component.

#include "expr/value_ref.h"

namespace norvane::framework {

// Sets a record field to the highest (or lowest) value of its type in key
// order (store::SetKeyExtreme); program variables are left as they are.
void SetToExtreme(const views::ValueRef& variable, bool highest);

}  // namespace norvane::framework
