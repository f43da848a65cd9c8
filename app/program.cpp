#include "app/program.h"

#include "app/dictionary.h"
#include "framework/hand_over.h"
#include "platform/system_params.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

framework::ErrorManager errors;
framework::Translator translator;
framework::FuzzyMatcher fuzzy_matcher;
framework::SettingsFile settings;

// Whether full-window dragging was on at start-up.
std::int32_t dragging_was_on = 0;

void StartErrors() {
  errors.init();  // default category "APX", no history, history view level 3, the standard log
}

void StopErrors() { errors.kill(); }

void StartDictionary() { SetUpDictionary(errors); }

void StartTranslator() { translator.init(); }
void StopTranslator() { translator.kill(); }

void StartFuzzyMatcher() {
  fuzzy_matcher.init();
  fuzzy_matcher.set_option(framework::FuzzyMatcher::Option::kNoCase, 1);
  fuzzy_matcher.set_option(framework::FuzzyMatcher::Option::kWordOnly, 0);
}

void StopFuzzyMatcher() { fuzzy_matcher.kill(); }

void StartSettings() { settings.init(kSettingsFileName); }
void StopSettings() { settings.kill(); }

// Full-window dragging is off while the frame is open, and is left alone
// when it was off already.
void SwitchDraggingOff() {
  dragging_was_on = platform::FullWindowDragging() ? 1 : 0;
  if (dragging_was_on == 1) platform::SetFullWindowDragging(false);
}

void RestoreDragging() {
  if (dragging_was_on == 1) platform::SetFullWindowDragging(true);
}

void Nothing() {}
void WritePendingSettings() { settings.update(); }

}  // namespace

framework::ErrorManager& GlobalErrors() { return errors; }
framework::Translator& GlobalTranslator() { return translator; }
framework::FuzzyMatcher& GlobalFuzzyMatcher() { return fuzzy_matcher; }
framework::SettingsFile& GlobalSettings() { return settings; }

const std::vector<GlobalStep>& GlobalSteps() {
  static const std::vector<GlobalStep> steps = {
      // The error manager comes first, so that every later step can report through it.
      {"error manager", StartErrors, StopErrors},
      // The people file and relation managers of the data dictionary.
      {"data dictionary", StartDictionary, TearDownDictionary},
      {"translator", StartTranslator, StopTranslator},
      {"fuzzy matcher", StartFuzzyMatcher, StopFuzzyMatcher},
      {"settings file", StartSettings, StopSettings},
      {"full-window dragging", SwitchDraggingOff, RestoreDragging},
      // At shutdown the settings' pending state is written first of all.
      {"pending settings", Nothing, WritePendingSettings},
  };
  return steps;
}

void StartUp() {
  framework::GlobalRequest() = 0;
  framework::GlobalResponse() = 0;
  for (const GlobalStep& step : GlobalSteps()) step.start();
}

void ShutDown() {
  const std::vector<GlobalStep>& steps = GlobalSteps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) step->stop();
}

void MainRoutine(const FrameCommands& commands) {
  StartUp();
  RunMainFrame(commands);
  // The procedures the frame started close with it; they use the global
  // managers until they have ended.
  ui::WaitForStartedThreads();
  ShutDown();
}

}  // namespace norvane::app
