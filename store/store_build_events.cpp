#include "store/store_build_events.h"

#include <mutex>

#include "drivers/error_state.h"

namespace norvane::store {
namespace {

std::mutex notifier_mutex;

BuildNotifier& Notifier() {
  static BuildNotifier notifier;
  return notifier;
}

}  // namespace

void SetBuildNotifier(BuildNotifier notifier) {
  std::lock_guard lock(notifier_mutex);
  Notifier() = std::move(notifier);
}

bool NotifyBuild(drivers::FileDeclaration& file, BuildNotice notice, int percent) {
  BuildNotifier notifier;
  {
    std::lock_guard lock(notifier_mutex);
    notifier = Notifier();
  }
  if (!notifier) return true;
  // What the program does while it handles the event leaves the build's own
  // error state as it was.
  const drivers::ErrorState saved = drivers::CurrentError();
  const bool go_on = notifier(file, notice, percent);
  if (saved.code == 0) {
    drivers::ClearError();
  } else if (saved.code == 90) {
    drivers::PostFileSystemError(saved.file, saved.file_declaration, saved.file_error_code,
                                 saved.file_error);
  } else {
    drivers::PostError(saved.code, saved.file, saved.file_declaration);
  }
  return go_on;
}

}  // namespace norvane::store
