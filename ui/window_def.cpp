/*
 * Appends control definitions; the returned reference holds only until a later Add reallocates the
 * vector.
 */
#include "ui/window_def.h"

namespace norvane::ui {

ControlDef& WindowDef::Add(ControlType type, int number, std::string text) {
  ControlDef& control = controls.emplace_back();
  control.type = type;
  control.number = number;
  control.text = std::move(text);
  return control;
}

}  // namespace norvane::ui
