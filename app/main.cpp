// The program entry: initialises the runtime's locale and environment
// settings, gives the store its expression filters and runs the main
// routine on the window system the environment chooses (ui/application.h).

#include "app/program.h"
#include "expr/record_filter.h"
#include "ui/application.h"
#include "text/locale.h"

int main() {
  norvane::views::LoadLocale();
  norvane::views::InstallRecordFilters();
  return norvane::ui::RunApplication([] {
    norvane::app::MainRoutine(norvane::app::ProgramCommands());
    return 0;
  });
}
