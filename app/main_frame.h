#pragma once
// The main frame procedure ("Main"): the application's multiple-document
// frame with its menus and the shared navigation toolbar. Its commands start
// the other procedures, each on a new thread; its toolbar buttons go to the
// procedure whose window is active. Its window state is kept in the settings
// file under the procedure's name.

#include <functional>

#include "framework/toolbar.h"
#include "framework/window_controller.h"
#include "ui/window_def.h"

namespace norvane::app {

// The procedures the frame's menu starts. A command without a procedure is
// disabled.
struct FrameCommands {
  std::function<void()> browse_people;
  std::function<void()> report_by_id;
  std::function<void()> report_by_last_name;
  std::function<void()> excel_export;
};

// This program's commands: the browse, both people reports and the export.
FrameCommands ProgramCommands();

namespace frame {
inline constexpr int kPrintSetup = -2;
inline constexpr int kExit = -3;
inline constexpr int kExcelExport = -8;
inline constexpr int kBrowsePeople = -10;
inline constexpr int kReportById = -13;
inline constexpr int kReportByLastName = -14;
inline constexpr int kHelpContents = -20;
inline constexpr int kHelpSearch = -21;
inline constexpr int kHelpOnHelp = -22;
inline constexpr std::size_t kProcedureStack = 50000;
inline constexpr std::size_t kExportStack = 25000;
}  // namespace frame

ui::WindowDef MainFrameDef();

class MainFrame : public framework::WindowController {
 public:
  explicit MainFrame(const FrameCommands& commands) : commands_(commands) {}

  int init() override;
  int kill() override;
  int take_accepted() override;
  int take_close_event() override;

 private:
  // Starts a command's procedure on a new thread.
  void start(const std::function<void()>& procedure, std::size_t stack_size);
  void show_help(int item);

  FrameCommands commands_;
  framework::ToolbarDispatcher toolbar_;
};

// Runs the frame procedure on this thread until the user closes it; its
// response goes into the response global.
void RunMainFrame(const FrameCommands& commands);

}  // namespace norvane::app
