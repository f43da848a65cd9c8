// What program threads ask the screen for: message boxes, the file and
// print dialogs, context menus and screenshots, each shown by the screen's
// thread while the asking thread waits without the run lock.

#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <optional>

#include "ui/program_state.h"
#include "ui/properties.h"
#include "ui/qt/icons.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/qt/qt_text.h"

namespace norvane::ui::qt {
namespace {

// The window on whose behalf the current thread shows a dialog.
int AskingWindow() {
  // Call this on the asking program thread, before AskScreen: within the queued function the
  // current thread is the screen's. The id is 0 when the thread has no target window.
  Window* window = CurrentThread().target_window();
  return window ? window->id() : 0;
}

// The value serves twice: as a bit of the request's button set and as the answer returned for that
// button.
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

struct BoxIconMapping {
  BoxIcon icon;
  QMessageBox::Icon qt;  // for the window system's sound and accessibility
  const char* drawing;   // our picture of it
};
constexpr BoxIconMapping kBoxIcons[] = {
    {BoxIcon::kQuestion, QMessageBox::Question, icon::kQuestion},
    {BoxIcon::kExclamation, QMessageBox::Warning, icon::kExclamation},
    {BoxIcon::kInformation, QMessageBox::Information, icon::kInformation},
    {BoxIcon::kHand, QMessageBox::Critical, icon::kHand},
};

// An icon that is not in the table leaves the box without a picture. setIcon also puts up Qt's own
// picture, so ours has to be set after it.
void SetBoxIcon(QMessageBox& box, BoxIcon icon) {
  constexpr int kSide = 32;
  for (const BoxIconMapping& mapping : kBoxIcons) {
    if (mapping.icon != icon) continue;
    box.setIcon(mapping.qt);
    box.setIconPixmap(ResourceIcon(mapping.drawing).pixmap(kSide, kSide));
  }
}

// Qt reads the patterns from the parentheses, separated by spaces, and splits filters at ";;". The
// pair "Text" and "*.txt;*.log" becomes "Text (*.txt *.log)"; a description that already has a '('
// is taken as it is.
QString NameFilters(const std::string& filter) {
  QStringList filters;
  for (const auto& [description, pattern] : FilterPairs(filter)) {
    QString text = ToQt(description);
    if (!text.contains('(')) text += " (" + ToQt(pattern).replace(';', ' ') + ")";
    filters << text;
  }
  return filters.join(";;");
}

}  // namespace

// The calling program thread must hold the run lock, which WaitUntil works with. `start` may
// return long before there is an answer; the wait ends when the callback it was given has stored
// one.
template <typename T>
T QtBackend::AskScreen(std::function<void(std::function<void(T)>)> start) {
  ProgramThread& thread = CurrentThread();
  // Shared, because the callback can be kept by a dialog's signal handlers after `start` has
  // returned. The optional only tells whether an answer came; T may itself be an optional, where
  // an empty value means cancelled.
  auto answer = std::make_shared<std::optional<T>>();
  // `thread` can be captured by reference because the asking thread stays in this function until
  // the answer is there.
  QMetaObject::invokeMethod(
      screen_.get(),
      [this, start, answer, &thread] {
        start([this, answer, &thread](T value) {
          // The answer is stored under the lock that guards the waiting thread's test, so the wake
          // cannot slip in between its test and its sleep. LockModel also copes with the screen
          // already holding the lock, where locking the plain mutex again would deadlock.
          auto lock = LockModel();
          *answer = std::move(value);
          Wake(thread);
        });
      },
      Qt::QueuedConnection);
  WaitUntil(CurrentLock(), thread, [&] { return answer->has_value(); });
  return std::move(**answer);
}

// Returns as soon as the dialog is shown; the answer comes later through one of the two signals
// below.
template <typename T>
void QtBackend::ShowDialog(QDialog* dialog, int window_id, std::function<void(T)> done, T fallback,
                           std::function<T(int)> result) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Qt blocks no window for the dialog; DialogOpened disables just the one that asked, so the
  // others stay usable.
  dialog->setWindowModality(Qt::NonModal);
  DialogOpened(window_id, true);
  // A dialog that finishes is then deleted, so both signals arrive. The first one answers and this
  // flag stops the second, which would otherwise report the fallback and count the dialog as
  // closed twice. It is shared because each connection has its own copy of `answer`.
  auto answered = std::make_shared<bool>(false);
  auto answer = [this, answered, window_id, done](T value) {
    if (*answered) return;
    *answered = true;
    DialogOpened(window_id, false);
    done(std::move(value));
  };
  // The dialog still exists when finished is emitted, so `result` may read its buttons or files.
  // The handler for destroyed must not, and uses the fallback.
  QObject::connect(dialog, &QDialog::finished, screen_.get(), [answer, result](int code) { answer(result(code)); });
  // A dialog that goes with its parent window answers as if cancelled.
  QObject::connect(dialog, &QObject::destroyed, screen_.get(), [answer, fallback] { answer(fallback); });
  dialog->show();
}

int QtBackend::MessageBox(const MessageBoxRequest& request) {
  int window_id = AskingWindow();
  return AskScreen<int>([this, request, window_id](std::function<void(int)> done) {
    auto* box = new QMessageBox(OwnerWidget(window_id));
    box->setWindowTitle(ToQt(request.caption));
    // A '|' in the text starts a new line: "Saved.|Close now?" shows as two lines.
    box->setText(ToQt(request.text).replace('|', '\n'));
    SetBoxIcon(*box, request.icon);
    for (const ButtonMapping& mapping : kButtons) {
      // The request's buttons are a set of bits, so kYes and kNo together add those two and skip
      // the rest.
      if (!(request.buttons & mapping.value)) continue;
      QAbstractButton* button = box->addButton(mapping.qt);
      if (mapping.value == request.default_button) box->setDefaultButton(static_cast<QPushButton*>(button));
    }
    ShowDialog<int>(box, window_id, done, request.default_button, [box, request](int) {
      // clickedButton() is null when the box closed without a button; the default button's value
      // is then the answer.
      int pressed = request.default_button;
      for (const ButtonMapping& mapping : kButtons)
        if (box->clickedButton() && box->standardButton(box->clickedButton()) == mapping.qt) pressed = mapping.value;
      return pressed;
    });
  });
}

// Gives the chosen path, or nothing when the dialog is cancelled or goes away with its window.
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

// Changes the caller's settings only when the dialog is accepted; otherwise it returns false and
// leaves them as they were.
bool QtBackend::PrintDialog(PrinterSettings& settings, bool setup_only) {
  int window_id = AskingWindow();
  PrinterSettings start = settings;
  auto chosen = AskScreen<std::optional<PrinterSettings>>([this, start, setup_only, window_id](auto done) {
    // One printer object serves every call and keeps what the last dialog set, so orientation and
    // copies are written each time. An empty printer name keeps the printer it has now.
    QPrinter& printer = *printer_;
    if (!start.printer.empty()) printer.setPrinterName(ToQt(start.printer));
    printer.setPageOrientation(start.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(start.copies);
    if (setup_only) {
      auto* setup = new PrintSetupDialog(start, OwnerWidget(window_id));
      ShowDialog<std::optional<PrinterSettings>>(setup, window_id, done, std::nullopt, [setup](int result) {
        return result == QDialog::Accepted ? std::optional(setup->Chosen()) : std::nullopt;
      });
      return;
    }
    auto* dialog = new QPrintDialog(&printer, OwnerWidget(window_id));
    // Without a known page range the dialog offers no page numbers.
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, start.last_page > 0);
    ShowDialog<std::optional<PrinterSettings>>(dialog, window_id, done, std::nullopt, [this, start](int result) {
      std::optional<PrinterSettings> answer;
      if (result != QDialog::Accepted) return answer;
      PrinterSettings updated = start;
      updated.printer = FromQt(printer_->printerName());
      updated.landscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
      updated.copies = printer_->copyCount();
      // Qt gives 0 for both pages when no range was chosen.
      updated.first_page = printer_->fromPage();
      updated.last_page = printer_->toPage();
      updated.output_file = FromQt(printer_->outputFileName());
      // A file name is what marks the job as printed to a file.
      updated.print_to_file = !updated.output_file.empty();
      answer = updated;
      return answer;
    });
  });
  if (!chosen) return false;
  settings = *chosen;
  return true;
}

// Opens at the mouse pointer, whatever position is passed, and returns the chosen entry's number,
// or 0 when the menu is dismissed.
int QtBackend::PopupMenu(Window&, const std::vector<MenuEntry>& entries, int, int) {
  return AskScreen<int>([entries](std::function<void(int)> done) {
    QMenu menu;  // no parent: a window that goes while the menu is open must not take it along
    // The menus open at this point, outermost first. A submenu at depth 1 is pushed, so an entry
    // of depth 2 after it goes inside; the next entry of depth 1 pops it and lands in the outer
    // menu. A depth below 1 counts as 1, so the outer menu is never popped.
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
        // 0 means no check mark at all, 1 a set one, and any other value an entry that can be
        // checked but is off.
        action->setCheckable(entry.check != 0);
        action->setChecked(entry.check == 1);
        action->setData(entry.number);
      }
    }
    // exec runs its own event loop, so the screen goes on handling events while this call waits
    // for a choice.
    QAction* chosen = menu.exec(QCursor::pos());
    done(chosen ? chosen->data().toInt() : 0);
  });
}

bool QtBackend::SaveScreenshot(const std::string& path) {
  // Answers within the queued call, as no dialog is involved. Photograph brings the widgets up to
  // date itself.
  return AskScreen<bool>([this, path](std::function<void(bool)> done) { done(Photograph(path)); });
}

void QtBackend::OnScreen(const std::function<void()>& work) {
  AskScreen<bool>([this, work](std::function<void(bool)> done) {
    SyncAll();
    // Lets pending layout and paint events run first, so that `work` finds the widgets as they
    // appear on the screen.
    QApplication::processEvents();
    work();
    // Only ends the wait; the value is not used.
    done(true);
  });
}

}  // namespace norvane::ui::qt
