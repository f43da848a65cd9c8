// The program entry: carries out the command line (app/command_line.h),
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
#include "text/locale.h"

int main(int argc, char** argv) {
  if (auto exit_code = norvane::app::ApplyCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                                      std::cerr))
    return *exit_code;
  norvane::views::LoadLocale();
  norvane::views::InstallRecordFilters();
  return norvane::ui::RunApplication([] {
    norvane::app::MainRoutine(norvane::app::ProgramCommands());
    return 0;
  });
}
