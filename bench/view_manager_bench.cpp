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
#include "bench/bench_people.h"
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
  int count = 0;
  if (!norvane::bench::PeopleCount(argc, argv, 100000, count)) return 2;
  norvane::bench::ScratchDirectory directory("norvane_view_bench");
  norvane::bench::WritePeopleFile(count);
  norvane::ui::HeadlessBackend backend;
  return norvane::ui::RunProgram(backend, [count] { return norvane::bench::Run(count); });
}
