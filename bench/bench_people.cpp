/*
 * Prepares what a benchmark over the people file needs: its size from the command line, a private
 * working directory and a filled file. ScratchDirectory has to exist before WritePeopleFile runs,
 * because the file is created under a relative name in the current directory.
 */
#include "bench/bench_people.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/file_statement.h"
#include "platform/file.h"
#include "tools/people/people_file.h"
#include "tools/people/people_generator.h"

namespace norvane::bench {
namespace {

using drivers::Operation;

// Ends the whole program with exit code 1 on a nonzero error, so callers can go on without
// checking.
void Require(int error, const char* what) {
  if (error == 0) return;
  std::fprintf(stderr, "benchmark: %s failed with error %d\n", what, error);
  std::exit(1);
}

}  // namespace

bool PeopleCount(int argc, char** argv, int fallback, int& count) {
  count = fallback;
  if (argc == 3 && std::strcmp(argv[1], "--people") == 0) {
    count = std::atoi(argv[2]);
    return true;
  }
  if (argc == 1) return true;
  std::fprintf(stderr, "usage: %s [--people N]\n", argv[0]);
  return false;
}

// The process number in the name keeps benchmarks running at the same time apart.
ScratchDirectory::ScratchDirectory(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // The error codes keep the file system calls from throwing inside a destructor. The current
  // directory is left first, since some systems refuse to remove it while in use.
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WritePeopleFile(int count) {
  people::PeopleFile people("PEOPLE");
  drivers::FileDeclaration& file = people.declaration();
  Require(drivers::RunStatement(file, Operation::kCREATE), "CREATE");
  Require(drivers::RunStatement(file, {Operation::kOPEN, nullptr, {platform::kReadWriteDenyAll}}), "OPEN");
  Require(drivers::RunStatement(file, Operation::kSTREAM), "STREAM");
  // With a fixed seed and ascending ids, each run stores the same people.
  people::PeopleGenerator generator(1);
  for (int id = 1; id <= count; ++id) {
    people::StorePerson(generator.Next(id), people.record());
    Require(drivers::RunStatement(file, Operation::kAPPEND), "APPEND");
  }
  // The keys are built once, after the last append.
  Require(drivers::RunStatement(file, Operation::kBUILDfile), "BUILD");
  Require(drivers::RunStatement(file, Operation::kFLUSH), "FLUSH");
  Require(drivers::RunStatement(file, Operation::kCLOSE), "CLOSE");
}

}  // namespace norvane::bench
