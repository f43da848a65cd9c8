#pragma once
// Runs the keel binary as a real process in a fresh temporary directory per
// test, and reads back what it printed and the files it left.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace norvane::keel::testing {

struct KeelRun {
  int status = -1;  // the exit status; -1 when keel did not exit by itself
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// The fields of one line of a dump: comma-separated, texts in quotes with
// doubled quotes inside.
inline std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The record lines of a dump (the structure lines start with "#").
inline std::vector<std::vector<std::string>> DumpRecords(const std::string& dump) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') records.push_back(SplitLine(line));
  return records;
}

inline constexpr int kSanitizerExit = 86;
// A keel that runs longer than this is stopped and fails the test.
inline constexpr unsigned kKeelSecondsAllowed = 120;

// Who runs keel: the test's own user, or one who may read the test's files
// but not write them (the user nobody when the test runs as root, whom
// file permissions do not bind).
enum class KeelUser { kSelf, kReadOnly };
inline constexpr uid_t kNobody = 65534;

// How a run differs from a plain one.
struct RunConditions {
  std::string stdout_path;          // where the output goes instead of being kept
  rlim_t file_size_limit = 0;       // when not 0, writes past it fail as on a full disk
  KeelUser user = KeelUser::kSelf;
};

// A keel process started in `directory`, to be waited for.
struct Started {
  pid_t pid = -1;
  std::filesystem::path out, err;
  bool keeps_output = true;
};

inline Started StartKeel(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                         const RunConditions& conditions = {}) {
  static int runs = 0;
  const std::string binary = NORVANE_TEST_BINARY_DIR "/tools/keel/keel";
  const std::string stem = ".keel" + std::to_string(++runs);
  Started started{-1, directory / (stem + ".out"), directory / (stem + ".err"),
                  conditions.stdout_path.empty()};
  started.pid = ::fork();
  if (started.pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    // A sanitizer report must not pass for the exit status of check's faults.
    const std::string sanitizer_exit = "exitcode=" + std::to_string(kSanitizerExit);
    ::setenv("ASAN_OPTIONS", sanitizer_exit.c_str(), 0);
    ::setenv("UBSAN_OPTIONS", sanitizer_exit.c_str(), 0);
    const std::string stdout_path = started.keeps_output ? started.out.string() : conditions.stdout_path;
    ::dup2(::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    if (conditions.file_size_limit != 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{conditions.file_size_limit, conditions.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::dup2(::open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (conditions.user == KeelUser::kReadOnly && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    ::alarm(kKeelSecondsAllowed);  // survives the exec
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return started;
}

// True once the process has ended; it is then waited for by WaitForKeel.
inline bool KeelEnded(const Started& started) {
  siginfo_t info{};
  return ::waitid(P_PID, started.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

inline KeelRun WaitForKeel(const Started& started) {
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  KeelRun run;
  if (started.keeps_output) run.out = ReadWholeFile(started.out);
  run.err = ReadWholeFile(started.err);
  std::filesystem::remove(started.out);
  std::filesystem::remove(started.err);
  if (WIFEXITED(status) && WEXITSTATUS(status) != kSanitizerExit)
    run.status = WEXITSTATUS(status);
  else
    ADD_FAILURE() << "keel failed by itself (status " << status << ")\n" << run.err;
  return run;
}

class KeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    directory_ = std::filesystem::temp_directory_path() /
                 ("keel_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(directory_);
    // keel's temporary files, and those that a run stopped on its way (a
    // power cut, a killed keel) leaves, go with the test; every user keel
    // runs as may write there.
    temporary_ = directory_.string() + "_tmp";
    std::filesystem::create_directory(temporary_);
    std::filesystem::permissions(temporary_, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    temporary_override_.emplace(temporary_.string());
  }
  void TearDown() override {
    temporary_override_.reset();
    std::filesystem::remove_all(temporary_);
    std::filesystem::remove_all(directory_);
  }

  Started Start(const std::vector<std::string>& arguments, const RunConditions& conditions = {}) {
    return StartKeel(directory_, arguments, conditions);
  }
  KeelRun Wait(const Started& started) { return WaitForKeel(started); }

  // Runs keel with `arguments` in the test's directory.
  KeelRun Keel(const std::vector<std::string>& arguments, const RunConditions& conditions = {}) {
    return Wait(Start(arguments, conditions));
  }
  KeelRun Keel(const std::vector<std::string>& arguments, KeelUser user) {
    RunConditions conditions;
    conditions.user = user;
    return Keel(arguments, conditions);
  }

  // Runs keel and expects it to succeed.
  KeelRun KeelOk(const std::vector<std::string>& arguments) {
    KeelRun run = Keel(arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run;
  }

  std::filesystem::path Path(const std::string& name) const { return directory_ / name; }

  std::filesystem::path directory_;
  // The temporary directory while the test runs, beside its directory.
  std::filesystem::path temporary_;
  std::optional<platform::testing::TemporaryDirectoryOverride> temporary_override_;
};

}  // namespace norvane::keel::testing
