#pragma once
// What the benchmarks over the people file share: the --people argument, a
// scratch directory to work in, and the people file itself.

#include <filesystem>
#include <string>

namespace norvane::bench {

// The count of `--people N`, or `fallback` without arguments; false (after
// printing the usage) for any other command line.
bool PeopleCount(int argc, char** argv, int fallback, int& count);

// A fresh directory under the temporary directory, the current directory
// while it lives; removed with everything in it at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// PEOPLE.KBF in the current directory with people 1 to `count` of the
// generator's seed 1, written as a stream and its keys built.
void WritePeopleFile(int count);

}  // namespace norvane::bench
