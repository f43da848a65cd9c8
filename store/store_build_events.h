#pragma once
// Deferred builds. When a file asks for progress events, its builds are
// only remembered and the window runtime is told; the runtime later passes
// BUILDevent for the file, and the build then runs with progress reports.
// The runtime (a higher layer) registers the notifier that turns these
// notices into window events.

#include <functional>

#include "drivers/declaration.h"

namespace norvane::store {

enum class BuildNotice {
  kRequested,  // a build was remembered: start it with BUILDevent
  kKeyProgress,  // "EVENT:BuildKey" with the percentage done
  kDone,         // "EVENT:BuildDone"
};

// Returns false when the program cancelled the event (the build then ends
// with 93 "BUILD Cancelled").
using BuildNotifier =
    std::function<bool(drivers::FileDeclaration& file, BuildNotice notice, int percent)>;

void SetBuildNotifier(BuildNotifier notifier);
// Tells the registered notifier; true (go on) when there is none.
bool NotifyBuild(drivers::FileDeclaration& file, BuildNotice notice, int percent);

}  // namespace norvane::store
