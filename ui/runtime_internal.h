#pragma once
// The window runtime's own operations, shared by its units (runtime.cpp,
// event_loop.cpp, program_state.cpp) and by no one else.

#include <functional>

namespace norvane::ui {

class Control;
class ProgramThread;
class Window;

namespace internal {

// Runs one program thread's body with the run lock held, the thread hooks
// around it, and closes what the procedure left open with `close_window`.
void RunProgramThread(ProgramThread& thread, const std::function<void()>& body,
                      const std::function<void(Window&)>& close_window);
// Redraws a control from its variable; an option shows the radio whose value
// its variable holds.
void DisplayControl(Window& window, Control& control);
// Takes a control's variable from the screen; false when the screen text
// does not fit the picture.
bool UpdateControl(Window& window, Control& control);
// Frees a closed window once no event loop runs on it.
void DisposeIfDone(Window& window);

}  // namespace internal
}  // namespace norvane::ui
