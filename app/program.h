#pragma once
// The objects that live for the whole run and the program's main routine:
// start-up creates the global managers in a fixed order, the main frame runs
// until the user closes it, and shutdown releases the managers in the
// reverse order.

#include <vector>

#include "app/dictionary.h"
#include "app/main_frame.h"
#include "framework/error_manager.h"
#include "framework/fuzzy_matcher.h"
#include "framework/settings_file.h"
#include "framework/translator.h"

namespace norvane::app {

framework::ErrorManager& GlobalErrors();
framework::Translator& GlobalTranslator();
framework::FuzzyMatcher& GlobalFuzzyMatcher();
framework::SettingsFile& GlobalSettings();

// One step of start-up with the matching step of shutdown. Start-up runs
// the steps in order, shutdown runs their stops in the reverse order.
struct GlobalStep {
  const char* name;
  void (*start)();
  void (*stop)();
};
const std::vector<GlobalStep>& GlobalSteps();

void StartUp();
void ShutDown();

// The main routine: start-up, the main frame on this thread, shutdown.
void MainRoutine(const FrameCommands& commands);

}  // namespace norvane::app
