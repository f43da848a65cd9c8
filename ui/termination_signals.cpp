/*
 * Turns termination signals into close requests through a pipe: the handler writes one byte, and
 * the watcher thread reads it and asks a window to close under the run lock. The pipe is
 * process-wide state, so only one CloseOnTerminationSignals object can live at a time. Its
 * destructor puts the old handlers back, then stops and joins the watcher before closing the pipe.
 */
#include "ui/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "ui/input.h"
#include "ui/program_state.h"

namespace norvane::ui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr char kSignalled = 1, kStop = 0;
constexpr int kRetryMilliseconds = 100;

// The signal handler only writes to this pipe; the watcher reads it.
int signal_pipe[2] = {-1, -1};

// A signal handler may call write, but may not take the run lock or allocate memory.
void OnSignal(int) {
  char byte = kSignalled;
  [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

// Asks the frame, else the active window, to close; false when no window
// is open to ask.
bool RequestClose() {
  auto lock = RunLock();
  ProgramState& state = ProgramState::Get();
  Window* window = state.Frame();
  if (!window) window = state.ActiveWindow();
  if (!window) return false;
  input::RequestClose(*window);
  return true;
}

}  // namespace

CloseOnTerminationSignals::CloseOnTerminationSignals() {
  // Without a pipe no handler is installed and watcher_ stays unjoinable, so the destructor has
  // nothing to undo.
  if (::pipe2(signal_pipe, O_CLOEXEC) != 0) return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &saved_[i]);
  watcher_ = std::thread([this] { Watch(); });
}

CloseOnTerminationSignals::~CloseOnTerminationSignals() {
  if (!watcher_.joinable()) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  char byte = kStop;
  [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
  watcher_.join();
  ::close(signal_pipe[0]);
  ::close(signal_pipe[1]);
  signal_pipe[0] = signal_pipe[1] = -1;
}

void CloseOnTerminationSignals::Watch() {
  bool pending = false;
  for (;;) {
    pollfd readable = {signal_pipe[0], POLLIN, 0};
    // With a request pending, poll also wakes after 100 ms to try again, since opening a window
    // writes nothing to the pipe.
    if (::poll(&readable, 1, pending ? kRetryMilliseconds : -1) > 0) {
      char byte = kStop;
      if (::read(signal_pipe[0], &byte, 1) != 1 || byte == kStop) return;
      pending = true;
    }
    if (pending && RequestClose()) pending = false;
  }
}

}  // namespace norvane::ui
