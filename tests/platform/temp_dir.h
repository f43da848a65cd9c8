#pragma once
// A unique directory for one test, removed with everything in it afterwards,
// and the temporary directory ($TMPDIR) pointed at such a directory for a
// scope.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace norvane::platform::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points the temporary directory ($TMPDIR) at `directory` while it lives.
class TemporaryDirectoryOverride {
 public:
  explicit TemporaryDirectoryOverride(const std::string& directory) {
    if (const char* old = getenv("TMPDIR")) saved_ = old;
    setenv("TMPDIR", directory.c_str(), 1);
  }
  explicit TemporaryDirectoryOverride(const TempDir& directory) : TemporaryDirectoryOverride(directory.path()) {}
  ~TemporaryDirectoryOverride() {
    if (saved_)
      setenv("TMPDIR", saved_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
  TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The temporary directory is a directory of its own while this lives, and
// is removed with whatever was left in it: the temporary files of a run
// that a simulated crash stopped before their owners deleted them go with
// the test.
class PrivateTemporaryDirectory {
 public:
  const std::string& path() const { return directory_.path(); }

 private:
  TempDir directory_;
  TemporaryDirectoryOverride override_{directory_};
};

}  // namespace norvane::platform::testing
