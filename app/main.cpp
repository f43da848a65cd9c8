// The program entry: initialises the runtime's locale and environment
// settings and runs the main routine on the Qt window system, or on the
// headless one with a script when NORVANE_HEADLESS_SCRIPT names a script file.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "ui/headless/headless_backend.h"
#include "ui/qt/qt_backend.h"
#include "ui/runtime.h"
#include "views/locale.h"

namespace {

int RunMainRoutine() {
  norvane::app::MainRoutine(norvane::app::ProgramCommands());
  return 0;
}

int RunHeadless(const char* script_path) {
  std::ifstream in(script_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "norvane: cannot read the script %s\n", script_path);
    return 2;
  }
  std::stringstream script;
  script << in.rdbuf();
  norvane::ui::HeadlessBackend backend(script.str(), script_path);
  norvane::ui::RunProgram(backend, RunMainRoutine);
  for (const std::string& failure : backend.failures()) std::fprintf(stderr, "%s\n", failure.c_str());
  return backend.failures().empty() ? 0 : 1;
}

}  // namespace

int main() {
  norvane::views::LoadLocale();
  const char* script_path = std::getenv("NORVANE_HEADLESS_SCRIPT");
  if (script_path && *script_path) return RunHeadless(script_path);
  norvane::ui::qt::QtBackend backend;
  return norvane::ui::RunProgram(backend, RunMainRoutine);
}
