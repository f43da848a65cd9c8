#pragma once
// The Qt 6 Widgets window system. Qt runs on the process's main OS thread;
// program threads never touch a widget. The screen's thread takes the run
// lock to bring the widgets up to date with the window model (after every
// turn of a program thread) and to turn user input into events posted to the
// thread that owns the window. Dialogs a program thread asks for are shown
// by the screen's thread while the asking thread waits without the lock;
// they are modal to their own window only.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/backend.h"

// Qt's classes are only named here, so that the rest of the runtime, which
// chooses this backend, compiles without Qt's headers.
class QDialog;
class QMdiArea;
class QObject;
class QPrinter;
class QWidget;

namespace norvane::ui {
class Window;
}

namespace norvane::ui::qt {

class QtWindow;

class QtBackend : public Backend {
 public:
  // Creates the QApplication when there is none; call on the main OS thread.
  QtBackend();
  ~QtBackend() override;

  // From a program thread: brings the screen up to date and saves a picture
  // of the frame (or of the first window) as a PNG file.
  bool SaveScreenshot(const std::string& path);
  // Saves that picture once, shortly after the frame is first shown (empty:
  // never). The file appears complete: it is written under another name
  // and renamed.
  void ScreenshotWhenShown(std::string path) { screenshot_path_ = std::move(path); }
  // From a program thread: brings the screen up to date, then runs `work` on
  // the screen's thread and waits for it (to look at or move widgets).
  void OnScreen(const std::function<void()>& work);

  // For the widgets, on the screen's thread: the run lock, unless the screen
  // already holds it (while it brings the widgets up to date).
  class ModelLock {
   public:
    explicit ModelLock(QtBackend& backend);
    ~ModelLock();
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

   private:
    QtBackend& backend_;
    std::unique_lock<std::mutex> lock_;
  };
  ModelLock LockModel() { return ModelLock(*this); }
  // Runs `input` on the window's model with the run lock held (ignored for
  // a closed window, and while the screen itself changes the widgets).
  void Input(int window_id, const std::function<void(Window&)>& input);
  QMdiArea* FrameArea() const;
  QWidget* FrameWidget() const;
  // Keeps the window's widgets disabled while one of its dialogs is open.
  void DialogOpened(int window_id, bool open);

  void Drive() override;
  void ProgramEnded() override;
  void ModelChanged() override;
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
  bool PrintDialog(PrinterSettings& settings, bool setup_only) override;
  int PopupMenu(Window& window, const std::vector<MenuEntry>& entries, int x, int y) override;
  void StandardAction(Window& window, StdAction action) override;
  void Beep() override;
  void SetBusyCursor(bool busy) override;

 private:
  // Shows something on the screen's thread and waits, without the run lock,
  // for `start` to hand its answer to the callback it is given.
  template <typename T>
  T AskScreen(std::function<void(std::function<void(T)>)> start);
  // Shows a dialog for a window (keeping the window disabled meanwhile) and
  // hands `result` of its outcome to `done`, or `fallback` when it goes unanswered.
  template <typename T>
  void ShowDialog(QDialog* dialog, int window_id, std::function<void(T)> done, T fallback,
                  std::function<T(int)> result);
  // Brings every window's widgets up to date (run lock held).
  void SyncAll();
  QWidget* OwnerWidget(int window_id) const;
  // On the screen's thread: brings the widgets up to date and saves the picture.
  bool Photograph(const std::string& path);

  std::unique_ptr<QObject> screen_;  // lives on the screen's thread; queued calls run there
  std::map<int, std::unique_ptr<QtWindow>> windows_;  // by window id, in opening order
  std::map<int, int> dialogs_open_;
  std::unique_ptr<QPrinter> printer_;
  std::atomic<bool> sync_queued_{false};
  std::atomic<bool> busy_{false};
  bool busy_shown_ = false;
  bool holds_lock_ = false;  // the screen's thread holds the run lock
  bool syncing_ = false;
  int shown_active_ = 0;
  std::string screenshot_path_;
  bool screenshot_planned_ = false;
};

}  // namespace norvane::ui::qt
