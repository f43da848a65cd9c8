// The people browse against SQLite doing the same page: our browse manager
// on the headless window system over the people file, and SQLite's
// "SELECT ... ORDER BY last_name COLLATE NOCASE LIMIT 20" with keyset paging
// for the next page, "WHERE id >= ?" for the step locator and
// "instr(upper(last_name), ?)" for the filter locator. Per workload it
// prints WORKLOAD ours=<ops>/s sqlite=<ops>/s ratio=<r> and the time of one
// page of ours.
//   browse_bench [--people N]   (default 100,000)

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/browse_people.h"
#include "app/dictionary.h"
#include "app/program.h"
#include "bench/bench_measure.h"
#include "bench/bench_people.h"
#include "framework/error_manager.h"
#include "framework/file_statement.h"
#include "tools/people/people_file.h"
#include "tools/people/people_generator.h"
#include "ui/headless/headless_backend.h"
#include "ui/runtime.h"

namespace norvane::bench {
namespace {

using drivers::Operation;
using framework::RunStatement;

// The SQL statements below spell the same 20 in their LIMIT clauses, so both must change together.
constexpr int kPage = 20;
constexpr int kPageDowns = 50;
constexpr double kMinimumSeconds = 0.3;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "browse_bench: %s failed\n", what);
  std::exit(1);
}

// Seed and id order are those of WritePeopleFile, so SQLite receives the same people as the people
// file.
std::vector<people::Person> Generate(int count) {
  std::vector<people::Person> all;
  people::PeopleGenerator generator(1);
  for (int id = 1; id <= count; ++id) all.push_back(generator.Next(id));
  return all;
}

// ---- SQLite --------------------------------------------------------------------------

class Sqlite {
 public:
  Sqlite(const std::filesystem::path& path, const std::vector<people::Person>& all) {
    Require(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite3_open");
    Execute(
        "CREATE TABLE people(id INTEGER NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL,"
        " gender TEXT NOT NULL)");
    // One transaction around all inserts; otherwise SQLite would commit each row on its own.
    Execute("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO people VALUES(?1, ?2, ?3, ?4)");
    for (const people::Person& person : all) {
      sqlite3_bind_int(insert, 1, person.id);
      sqlite3_bind_text(insert, 2, person.first_name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, person.last_name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, person.gender.c_str(), -1, SQLITE_TRANSIENT);
      Require(sqlite3_step(insert) == SQLITE_DONE, "INSERT");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Execute("COMMIT");
    // The indexes are built after the load, which is cheaper than updating them for each row. The
    // second has the collation and the id tie-break of the last-name queries, so SQLite can read
    // pages in index order.
    Execute("CREATE UNIQUE INDEX people_id ON people(id)");
    Execute("CREATE INDEX people_last_name ON people(last_name COLLATE NOCASE, id)");
  }
  ~Sqlite() { sqlite3_close(db_); }

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // The SQL text doubles as the name in the error message.
    Require(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK, sql);
    return statement;
  }

  // Reads the statement's page; answers the last row's last name and id.
  static int Page(sqlite3_stmt* statement, std::string& last_name, int& id) {
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      id = sqlite3_column_int(statement, 0);
      // Column 2 is the last name because SELECT * follows the table's column order. The text is
      // copied since SQLite's pointer is valid only until the next step.
      last_name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    }
    // Makes the statement ready for another run; its bound values stay. A page without rows leaves
    // last_name and id unchanged.
    sqlite3_reset(statement);
    return rows;
  }

 private:
  void Execute(const char* sql) { Require(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

  sqlite3* db_ = nullptr;
};

// Operations per second of `op`, repeated until enough time has passed.
double OpsPerSecond(const std::function<void()>& op, double* seconds_per_op = nullptr) {
  // One untimed call fills the caches, so the first timed call is not slower than the rest.
  op();  // warm
  Stopwatch watch;
  long ops = 0;
  // At least one call is timed, even when it takes longer than the minimum, so ops is never 0 in
  // the divisions below.
  do {
    op();
    ++ops;
  } while (watch.Seconds() < kMinimumSeconds);
  const double seconds = watch.Seconds();
  if (seconds_per_op) *seconds_per_op = seconds / ops;
  return ops / seconds;
}

// A ratio above 1 means ours is faster: 3000/s against 2000/s prints 1.50. The page time arrives
// in seconds and is printed in milliseconds.
void Report(const char* workload, double ours, double sqlite, double page_seconds) {
  std::printf("%s ours=%.0f/s sqlite=%.0f/s ratio=%.2f page=%.3fms\n", workload, ours, sqlite, ours / sqlite,
              page_seconds * 1000.0);
  std::fflush(stdout);
}

// ---- Ours ------------------------------------------------------------------------------

int Run(int count, Sqlite& sqlite) {
  // The browse uses the global managers, so they start before it is created; the inner block
  // destroys it again before ShutDown.
  app::StartUp();
  {
    app::BrowsePeople procedure;
    procedure.REQUEST = 0;
    // init is called directly instead of run, so no event loop takes over and the benchmark drives
    // the browse itself. The matching kill at the end is therefore its job too.
    Require(procedure.init() == 0, "the browse's set-up");
    framework::BrowseManager& browse = procedure.browse();
    const int list = app::browse_window::kList;
    // Fixes the number of visible rows, so that ours loads pages as long as SQLite's.
    ui::SetNumber(list, ui::prop::kItems, kPage);
    browse.reset_sort(true);  // last names: the second tab
    ui::Select(app::browse_window::kTabByLastName);
    browse.reset_sort(true);
    // Stops the run unless the first page is full, which takes at least 20 people.
    Require(browse.LISTQUEUE->records() == kPage, "the first page");

    double page = 0;
    // Opening shows the first page in last-name order.
    double ours = OpsPerSecond([&] { browse.scroll_end(ui::event::kScrollTop); }, &page);
    sqlite3_stmt* first = sqlite.Prepare("SELECT * FROM people ORDER BY last_name COLLATE NOCASE, id LIMIT 20");
    std::string last_name;
    int id = 0;
    double theirs = OpsPerSecond([&] { Sqlite::Page(first, last_name, id); });
    Report("open-first-page", ours, theirs, page);

    // Fifty pages down from the top.
    ours = OpsPerSecond([&] {
      // Each operation starts from the top again, so every repetition walks the same pages.
      browse.scroll_end(ui::event::kScrollTop);
      for (int i = 0; i < kPageDowns; ++i) browse.scroll_page(ui::event::kPageDown);
    }, &page);
    // The pair comparison continues right after the last row shown. The id decides between equal
    // names: after ("Smith", 12) comes ("Smith", 40), and none is skipped or repeated.
    sqlite3_stmt* next = sqlite.Prepare(
        "SELECT * FROM people WHERE (last_name COLLATE NOCASE, id) > (?1, ?2)"
        " ORDER BY last_name COLLATE NOCASE, id LIMIT 20");
    theirs = OpsPerSecond([&] {
      Sqlite::Page(first, last_name, id);
      for (int i = 0; i < kPageDowns; ++i) {
        // The bound text must be a copy, because Page overwrites last_name while the statement is
        // still being read.
        sqlite3_bind_text(next, 1, last_name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(next, 2, id);
        Sqlite::Page(next, last_name, id);
      }
    });
    // One operation shows the first page and 50 more, so its time is divided by 51.
    Report("page-down-50", ours, theirs, page / (kPageDowns + 1));

    // The end of the data.
    ours = OpsPerSecond([&] { browse.scroll_end(ui::event::kScrollBottom); }, &page);
    // Descending order finds the last 20 rows without walking the table; they come out last row
    // first.
    sqlite3_stmt* last = sqlite.Prepare("SELECT * FROM people ORDER BY last_name COLLATE NOCASE DESC, id DESC LIMIT 20");
    theirs = OpsPerSecond([&] { Sqlite::Page(last, last_name, id); });
    Report("jump-to-end", ours, theirs, page);

    // The filter locator: two letters typed, then widened again.
    framework::FilterLocator& locator = procedure.last_name_locator();
    // Stands for one change of the typed text: the locator takes the text and applies it, then the
    // browse repositions and refills its queue from the view.
    const auto type = [&](const char* shadow) {
      locator.set_shadow(shadow);
      locator.apply_shadow();
      browse.reset(browse.free_element_position());
      browse.reset_queue(framework::queue_reset::kFromView);
    };
    ours = OpsPerSecond([&] {
      type("A");
      type("AN");
      type("A");
      type("");
    }, &page);
    // instr finds the letters anywhere in the name, so names have to be tested one after another
    // until 20 match. The name is raised to upper case, so the bound letters must be capitals.
    sqlite3_stmt* filtered = sqlite.Prepare(
        "SELECT * FROM people WHERE instr(upper(last_name), ?1) ORDER BY last_name COLLATE NOCASE, id LIMIT 20");
    theirs = OpsPerSecond([&] {
      for (const char* shadow : {"A", "AN", "A"}) {
        sqlite3_bind_text(filtered, 1, shadow, -1, SQLITE_TRANSIENT);
        Sqlite::Page(filtered, last_name, id);
      }
      // The emptied locator corresponds to a page without a filter, which is the first-page
      // statement.
      Sqlite::Page(first, last_name, id);
    });
    // Four texts were applied, each with its own page.
    Report("filter-locate-widen", ours, theirs, page / 4);

    // The step locator on the identifier: the first tab.
    ui::Select(app::browse_window::kTabById);
    browse.reset_sort(true);
    std::int32_t target = 1;
    ours = OpsPerSecond([&] {
      // Scatters the targets over the file so that successive lookups land far apart. With 100000
      // people, 1 leads to 7919 + 1 = 7920, and that to 18480 + 1 = 18481.
      target = target * 7919 % count + 1;
      // reset is given no id, so the target travels in the record buffer and has to be set first.
      app::PEO.Id = target;
      browse.reset(1);
      browse.reset_queue(framework::queue_reset::kFromView);
    }, &page);
    sqlite3_stmt* step = sqlite.Prepare("SELECT * FROM people WHERE id >= ?1 ORDER BY id LIMIT 20");
    theirs = OpsPerSecond([&] {
      target = target * 7919 % count + 1;
      sqlite3_bind_int(step, 1, target);
      Sqlite::Page(step, last_name, id);
    });
    Report("step-locate-id", ours, theirs, page);
    // sqlite3_close refuses to close a connection that still has statements, so all five are
    // released here.
    for (sqlite3_stmt* statement : {first, next, last, filtered, step}) sqlite3_finalize(statement);
    procedure.kill();
  }
  app::ShutDown();
  return 0;
}

}  // namespace
}  // namespace norvane::bench

int main(int argc, char** argv) {
  int count = 0;
  if (!norvane::bench::PeopleCount(argc, argv, 100000, count)) return 2;
  // Declared before the database object and so destroyed after it: the connection is closed before
  // its file is deleted. It also sets the current directory that WritePeopleFile writes to.
  norvane::bench::ScratchDirectory directory("norvane_browse_bench");
  norvane::bench::WritePeopleFile(count);
  norvane::bench::Sqlite sqlite(directory.path() / "people.sqlite", norvane::bench::Generate(count));
  norvane::ui::HeadlessBackend backend;
  // Both stores are filled before the program starts, so loading is in none of the figures.
  return norvane::ui::RunProgram(backend, [&] { return norvane::bench::Run(count, sqlite); });
}
