#pragma once
// The key builds of a declared file: whether the next build is a full one
// (FULLBUILD), and, with progress events on, the build remembered until
// BUILDevent runs it with the percentage it has reached.

#include <optional>
#include <utility>

#include "drivers/driver.h"

namespace norvane::store {

struct DeferredBuild {
  drivers::Operation operation = drivers::Operation::kBUILDfile;
  drivers::DriverCall call;  // its key and texts
};

class KeyBuilds {
 public:
  // FULLBUILD: the next build renews every entry instead of going on from
  // each key's rebuild mark.
  bool full() const { return full_; }
  void SetFull(bool on) { full_ = on; }

  void Defer(drivers::Operation operation, const drivers::DriverCall& call) {
    deferred_ = DeferredBuild{operation, call};
  }
  // The remembered build, which is then no longer remembered; its
  // percentage starts at 0.
  std::optional<DeferredBuild> TakeDeferred() {
    if (deferred_) percent_ = 0;
    return std::exchange(deferred_, std::nullopt);
  }

  int percent() const { return percent_; }
  // Whether `percent` is news to the program, which it then no longer is.
  bool Reached(int percent) { return std::exchange(percent_, percent) != percent; }

 private:
  bool full_ = false;
  std::optional<DeferredBuild> deferred_;
  int percent_ = 0;  // of the running deferred build
};

}  // namespace norvane::store
