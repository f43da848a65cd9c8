#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ui/input.h"
#include "ui/program_state.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_window.h"

// Defined outside the namespaces because Q_INIT_RESOURCE does not work inside one.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace norvane::ui::qt {
namespace {

constexpr std::chrono::milliseconds kScreenshotDelay{500};

// QApplication keeps references to these, so they must live as long as it does.
int argc_for_qt = 1;
char program_name[] = "norvane";
char* argv_for_qt[] = {program_name, nullptr};

// Lines the minimized windows up along the bottom edge, left to right: widths of 160 put them at x
// 0, 160 and 320.
void ArrangeIcons(QMdiArea& area) {
  int x = 0;
  for (QMdiSubWindow* sub : area.subWindowList()) {
    if (!sub->isMinimized()) continue;
    sub->move(x, area.viewport()->height() - sub->height());
    x += sub->width();
  }
}

void ClipboardAction(StdAction action) {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!edit) return;
  if (action == StdAction::kCut) edit->cut();
  if (action == StdAction::kCopy) edit->copy();
  if (action == StdAction::kPaste) edit->paste();
}

}  // namespace

// The run mutex is not recursive, so a nested ModelLock takes nothing and relies on the outer one.
// holds_lock_ is a plain bool, which is why this class is for the screen's thread only.
QtBackend::ModelLock::ModelLock(QtBackend& backend) : backend_(backend) {
  if (backend_.holds_lock_) return;
  lock_ = RunLock();
  backend_.holds_lock_ = true;
}

QtBackend::ModelLock::~ModelLock() {
  // Only the lock that took the mutex clears the flag. This body runs before lock_ is destroyed,
  // so the mutex is still held here.
  if (lock_.owns_lock()) backend_.holds_lock_ = false;
}

QtBackend::QtBackend() {
  if (!QApplication::instance()) new QApplication(argc_for_qt, argv_for_qt);
  InitIconResources();
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ResourceIcon("app"));
  // Desktops find the installed desktop entry, and with it the icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("norvane"));
  screen_ = std::make_unique<QObject>();
  printer_ = std::make_unique<QPrinter>();
}

// Defined here because the header only declares QtWindow and QPrinter, and unique_ptr needs the
// full types to delete them.
QtBackend::~QtBackend() = default;

void QtBackend::Input(int window_id, const std::function<void(Window&)>& input) {
  if (syncing_) return;  // the widgets echo what the screen itself just set
  auto lock = LockModel();
  if (Window* window = ProgramState::Get().FindWindow(window_id)) input(*window);
  ModelChanged();  // later: a widget's own event handler must not see widgets go
}

QMdiArea* QtBackend::FrameArea() const {
  for (const auto& [id, window] : windows_)
    if (window->area()) return window->area();
  return nullptr;
}

QWidget* QtBackend::FrameWidget() const {
  for (const auto& [id, window] : windows_)
    if (window->area()) return window->top();
  return nullptr;
}

// A child window inside the frame's area is no top-level window, so the frame stands in as owner,
// as it does for an unknown window.
QWidget* QtBackend::OwnerWidget(int window_id) const {
  auto found = windows_.find(window_id);
  QWidget* owner = found == windows_.end() ? nullptr : found->second->top();
  if (owner && found->second->sub_window()) owner = FrameWidget();
  return owner ? owner->window() : FrameWidget();
}

void QtBackend::DialogOpened(int window_id, bool open) {
  // A count, not a flag: with two dialogs open, closing one leaves 1 and the window stays
  // disabled.
  dialogs_open_[window_id] += open ? 1 : -1;
  ModelChanged();
}

void QtBackend::SyncAll() {
  auto lock = LockModel();
  syncing_ = true;
  // Cleared before the model is read, so that a ModelChanged during this pass queues another one.
  sync_queued_ = false;
  ProgramState& state = ProgramState::Get();
  // Windows that have closed go first, the last opened first.
  for (auto it = windows_.rbegin(); it != windows_.rend();) {
    if (!state.FindWindow(it->first)) {
      // A reverse iterator points one past its element, so next(it).base() is the element itself.
      // The erase invalidates the iterator, hence the restart from the end.
      windows_.erase(std::next(it).base());
      it = windows_.rbegin();
      continue;
    }
    ++it;
  }
  for (const auto& window : state.windows) {
    if (window->closed) continue;
    auto found = windows_.find(window->id());
    if (found != windows_.end() && !found->second->top()) {
      // Its widgets went with a frame that closed first: show it anew on its own.
      windows_.erase(found);
      found = windows_.end();
    }
    if (found == windows_.end()) {
      QMdiArea* area = window->kind() == WindowKind::kMdiChild ? FrameArea() : nullptr;
      found = windows_.emplace(window->id(), std::make_unique<QtWindow>(*this, *window, area)).first;
      if (QMdiArea* own = found->second->area()) {
        int frame_id = window->id();
        QObject::connect(own, &QMdiArea::subWindowActivated, own, [this, frame_id, own](QMdiSubWindow* sub) {
          // The area reports no window also while the whole frame is inactive.
          if (!sub && own->currentSubWindow()) return;
          // No subwindow at all means that the frame itself becomes the active window.
          int id = frame_id;
          for (const auto& [window_id, shown] : windows_)
            if (sub && shown->sub_window() == sub) id = window_id;
          Input(id, [](Window& w) { input::Activate(w); });
        });
      }
    }
    found->second->Sync(*window, dialogs_open_[window->id()] > 0);
  }
  // Activates only when the model's choice has changed, so that repeated syncs do not keep pulling
  // the focus back.
  if (state.active_window != shown_active_) {
    shown_active_ = state.active_window;
    auto found = windows_.find(shown_active_);
    if (found != windows_.end()) found->second->Activate();
  }
  if (!screenshot_path_.empty() && !screenshot_planned_ && FrameWidget()) {
    // Once the window system has placed and painted the frame.
    screenshot_planned_ = true;
    QTimer::singleShot(kScreenshotDelay, screen_.get(), [this] { Photograph(screenshot_path_); });
  }
  // Override cursors stack in Qt, so each set must be matched by exactly one restore; busy_shown_
  // keeps them paired.
  if (busy_ != busy_shown_) {
    busy_shown_ = busy_;
    if (busy_shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  }
  syncing_ = false;
}

// Blocks until ProgramEnded quits the loop, then destroys the windows. With the loop gone,
// deferred deletions have to be flushed by hand, and the shown state is reset so that nothing
// stale is left for a later run.
void QtBackend::Drive() {
  QApplication::exec();
  auto lock = LockModel();
  windows_.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (busy_shown_) QApplication::restoreOverrideCursor();
  busy_shown_ = false;
  shown_active_ = 0;
}

void QtBackend::ProgramEnded() {
  QMetaObject::invokeMethod(screen_.get(), [] { QApplication::quit(); }, Qt::QueuedConnection);
}

void QtBackend::ModelChanged() {
  // Many changes before the screen gets its turn collapse into one SyncAll: only the call that
  // flips the flag queues it.
  if (sync_queued_.exchange(true)) return;
  QMetaObject::invokeMethod(screen_.get(), [this] { SyncAll(); }, Qt::QueuedConnection);
}

void QtBackend::StandardAction(Window&, StdAction action) {
  // Queued, because the caller may be a program thread and widgets may be touched only on the
  // screen's thread. Actions without a case are ignored.
  QMetaObject::invokeMethod(
      screen_.get(),
      [this, action] {
        QMdiArea* area = FrameArea();
        switch (action) {
          case StdAction::kTile: if (area) area->tileSubWindows(); break;
          case StdAction::kCascade: if (area) area->cascadeSubWindows(); break;
          case StdAction::kArrange: if (area) ArrangeIcons(*area); break;
          case StdAction::kCut: case StdAction::kCopy: case StdAction::kPaste: ClipboardAction(action); break;
          case StdAction::kHelpIndex: case StdAction::kHelpSearch: case StdAction::kHelpOnHelp:
            if (auto* frame = qobject_cast<QMainWindow*>(FrameWidget()))
              frame->statusBar()->showMessage(QStringLiteral("Help is not available"), 5000);
            break;
          default: break;
        }
      },
      Qt::QueuedConnection);
}

void QtBackend::Beep() {
  QMetaObject::invokeMethod(screen_.get(), [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void QtBackend::SetBusyCursor(bool busy) {
  // Only notes the wish; SyncAll changes the cursor, so a quick on and off between two syncs shows
  // nothing.
  busy_ = busy;
  ModelChanged();
}

bool QtBackend::Photograph(const std::string& path) {
  SyncAll();
  QApplication::processEvents();
  QWidget* shown = FrameWidget();
  // Without a frame, the newest window: the one on top.
  if (!shown && !windows_.empty()) shown = windows_.rbegin()->second->top();
  if (!shown) return false;
  // As the screen shows it, with the window system's title bar and border
  // where there are any; the widgets alone where the screen cannot be read.
  // The offscreen platform draws no border but still leaves room for one,
  // where the windows behind show through: its picture is the window alone.
  const bool bordered = QGuiApplication::platformName() != QStringLiteral("offscreen");
  QRect area = bordered ? shown->frameGeometry() : shown->geometry();
  QPixmap picture = shown->screen() ? shown->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                    : QPixmap();
  if (picture.isNull()) picture = shown->grab();
  std::string partial = path + ".part";
  if (!picture.save(QString::fromStdString(partial), "PNG")) return false;
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace norvane::ui::qt
