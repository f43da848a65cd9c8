#pragma once
// A private CUPS print server for a test: its own configuration, spool and
// socket in a temporary directory, no network port, and PDF queues whose
// output lands in the same directory. CUPS_SERVER points this process at
// it. The PDF printer's backend runs only under a server started as root.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/report/outside_programs.h"
#include "tests/ui/support.h"

namespace norvane::ui::testing {

class PrintServer {
 public:
  ~PrintServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    for (const std::filesystem::path& file : backend_configs_) std::filesystem::remove(file);
  }

  // Starts the server; false with the reason when this machine cannot.
  bool Start(std::string& why_not) {
    for (const char* program : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", kPdfBackend}) {
      if (access(program, F_OK) != 0) {
        why_not = std::string(program) + " is missing (scripts/install-deps.sh installs cups and printer-driver-cups-pdf)";
        return false;
      }
    }
    if (geteuid() != 0) {
      why_not = "the PDF printer's backend runs only under a print server started as root";
      return false;
    }
    const std::filesystem::path& root = dir_.path();
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd"}) std::filesystem::create_directory(root / sub);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    std::filesystem::permissions(root / "tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    socket_ = (root / "cups.sock").string();
    Write(root / "cupsd.conf", "Listen " + socket_ +
                                   "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    Write(root / "cups-files.conf", "ServerRoot " + root.string() + "\nRequestRoot " + (root / "spool").string() +
                                        "\nCacheDir " + (root / "cache").string() + "\nStateDir " +
                                        (root / "state").string() + "\nTempDir " + (root / "tmp").string() +
                                        "\nErrorLog " + (root / "log/error_log").string() + "\nAccessLog " +
                                        (root / "log/access_log").string() + "\nPageLog " +
                                        (root / "log/page_log").string() + "\n");
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root / "cupsd.conf").c_str(), "-s",
            (root / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    for (int tries = 0; tries < 100; ++tries) {
      if (Run("lpstat -r") == "scheduler is running\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_not = "cupsd did not start: " + report::testing::ReadText(root / "log/error_log");
    return false;
  }

  // Adds a PDF queue writing into output(queue); the first one added is the default.
  bool AddPdfQueue(const std::string& queue) {
    // The backend reads its settings for the device "cups-pdf:/KEY" from
    // /etc/cups/cups-pdf-KEY.conf: a key of this process's own.
    const std::string key = "norvane-" + std::to_string(getpid()) + "-" + queue;
    const std::filesystem::path config = std::filesystem::path("/etc/cups") / ("cups-pdf-" + key + ".conf");
    backend_configs_.push_back(config);
    Write(config, "Out " + output(queue).string() + "\nAnonDirName " + output(queue).string() + "\nLog " +
                      (dir_.path() / "log").string() + "\n");
    // Text keeps its characters through the PostScript step only when
    // PDF pages are turned into PostScript by cairo.
    bool added = Run("lpadmin -p " + queue + " -E -v cups-pdf:/" + key + " -P " + kPdfDriver +
                     " -o pdftops-renderer-default=pdftocairo 2>/dev/null")
                     .has_value();
    if (added && !has_default_) has_default_ = Run("lpadmin -d " + queue).has_value();
    return added;
  }

  // A client command run against this server.
  std::optional<std::string> Run(const std::string& command) const {
    return report::testing::Output("CUPS_SERVER='" + socket_ + "' " + command);
  }

  std::filesystem::path output(const std::string& queue) const { return dir_.path() / ("out-" + queue); }

  // The PDF files the queue made once it has no job left (waits a minute at most).
  std::vector<std::filesystem::path> PrintedFiles(const std::string& queue) const {
    for (int tries = 0; tries < 600; ++tries) {
      std::optional<std::string> pending = Run("lpstat -o " + queue);
      if (pending && pending->empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<std::filesystem::path> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(output(queue), missing))
      if (entry.path().extension() == ".pdf") files.push_back(entry.path());
    return files;
  }

 private:
  static constexpr const char* kPdfBackend = "/usr/lib/cups/backend/cups-pdf";
  static constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  static void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  TempDir dir_;
  std::string socket_;
  pid_t pid_ = -1;
  bool has_default_ = false;
  std::vector<std::filesystem::path> backend_configs_;
};

}  // namespace norvane::ui::testing
