/*
 * Keeps no state: a value given to the setter never shows in the getter.
 */
#include "platform/system_params.h"

namespace norvane::platform {

bool FullWindowDragging() { return false; }

void SetFullWindowDragging(bool) {}

}  // namespace norvane::platform
