#pragma once
// The termination signals a desktop session sends a program (SIGTERM at
// log-out or from a process manager, SIGINT from a terminal, SIGHUP when
// the terminal goes) become close requests: the frame, or without one the
// active window, is asked to close as the user's close box would ask it,
// and the program ends through its own shutdown.

#include <csignal>
#include <thread>

namespace norvane::ui {

// While it lives, each termination signal is a close request. A signal
// that arrives before any window is open is kept until one is.
class CloseOnTerminationSignals {
 public:
  CloseOnTerminationSignals();
  ~CloseOnTerminationSignals();
  CloseOnTerminationSignals(const CloseOnTerminationSignals&) = delete;
  CloseOnTerminationSignals& operator=(const CloseOnTerminationSignals&) = delete;

 private:
  void Watch();

  struct sigaction saved_[3] = {};
  std::thread watcher_;
};

}  // namespace norvane::ui
