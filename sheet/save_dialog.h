#pragma once
// The save-file dialog as the workbook writer needs it. The writer lies below
// the window runtime, so whoever shows windows (the program, a command-line
// tool, a test) hands it an implementation of this interface.

#include <optional>
#include <string>
#include <string_view>

namespace norvane::sheet {

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Asks for the name of a file to save, with the dialog's caption and its
  // file-type filter text ("Excel Xls | *.xls"). Nothing when the user
  // cancelled.
  virtual std::optional<std::string> AskFileName(std::string_view title,
                                                 std::string_view filter) = 0;
};

}  // namespace norvane::sheet
