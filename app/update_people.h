#pragma once
// The update people form ("Updatepeople"): one person's four fields for
// inserting, changing, viewing or deleting, by the request with which the
// form is called (1 insert, 2 change, 3 delete, 6 view). The record work is
// the window controller's standard record request.

#include <memory>
#include <string>

#include "framework/form_files.h"
#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "framework/window_resizer.h"
#include "ui/window_def.h"

namespace norvane::app {

namespace form {
inline constexpr int kId = 4;
inline constexpr int kFirstName = 6;
inline constexpr int kLastName = 8;
inline constexpr int kGender = 10;
inline constexpr int kOk = 11;
inline constexpr int kCancel = 12;
inline constexpr int kHelp = 13;
inline constexpr int kHistoryKey = 734;  // Ctrl+'
}  // namespace form

ui::WindowDef UpdatePeopleDef();

class UpdatePeople : public framework::WindowController {
 public:
  UpdatePeople();
  ~UpdatePeople() override;
  void ask() override;
  int init() override;
  int kill() override;
  int take_accepted() override;

 private:
  struct Bindings;
  std::unique_ptr<Bindings> bindings_;
  framework::ToolbarDispatcher toolbar_;
  framework::FormToolbarTarget toolbar_target_;
  framework::WindowResizer resizer_;
};

// Runs the form on this thread with the request global's request; its
// response goes into the response global.
void RunUpdatePeople();

}  // namespace norvane::app
