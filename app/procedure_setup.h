#pragma once
// The set-up every procedure of the program starts its init with.

#include <string_view>

#include "framework/window_controller.h"

namespace norvane::app {

// The error manager gets the procedure's name, the request global becomes
// REQUEST, the window controller's standard set-up runs, then FIRSTFIELD,
// the shared toolbar request and the translator are set and the hand-over
// globals cleared. Non-zero (from the standard set-up): the procedure
// cannot run.
int SetUpProcedure(framework::WindowController& procedure, std::string_view name, int first_field);

}  // namespace norvane::app
