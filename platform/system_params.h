#pragma once
// Desktop parameters the program queries and restores. Linux desktops have no
// process-visible switch for dragging full windows, so it reads as off and
// setting it has no effect.

namespace norvane::platform {

bool FullWindowDragging();
void SetFullWindowDragging(bool on);

}  // namespace norvane::platform
