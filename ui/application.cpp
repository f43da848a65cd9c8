/*
 * Picks the headless or the Qt window system from the environment, installs the matching printer
 * system and runs the main routine on it. The backend is a local of the function that runs the
 * program, so it lives until the result is known.
 */
#include "ui/application.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/headless/headless_backend.h"
#include "ui/headless/headless_printer.h"
#include "ui/printing.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/runtime.h"
#include "ui/termination_signals.h"

namespace norvane::ui {
namespace {

constexpr int kScriptUnreadable = 2;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one look the same to callers.
  return value ? value : "";
}

int RunHeadless(const std::function<int()>& main_routine, const std::string& script_file) {
  std::string script;
  if (!script_file.empty()) {
    std::ifstream in(script_file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "norvane: cannot read the script %s\n", script_file.c_str());
      return kScriptUnreadable;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = text.str();
  }
  HeadlessBackend backend(script, script_file);
  SetPrinterSystem(std::make_unique<HeadlessPrinterSystem>());
  // The program's result passes through the backend, which can replace it when the script failed.
  return backend.ReportFailures(RunProgram(backend, main_routine));
}

}  // namespace

int RunApplication(const std::function<int()>& main_routine) {
  CloseOnTerminationSignals close_on_signals;
  std::string script_file = Environment("NORVANE_HEADLESS_SCRIPT");
  // A script file alone selects headless running, whatever NORVANE_UI says.
  if (!script_file.empty() || Environment("NORVANE_UI") == "headless") return RunHeadless(main_routine, script_file);
  qt::QtBackend backend;
  SetPrinterSystem(std::make_unique<qt::QtPrinterSystem>());
  backend.ScreenshotWhenShown(Environment("NORVANE_SCREENSHOT"));
  return RunProgram(backend, main_routine);
}

}  // namespace norvane::ui
