#pragma once
// Running the application on the window system the environment chooses:
//   NORVANE_HEADLESS_SCRIPT=<file>  headless, driven by the script in the
//                                   file (ui/headless/script.h)
//   NORVANE_UI=headless             headless without a script: dialogs take
//                                   their defaults
//   otherwise                       the Qt window system; with
//                                   NORVANE_SCREENSHOT=<file> it saves a
//                                   picture of the frame once it is shown
// On either, SIGTERM, SIGINT and SIGHUP ask the frame to close
// (ui/termination_signals.h).

#include <functional>

namespace norvane::ui {

// Runs `main_routine` as RunProgram does and answers its result. A script
// that failed writes its failures to standard error and makes the result 1;
// a script file that cannot be read makes it 2 without running anything.
int RunApplication(const std::function<int()>& main_routine);

}  // namespace norvane::ui
