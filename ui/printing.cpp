/*
 * Connects report printing to one replaceable printer system. Each request for a device looks up
 * the current system and passes the call on, while questions and failures go to the user as
 * dialogs. With no system set, the open calls return nullptr.
 */
#include "ui/printing.h"

#include <mutex>

#include "ui/runtime.h"

namespace norvane::ui {
namespace {

std::mutex system_mutex;
// Built on first use, so it can be set however early in the program's start. Access it with
// system_mutex held.
std::unique_ptr<PrinterSystem>& System() {
  static std::unique_ptr<PrinterSystem> system;
  return system;
}

class UiPrintHost final : public report::PrintHost {
 public:
  std::unique_ptr<report::PrintDevice> OpenPrinter(const report::PaperRequest& paper, std::string& error) override {
    PrinterSystem* system = Current();
    // Without a system, `error` stays as the caller passed it.
    return system ? system->OpenPrinter(Printer(), paper, error) : nullptr;
  }
  std::unique_ptr<report::PrintDevice> OpenMemoryDevice(const report::PaperRequest& paper) override {
    PrinterSystem* system = Current();
    return system ? system->OpenMemoryDevice(paper) : nullptr;
  }
  std::optional<std::string> OfferPdf(std::string_view reason) override {
    std::string text = std::string(reason) + "|" + kPdfQuestion;
    // Any answer but Yes counts as a refusal and skips the file dialog.
    if (MessageBox(text, "Print", BoxIcon::kExclamation, button::kYes | button::kNo, button::kYes) != button::kYes)
      return std::nullopt;
    return SaveFileDialog(kPdfDialogTitle, kPdfFilter, "report.pdf");
  }
  void TellFailure(std::string_view reason) override {
    MessageBox(std::string(reason), "Print", BoxIcon::kExclamation, button::kOk, button::kOk);
  }
  std::unique_ptr<report::PrintDevice> OpenPdf(const std::string& file, const report::PaperRequest& paper) override {
    PrinterSystem* system = Current();
    return system ? system->OpenPdf(file, paper) : nullptr;
  }

 private:
  // The lock ends with this function, so the device calls themselves run without it. The pointer
  // stays owned by System().
  static PrinterSystem* Current() {
    std::lock_guard lock(system_mutex);
    return System().get();
  }
};

}  // namespace

// Takes ownership and destroys the system set before; nullptr leaves the program without one.
void SetPrinterSystem(std::unique_ptr<PrinterSystem> system) {
  std::lock_guard lock(system_mutex);
  System() = std::move(system);
}

report::PrintHost& ReportPrintHost() {
  static UiPrintHost host;
  return host;
}

}  // namespace norvane::ui
