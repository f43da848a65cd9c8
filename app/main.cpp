// The program entry: carries out the command line (app/command_line.h;
// a reason not to start is also shown in a message box),
// initialises the runtime's locale and environment settings, gives the store
// its expression filters and runs the main routine on the window system the
// environment chooses (ui/application.h).

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "expr/record_filter.h"
#include "ui/application.h"
#include "ui/runtime.h"
#include "text/locale.h"

int main(int argc, char** argv) {
  const norvane::app::StartDecision start =
      norvane::app::ApplyCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (!start.window_text.empty()) {
    norvane::ui::RunApplication([&] {
      norvane::ui::MessageBox(start.window_text, "Norvane", norvane::ui::BoxIcon::kHand);
      return 0;
    });
  }
  if (start.exit_code) return *start.exit_code;
  norvane::views::LoadLocale();
  norvane::views::InstallRecordFilters();
  return norvane::ui::RunApplication([] {
    norvane::app::MainRoutine(norvane::app::ProgramCommands());
    return 0;
  });
}
