#pragma once
// What a window system backend provides to the runtime. The runtime calls
// these from program threads while they hold the run lock; a backend that
// needs its own thread (the screen) to answer gives up the lock through
// WaitUntil (ui/program_state.h) while it waits.

#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/properties.h"

namespace norvane::ui {

class Window;

class Backend {
 public:
  virtual ~Backend() = default;

  // Runs on the process's main OS thread from the program's start until
  // ProgramEnded; the main routine runs on a program thread meanwhile.
  virtual void Drive() = 0;
  // The last program thread has ended (called with the run lock held).
  virtual void ProgramEnded() = 0;
  // A program thread is about to wait: the model may have changed.
  virtual void ModelChanged() = 0;

  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
  virtual bool PrintDialog(PrinterSettings& settings, bool setup_only) = 0;
  // Shows a context menu over `window` and answers the chosen entry's number.
  virtual int PopupMenu(Window& window, const std::vector<MenuEntry>& entries, int x, int y) = 0;
  // Window arrangement and clipboard actions, help and printer set-up.
  virtual void StandardAction(Window& window, StdAction action) = 0;
  virtual void Beep() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // The program is about to end at once with `code` (Halt): the backend
  // finishes what must not be lost and answers the exit code to end with.
  virtual int Halting(int code) { return code; }
};

}  // namespace norvane::ui
