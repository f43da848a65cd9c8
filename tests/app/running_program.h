#pragma once
// The built program in a process of its own, as a person starts it: in a
// directory of its choosing, with the environment changed as a test needs.
// Its temporary directory is that directory unless the test sets TMPDIR, so
// that the temporary files of a program the test has to kill go with the
// test's directory.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/framework/test_support.h"

extern char** environ;

namespace norvane::app::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr auto kPatience = std::chrono::seconds(60);

// The system's font configuration library keeps its caches to the end of a
// process; a program built with the leak checker is told so.
inline std::map<std::string, std::string> WithLeakSuppressions(const fs::path& dir,
                                                        std::map<std::string, std::string> settings) {
  fs::path suppressions = dir / "leaks.supp";
  std::ofstream(suppressions) << "leak:libfontconfig\n";
  settings["LSAN_OPTIONS"] = "suppressions=" + suppressions.string();
  return settings;
}

// The program started in `dir` (its current directory) with the environment
// changed by `changes`, its output going to dir/output.txt.
class RunningProgram {
 public:
  // Starts the program in `dir` with the environment changed by `changes`,
  // passing it `arguments`.
  RunningProgram(const fs::path& dir, const std::map<std::string, std::string>& changes,
                 std::vector<std::string> arguments = {})
      : output_(dir / "output.txt") {
    std::map<std::string, std::string> settings = WithLeakSuppressions(dir, changes);
    settings.try_emplace("TMPDIR", dir.string());
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      if (!settings.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : settings) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = std::string(NORVANE_TEST_BINARY_DIR) + "/app/norvane";
    std::vector<char*> argv{binary.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~RunningProgram() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  bool started() const { return pid_ != 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }

  // The exit code once the program has ended; -1 when a signal ended it,
  // -2 when it was still running after the patience (it is killed then).
  int Wait() {
    auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output() const { return framework::testing::ReadFile(output_); }

 private:
  fs::path output_;
  pid_t pid_ = 0;
};

// A people file of `count` generated people made by keel.
// People enough for a report run of several time slices (a slice takes half
// a second to a second of work); the sanitizer build reads and prints some
// fifty times slower, and generates the people as slowly.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kPeopleForSeveralSlices = 20000;
#else
inline constexpr int kPeopleForSeveralSlices = 300000;
#endif

inline bool GeneratePeople(const fs::path& file, int count) {
  const std::string keel = std::string(NORVANE_TEST_BINARY_DIR) + "/tools/keel/keel";
  return std::system((keel + " gen-people " + file.string() + " " + std::to_string(count) + " > /dev/null").c_str()) == 0;
}

// A script text in double quotes.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace norvane::app::testing
