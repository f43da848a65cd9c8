/*
 * Keeps a control's alert keys as a set in its numbered property slots, where 0 marks a free slot.
 */
#include "framework/alert_keys.h"

#include "ui/runtime.h"

namespace norvane::framework {
namespace {

constexpr int kSlots = 255;

// Searching for keycode 0 finds the first free slot; a result of 0 means no match.
int SlotOf(int control, int keycode) {
  for (int slot = 1; slot <= kSlots; ++slot)
    if (ui::GetNumber(control, ui::prop::kAlrt, slot) == keycode) return slot;
  return 0;
}

}  // namespace

void AddAlertKey(int control, int keycode) {
  if (SlotOf(control, keycode) != 0) return;
  // When no slot is free, the key is left out without notice.
  if (int free = SlotOf(control, 0)) ui::SetNumber(control, ui::prop::kAlrt, keycode, free);
}

// The loop also clears duplicates of the key.
void RemoveAlertKey(int control, int keycode) {
  while (int slot = SlotOf(control, keycode)) ui::SetNumber(control, ui::prop::kAlrt, 0, slot);
}

void AddTypingKeys(int control) {
  for (int shift : {0, ui::key::kShift}) {
    for (int code = ui::key::k0; code <= ui::key::k0 + 9; ++code) AddAlertKey(control, shift + code);
    for (int code = ui::key::kA; code <= ui::key::kA + 25; ++code) AddAlertKey(control, shift + code);
    AddAlertKey(control, shift + ui::key::kQuote);
  }
}

}  // namespace norvane::framework
