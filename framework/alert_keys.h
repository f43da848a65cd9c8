#pragma once
// Alert keys of a control (its Alrt property, slots 1 to 255): keys that
// reach the program as EVENT:AlertKey instead of the control's own handling.

namespace norvane::framework {

// Puts the key into the first free slot unless the control has it already.
void AddAlertKey(int control, int keycode);
void RemoveAlertKey(int control, int keycode);
// The keys a locator reads while the list has the focus: letters, digits
// and the apostrophe, with and without Shift.
void AddTypingKeys(int control);

}  // namespace norvane::framework
