// The main frame on the Qt window system (offscreen platform): it opens, and
// a picture of it is saved in the build directory for a look.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/main_frame.h"
#include "app/program.h"
#include "tests/framework/test_support.h"
#include "ui/qt/qt_backend.h"
#include "ui/runtime.h"

// The system's font configuration library keeps its caches to the end of the
// process; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace norvane::app {
namespace {

// The frame, which saves its picture once it has the focus and then closes.
class PhotographedFrame : public MainFrame {
 public:
  PhotographedFrame(ui::qt::QtBackend& backend, std::string path)
      : MainFrame(ProgramCommands()), backend_(backend), path_(std::move(path)) {}

  int take_window_event() override {
    int result = MainFrame::take_window_event();
    if (ui::CurrentEvent() == ui::event::kGainFocus && !saved) {
      saved = backend_.SaveScreenshot(path_);
      ui::Post(ui::event::kCloseWindow);
    }
    return result;
  }

  bool saved = false;

 private:
  ui::qt::QtBackend& backend_;
  std::string path_;
};

TEST(MainFrameOnQt, OpensAndSavesAScreenshot) {
  framework::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  framework::testing::TempDir dir;
  framework::testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  std::string path = std::string(NORVANE_TEST_BINARY_DIR) + "/main_frame.png";
  std::filesystem::remove(path);
  ui::qt::QtBackend backend;
  bool saved = false;
  ui::RunProgram(backend, [&] {
    StartUp();
    PhotographedFrame frame(backend, path);
    frame.run();
    saved = frame.saved;
    ShutDown();
    return 0;
  });
  EXPECT_TRUE(saved);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace
}  // namespace norvane::app
