#pragma once
// The lowest and highest values a record field can hold, for positioning a
// key before or after every value of a component.

#include "expr/value_ref.h"

namespace norvane::framework {

// Sets the variable to the highest (or lowest) value of its type: integers
// and reals to their limits, decimals to all nines, texts to bytes 0xFF (or 0).
void SetToExtreme(const views::ValueRef& variable, bool highest);

}  // namespace norvane::framework
