#pragma once
// Opening a store file that other programs may have open: the commands that
// need the file alone wait for the others to close it, and a refused open
// says why it was refused.

#include <chrono>
#include <functional>
#include <string>

namespace norvane::keel {

// Runs `open` until it succeeds, fails other than with error 5 (a sharing
// violation or missing permission), or `wait` has passed; `waited` is how
// long it waited. Returns the last error of `open`.
int OpenWaiting(std::chrono::milliseconds wait, const std::function<int()>& open,
                std::chrono::milliseconds& waited);

// Throws the KeelError for error 5 on the store file `file` opened in `mode`:
// a directory, a file the user may not read or write, or a file another
// program has open (for `waited` when the command waited).
[[noreturn]] void FailAccessDenied(const std::string& file, unsigned mode,
                                   std::chrono::milliseconds waited);

}  // namespace norvane::keel
