#pragma once
// A database server of the test's own: a cluster made by initdb in a
// temporary directory, listening on a Unix socket in that directory only,
// stopped and removed at the end. The server refuses to run as root, so
// under root the cluster belongs to the unprivileged user "nobody".

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace norvane::server::testing {

class PrivateServer {
 public:
  // The directory of initdb and pg_ctl; empty when the server is not installed.
  static std::string BinaryDirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
      if (std::filesystem::exists(entry.path() / "bin" / "initdb")) return (entry.path() / "bin").string();
    }
    return {};
  }

  // Starts the server with settings of its own added ("-c name=value ...");
  // false (with `failure` set) when it could not.
  bool Start(std::string& failure, const std::string& settings = "") {
    bin_ = BinaryDirectory();
    // In /tmp whatever the temporary directory: the server's socket path
    // must stay short, and the user nobody that runs the server must reach it.
    char pattern[] = "/tmp/server-test-XXXXXX";
    if (bin_.empty() || !mkdtemp(pattern)) {
      failure = "no database server binaries under /usr/lib/postgresql";
      return false;
    }
    dir_ = pattern;
    if (geteuid() == 0) {
      as_user_ = "runuser -u nobody -- ";
      if (std::system(("chown nobody '" + dir_ + "'").c_str()) != 0) return Failed("chown", failure);
    }
    if (!Run("initdb -D '" + dir_ + "/data' -A trust -U norvane -E UTF8 --locale=C > '" + dir_ +
             "/initdb.log' 2>&1")) {
      return Failed("initdb", failure);
    }
    if (!Run("pg_ctl -D '" + dir_ + "/data' -w -l '" + dir_ + "/server.log' -o \"-c listen_addresses='' -k '" +
             dir_ + "' -c fsync=off -c shared_buffers=16MB -c max_connections=20 " + settings + "\" start > /dev/null")) {
      return Failed("pg_ctl start", failure);
    }
    started_ = true;
    return true;
  }

  void Stop() {
    if (started_) Run("pg_ctl -D '" + dir_ + "/data' -m immediate -w stop > /dev/null 2>&1");
    started_ = false;
  }

  ~PrivateServer() {
    Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string conninfo() const { return "host=" + dir_ + " dbname=postgres user=norvane"; }
  // The server's log file.
  std::string log_path() const { return dir_ + "/server.log"; }

 private:
  bool Run(const std::string& command) {
    return std::system((as_user_ + bin_ + "/" + command).c_str()) == 0;
  }
  bool Failed(const std::string& step, std::string& failure) {
    failure = step + " failed in " + dir_;
    return false;
  }

  std::string bin_;
  std::string dir_;
  std::string as_user_;
  bool started_ = false;
};

}  // namespace norvane::server::testing
