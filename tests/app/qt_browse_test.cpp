// The browse people window on the Qt window system (offscreen platform):
// the same steps as the scripted sessions, with pictures saved in the build
// directory of the browse on both tabs and with an editor over a cell.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/browse_people.h"
#include "app/program.h"
#include "tests/framework/test_support.h"
#include "ui/input.h"
#include "ui/program_state.h"
#include "ui/qt/qt_backend.h"
#include "ui/runtime.h"

namespace norvane::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Lets the other program threads (and the screen) work until every one of
// them waits for events with nothing queued.
void Settle() {
  ui::ProgramState& state = ui::ProgramState::Get();
  auto& lock = ui::CurrentLock();
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.lock();
    bool idle = true;
    for (const auto& [number, thread] : state.threads)
      if (thread.get() != &ui::CurrentThread() && !thread->ended && (!thread->waiting || !thread->queue.empty()))
        idle = false;
    if (idle || Clock::now() > deadline) return;
  }
}

ui::Window* BrowseWindow() {
  for (const auto& window : ui::ProgramState::Get().windows)
    if (!window->closed && window->caption == "Browse the people File") return window.get();
  return nullptr;
}

TEST(BrowseOnQt, ShowsBothTabsAndAnEditorOverItsCell) {
  framework::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  framework::testing::TempDir dir;
  framework::testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  ASSERT_EQ(std::system((keel + " gen-people " + (dir.path() / "PEOPLE.KBF").string() + " 30 > /dev/null").c_str()), 0);
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const std::string build = NORVANE_TEST_BINARY_DIR;
  const std::string shots[] = {build + "/browse_by_id.png", build + "/browse_by_last_name.png",
                               build + "/browse_editor.png"};
  for (const std::string& shot : shots) fs::remove(shot);
  ui::qt::QtBackend backend;
  std::string editor_text;
  ui::RunProgram(backend, [&] {
    StartUp();
    ui::StartThread(RunBrowsePeople, 50000);
    Settle();
    ui::Window* window = BrowseWindow();
    if (window) {
      backend.SaveScreenshot(shots[0]);
      ui::input::ChooseTab(*window, browse_window::kSheet, 2);
      Settle();
      ui::input::Key(*window, browse_window::kList, ui::key::kHome);
      Settle();
      backend.SaveScreenshot(shots[1]);
      ui::input::ClickRow(*window, browse_window::kList, 2, 1, ui::key::kLeftPress);
      ui::input::Press(*window, browse_window::kChange);
      Settle();
      ui::input::Key(*window, window->focus, ui::key::kTab);
      Settle();
      if (ui::Control* editor = window->Find(window->focus)) editor_text = editor->screen_text;
      backend.SaveScreenshot(shots[2]);
      ui::input::Key(*window, window->focus, ui::key::kEsc);
      Settle();
      ui::input::RequestClose(*window);
    }
    ui::WaitForStartedThreads();
    ShutDown();
    return 0;
  });
  fs::current_path(previous);
  EXPECT_EQ(editor_text, "Emily");  // the first name of the second person by last name
  for (const std::string& shot : shots) {
    QImage picture(QString::fromStdString(shot));
    EXPECT_FALSE(picture.isNull()) << shot;
    EXPECT_GT(picture.width(), 300) << shot;
  }
}

}  // namespace
}  // namespace norvane::app
