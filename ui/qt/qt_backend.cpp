#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ui/input.h"
#include "ui/program_state.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/qt_window.h"

static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace norvane::ui::qt {
namespace {

constexpr std::chrono::milliseconds kScreenshotDelay{500};

int argc_for_qt = 1;
char program_name[] = "norvane";
char* argv_for_qt[] = {program_name, nullptr};

// The window on whose behalf the current thread shows a dialog.
int AskingWindow() {
  Window* window = CurrentThread().target_window();
  return window ? window->id() : 0;
}

struct ButtonMapping {
  int value;
  QMessageBox::StandardButton qt;
};
constexpr ButtonMapping kButtons[] = {
    {button::kOk, QMessageBox::Ok},         {button::kYes, QMessageBox::Yes},
    {button::kNo, QMessageBox::No},         {button::kAbort, QMessageBox::Abort},
    {button::kRetry, QMessageBox::Retry},   {button::kIgnore, QMessageBox::Ignore},
    {button::kCancel, QMessageBox::Cancel}, {button::kHelp, QMessageBox::Help},
};

QMessageBox::Icon BoxIconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kQuestion: return QMessageBox::Question;
    case BoxIcon::kExclamation: return QMessageBox::Warning;
    case BoxIcon::kInformation: return QMessageBox::Information;
    case BoxIcon::kHand: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

QString NameFilters(const std::string& filter) {
  QStringList filters;
  for (const auto& [description, pattern] : FilterPairs(filter)) {
    QString text = ToQt(description);
    if (!text.contains('(')) text += " (" + ToQt(pattern).replace(';', ' ') + ")";
    filters << text;
  }
  return filters.join(";;");
}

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

QtBackend::ModelLock::ModelLock(QtBackend& backend) : backend_(backend) {
  if (backend_.holds_lock_) return;
  lock_ = RunLock();
  backend_.holds_lock_ = true;
}

QtBackend::ModelLock::~ModelLock() {
  if (lock_.owns_lock()) backend_.holds_lock_ = false;
}

QtBackend::QtBackend() {
  if (!QApplication::instance()) new QApplication(argc_for_qt, argv_for_qt);
  InitIconResources();
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ResourceIcon("app"));
  screen_ = std::make_unique<QObject>();
  printer_ = std::make_unique<QPrinter>();
}

QtBackend::~QtBackend() = default;

template <typename T>
T QtBackend::AskScreen(std::function<void(std::function<void(T)>)> start) {
  ProgramThread& thread = CurrentThread();
  auto answer = std::make_shared<std::optional<T>>();
  QMetaObject::invokeMethod(
      screen_.get(),
      [this, start, answer, &thread] {
        start([this, answer, &thread](T value) {
          auto lock = LockModel();
          *answer = std::move(value);
          Wake(thread);
        });
      },
      Qt::QueuedConnection);
  WaitUntil(CurrentLock(), thread, [&] { return answer->has_value(); });
  return std::move(**answer);
}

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

QWidget* QtBackend::OwnerWidget(int window_id) const {
  auto found = windows_.find(window_id);
  QWidget* owner = found == windows_.end() ? nullptr : found->second->top();
  if (owner && found->second->sub_window()) owner = FrameWidget();
  return owner ? owner->window() : FrameWidget();
}

void QtBackend::DialogOpened(int window_id, bool open) {
  dialogs_open_[window_id] += open ? 1 : -1;
  ModelChanged();
}

template <typename T>
void QtBackend::ShowDialog(QDialog* dialog, int window_id, std::function<void(T)> done, T fallback,
                           std::function<T(int)> result) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::NonModal);
  DialogOpened(window_id, true);
  auto answered = std::make_shared<bool>(false);
  auto answer = [this, answered, window_id, done](T value) {
    if (*answered) return;
    *answered = true;
    DialogOpened(window_id, false);
    done(std::move(value));
  };
  QObject::connect(dialog, &QDialog::finished, screen_.get(), [answer, result](int code) { answer(result(code)); });
  // A dialog that goes with its parent window answers as if cancelled.
  QObject::connect(dialog, &QObject::destroyed, screen_.get(), [answer, fallback] { answer(fallback); });
  dialog->show();
}

void QtBackend::SyncAll() {
  auto lock = LockModel();
  syncing_ = true;
  sync_queued_ = false;
  ProgramState& state = ProgramState::Get();
  // Windows that have closed go first, the last opened first.
  for (auto it = windows_.rbegin(); it != windows_.rend();) {
    if (!state.FindWindow(it->first)) {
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
          int id = frame_id;
          for (const auto& [window_id, shown] : windows_)
            if (sub && shown->sub_window() == sub) id = window_id;
          Input(id, [](Window& w) { input::Activate(w); });
        });
      }
    }
    found->second->Sync(*window, dialogs_open_[window->id()] > 0);
  }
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
  if (busy_ != busy_shown_) {
    busy_shown_ = busy_;
    if (busy_shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  }
  syncing_ = false;
}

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
  if (sync_queued_.exchange(true)) return;
  QMetaObject::invokeMethod(screen_.get(), [this] { SyncAll(); }, Qt::QueuedConnection);
}

int QtBackend::MessageBox(const MessageBoxRequest& request) {
  int window_id = AskingWindow();
  return AskScreen<int>([this, request, window_id](std::function<void(int)> done) {
    auto* box = new QMessageBox(OwnerWidget(window_id));
    box->setWindowTitle(ToQt(request.caption));
    box->setText(ToQt(request.text).replace('|', '\n'));
    box->setIcon(BoxIconOf(request.icon));
    for (const ButtonMapping& mapping : kButtons) {
      if (!(request.buttons & mapping.value)) continue;
      QAbstractButton* button = box->addButton(mapping.qt);
      if (mapping.value == request.default_button) box->setDefaultButton(static_cast<QPushButton*>(button));
    }
    ShowDialog<int>(box, window_id, done, request.default_button, [box, request](int) {
      int pressed = request.default_button;
      for (const ButtonMapping& mapping : kButtons)
        if (box->clickedButton() && box->standardButton(box->clickedButton()) == mapping.qt) pressed = mapping.value;
      return pressed;
    });
  });
}

std::optional<std::string> QtBackend::SaveFileDialog(const FileDialogRequest& request) {
  int window_id = AskingWindow();
  return AskScreen<std::optional<std::string>>([this, request, window_id](auto done) {
    auto* dialog = new QFileDialog(OwnerWidget(window_id), ToQt(request.title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(NameFilters(request.filter));
    if (!request.start_name.empty()) dialog->selectFile(ToQt(request.start_name));
    ShowDialog<std::optional<std::string>>(dialog, window_id, done, std::nullopt, [dialog](int result) {
      std::optional<std::string> chosen;
      if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = FromQt(dialog->selectedFiles().front());
      return chosen;
    });
  });
}

bool QtBackend::PrintDialog(PrinterSettings& settings, bool setup_only) {
  int window_id = AskingWindow();
  PrinterSettings start = settings;
  auto chosen = AskScreen<std::optional<PrinterSettings>>([this, start, setup_only, window_id](auto done) {
    QPrinter& printer = *printer_;
    if (!start.printer.empty()) printer.setPrinterName(ToQt(start.printer));
    printer.setPageOrientation(start.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(start.copies);
    QDialog* dialog = setup_only ? static_cast<QDialog*>(new QPageSetupDialog(&printer, OwnerWidget(window_id)))
                                 : static_cast<QDialog*>(new QPrintDialog(&printer, OwnerWidget(window_id)));
    ShowDialog<std::optional<PrinterSettings>>(dialog, window_id, done, std::nullopt, [this, start](int result) {
      std::optional<PrinterSettings> answer;
      if (result != QDialog::Accepted) return answer;
      PrinterSettings updated = start;
      updated.printer = FromQt(printer_->printerName());
      updated.landscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
      updated.copies = printer_->copyCount();
      updated.first_page = printer_->fromPage();
      updated.last_page = printer_->toPage();
      updated.output_file = FromQt(printer_->outputFileName());
      updated.print_to_file = !updated.output_file.empty();
      answer = updated;
      return answer;
    });
  });
  if (!chosen) return false;
  settings = *chosen;
  return true;
}

int QtBackend::PopupMenu(Window&, const std::vector<MenuEntry>& entries, int, int) {
  return AskScreen<int>([entries](std::function<void(int)> done) {
    QMenu menu;  // no parent: a window that goes while the menu is open must not take it along
    std::vector<QMenu*> levels = {&menu};
    for (const MenuEntry& entry : entries) {
      while (static_cast<int>(levels.size()) > std::max(1, entry.depth)) levels.pop_back();
      QMenu* current = levels.back();
      if (entry.separator) {
        current->addSeparator();
      } else if (entry.submenu) {
        QMenu* sub = current->addMenu(ResourceIcon(entry.icon), ToQt(entry.text));
        sub->setEnabled(!entry.disabled);
        levels.push_back(sub);
      } else {
        QAction* action = current->addAction(ResourceIcon(entry.icon), ToQt(entry.text));
        action->setEnabled(!entry.disabled);
        action->setCheckable(entry.check != 0);
        action->setChecked(entry.check == 1);
        action->setData(entry.number);
      }
    }
    QAction* chosen = menu.exec(QCursor::pos());
    done(chosen ? chosen->data().toInt() : 0);
  });
}

void QtBackend::StandardAction(Window&, StdAction action) {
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
  busy_ = busy;
  ModelChanged();
}

bool QtBackend::Photograph(const std::string& path) {
  SyncAll();
  QApplication::processEvents();
  QWidget* shown = FrameWidget();
  if (!shown && !windows_.empty()) shown = windows_.begin()->second->top();
  if (!shown) return false;
  // As the screen shows it, with the window system's title bar and border
  // where there are any; the widgets alone where the screen cannot be read.
  QRect area = shown->frameGeometry();
  QPixmap picture = shown->screen() ? shown->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                    : QPixmap();
  if (picture.isNull()) picture = shown->grab();
  std::string partial = path + ".part";
  if (!picture.save(QString::fromStdString(partial), "PNG")) return false;
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

bool QtBackend::SaveScreenshot(const std::string& path) {
  return AskScreen<bool>([this, path](std::function<void(bool)> done) { done(Photograph(path)); });
}

}  // namespace norvane::ui::qt
