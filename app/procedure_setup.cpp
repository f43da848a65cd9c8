/*
 * Wires the shared globals into a procedure around the standard set-up, whose failure code goes
 * straight back to the caller.
 */
#include "app/procedure_setup.h"

#include "app/program.h"
#include "framework/hand_over.h"

namespace norvane::app {

int SetUpProcedure(framework::WindowController& procedure, std::string_view name, int first_field) {
  procedure.ERRORS = &GlobalErrors();
  procedure.ERRORS->set_procedure_name(name);
  procedure.REQUEST = framework::GlobalRequest();
  // The qualified call runs the base version; a virtual call would re-enter the init that came
  // here.
  if (int result = procedure.framework::WindowController::init()) return result;
  procedure.FIRSTFIELD = first_field;
  procedure.VCRREQUEST = &framework::ToolbarRequest();
  procedure.set_translator(GlobalTranslator());
  framework::GlobalRequest() = 0;
  framework::GlobalResponse() = 0;
  return 0;
}

}  // namespace norvane::app
