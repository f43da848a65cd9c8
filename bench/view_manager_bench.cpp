// Reading the people file through the view manager against reading the same
// view with the driver's NEXT directly, in both sort orders: the manager
// should cost nothing measurable per row.
//   view_manager_bench [--people N]   (default 100,000)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/dictionary.h"
#include "bench/bench_measure.h"
#include "framework/error_manager.h"
#include "framework/file_statement.h"
#include "framework/view_manager.h"
#include "tools/people/people_file.h"
#include "tools/people/people_generator.h"
#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"
#include "views/view_declaration.h"

namespace norvane::bench {
namespace {

using drivers::Operation;
using framework::RunStatement;

// Ends the whole program at the first failed statement, so the steps after a call can rely on it
// having worked.
void Require(int error, const char* what) {
  if (error == 0) return;
  std::fprintf(stderr, "view_manager_bench: %s failed with error %d\n", what, error);
  std::exit(1);
}

// PEOPLE.KBF in the current directory with `count` generated people.
void WritePeople(int count) {
  // The name carries no directory, so main must change to the scratch directory before calling
  // this.
  people::PeopleFile people("PEOPLE");
  drivers::FileDeclaration& file = people.declaration();
  Require(RunStatement(file, Operation::kCREATE), "CREATE");
  Require(RunStatement(file, {Operation::kOPEN, nullptr, {0x12}}), "OPEN");
  Require(RunStatement(file, Operation::kSTREAM), "STREAM");
  people::PeopleGenerator generator(1);
  for (int id = 1; id <= count; ++id) {
    people::StorePerson(generator.Next(id), people.record());
    Require(RunStatement(file, Operation::kAPPEND), "APPEND");
  }
  // BUILD comes after the last APPEND and before CLOSE, so it covers every record that Run later
  // reads in key order.
  Require(RunStatement(file, Operation::kBUILDfile), "BUILD");
  Require(RunStatement(file, Operation::kFLUSH), "FLUSH");
  Require(RunStatement(file, Operation::kCLOSE), "CLOSE");
}

// Rows per second of `read` called until it answers non-zero.
template <typename Read>
double RowsPerSecond(int expected, Read read) {
  // Any non-zero answer ends the loop, whether it is the end of the rows or an error. The row
  // count tells them apart: an error after 99 of 100000 rows leaves 99 and stops the program
  // instead of giving a false rate.
  Stopwatch watch;
  int rows = 0;
  while (read() == 0) ++rows;
  const double seconds = watch.Seconds();
  if (rows != expected) {
    std::fprintf(stderr, "view_manager_bench: read %d rows, expected %d\n", rows, expected);
    std::exit(1);
  }
  return rows / seconds;
}

// The sort number follows the order of the add_sort_order calls in Run: 1 is the id key, 2 the
// last-name key. Both readers use the same view, and each pass runs to the end, so every pass
// needs its own reset. Rates of 200000 direct and 190000 through the manager print a ratio of
// 0.95.
void Measure(framework::ViewManager& manager, views::ViewFile& view, int sort, const char* name, int count) {
  manager.set_sort(sort);
  auto next = [&] { return RunStatement(view, Operation::kNEXT); };
  // A first pass brings the file's pages into the cache for both readers.
  manager.reset();
  RowsPerSecond(count, next);
  manager.reset();
  const double direct = RowsPerSecond(count, next);
  manager.reset();
  const double through_manager = RowsPerSecond(count, [&] { return manager.next(); });
  std::printf("%-24s view=%.0f/s  manager=%.0f/s  ratio=%.2f\n", name, direct, through_manager,
              through_manager / direct);
}

int Run(int count) {
  framework::ErrorManager errors;
  // The error manager comes first because the dictionary is set up with it, and the dictionary
  // must exist before its relation and file are used. The end of the function undoes this in
  // reverse.
  errors.init();
  app::SetUpDictionary(errors);
  framework::RelationManager& relation = *app::PeopleRelation();
  relation.open();
  views::ViewDeclaration declaration;
  declaration.primary.file = &app::PeopleFile();
  {
    // The inner scope destroys the view and its manager before the relation is closed and the
    // dictionary, whose file the view refers to, is torn down.
    views::ViewFile view(declaration, "PeopleView");
    framework::ViewManager manager;
    manager.init(view, relation);
    manager.add_sort_order(app::PeopleKeyId());
    manager.add_sort_order(app::PeopleKeyLastName());
    Measure(manager, view, 1, "read-by-id", count);
    Measure(manager, view, 2, "read-by-lastname", count);
    manager.close();
    manager.kill();
  }
  relation.close();
  app::TearDownDictionary();
  errors.kill();
  return 0;
}

}  // namespace
}  // namespace norvane::bench

int main(int argc, char** argv) {
  int count = 100000;
  if (argc == 3 && std::strcmp(argv[1], "--people") == 0) {
    count = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--people N]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  // The process id keeps runs going on at the same time out of each other's files.
  const fs::path directory = fs::temp_directory_path() / ("norvane_view_bench_" + std::to_string(getpid()));
  fs::create_directories(directory);
  fs::current_path(directory);
  // The file is written and closed before the program proper starts, so Run opens a finished file.
  norvane::bench::WritePeople(count);
  norvane::ui::HeadlessBackend backend;
  const int status = norvane::ui::RunProgram(backend, [count] { return norvane::bench::Run(count); });
  // Leaves the directory before deleting it, as some systems refuse to remove a current directory.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(directory);
  return status;
}
