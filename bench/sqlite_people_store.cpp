/*
 * Runs the benchmark's workloads as SQL on one SQLite connection, held in db_ from Recreate to
 * Close. Recreate has to come first, since the other operations use that handle and the table it
 * makes. Fixed SQL goes through Execute, while SQL with parameters or result rows goes through a
 * local Statement, finalised before its method returns. Reads fold what they fetch into a Tally,
 * and failures that are detected surface as BenchFailure.
 */
#include "bench/sqlite_people_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace norvane::bench {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE people(id INTEGER NOT NULL, first_name TEXT NOT NULL,"
    " last_name TEXT NOT NULL, gender TEXT NOT NULL)";
constexpr const char* kCreateIdIndex = "CREATE UNIQUE INDEX people_id ON people(id)";
constexpr const char* kCreateLastNameIndex =
    "CREATE INDEX people_last_name ON people(last_name COLLATE NOCASE)";
constexpr const char* kInsert =
    "INSERT INTO people(id, first_name, last_name, gender) VALUES(?1, ?2, ?3, ?4)";
// The column order fixes the numbers passed to Number and Text: 0 is id, 1 first_name, 2
// last_name, 3 gender.
constexpr const char* kSelectColumns = "SELECT id, first_name, last_name, gender FROM people";

// A null handle is what sqlite3_open leaves when it cannot allocate a connection, so there is no
// handle to ask for a message.
std::string Failure(sqlite3* db, const std::string& what) {
  return "sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

}  // namespace

// One prepared statement, finalised when it goes.
class SqlitePeopleStore::Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      // The destructor does not run when a constructor throws, but a failed prepare leaves
      // statement_ null, so nothing is left to finalise.
      throw BenchFailure(Failure(db, sql));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  void Bind(int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the string must stay
    // alive and unchanged until the statement has run.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  // Steps once: true while a row is there.
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw BenchFailure(Failure(db_, sqlite3_sql(statement_)));
    return false;
  }
  // Runs a statement that gives no rows and makes it ready for the next bindings.
  void Run() {
    Step();
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(statement_);
  }
  void Reset() { sqlite3_reset(statement_); }

  std::int64_t Number(int column) const { return sqlite3_column_int64(statement_, column); }
  // The view points into SQLite's own memory and ends with the next Step, Reset or finalise, so
  // use it before moving on. A NULL column gives an empty view.
  std::string_view Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, sqlite3_column_bytes(statement_, column)) : std::string_view();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

SqlitePeopleStore::SqlitePeopleStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

SqlitePeopleStore::~SqlitePeopleStore() { Close(); }

void SqlitePeopleStore::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw BenchFailure(Failure(db_, sql));
  }
}

void SqlitePeopleStore::Recreate() {
  Close();
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  const std::string path = (directory_ / "people.db").string();
  // A failed open usually still sets db_, which supplies the message and is released by a later
  // Close.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw BenchFailure(Failure(db_, path));
  Execute("PRAGMA journal_mode=DELETE");
  Execute("PRAGMA synchronous=FULL");
  Execute(kCreateTable);
  Execute(kCreateIdIndex);
  Execute(kCreateLastNameIndex);
}

void SqlitePeopleStore::InsertAll(std::span<const people::Person> people) {
  Statement insert(db_, kInsert);
  for (const people::Person& person : people) {
    insert.Bind(1, person.id);
    insert.Bind(2, person.first_name);
    insert.Bind(3, person.last_name);
    insert.Bind(4, person.gender);
    insert.Run();
  }
}

std::uint64_t SqlitePeopleStore::Load(const std::vector<people::Person>& people, LoadMode mode,
                                      std::uint64_t commits) {
  // Stream mode with 0 commits still makes one batch, which also keeps the divisions below from
  // dividing by zero.
  const std::uint64_t batches = mode == LoadMode::kStream ? std::max<std::uint64_t>(commits, 1) : 1;
  const std::span<const people::Person> all(people);
  for (std::uint64_t batch = 0; batch < batches; ++batch) {
    // Multiplying before dividing spreads the remainder and leaves no gaps: 10 people in 3 batches
    // give 0-3, 3-6 and 6-10. With more batches than people some are empty, yet still count in the
    // result.
    const std::size_t from = all.size() * batch / batches;
    const std::size_t to = all.size() * (batch + 1) / batches;
    Execute("BEGIN");
    InsertAll(all.subspan(from, to - from));
    Execute("COMMIT");
  }
  return batches;
}

void SqlitePeopleStore::InsertEachDurably(const std::vector<people::Person>& people) {
  InsertAll(people);  // outside a transaction every statement commits on its own
}

Tally SqlitePeopleStore::LookUp(const std::vector<std::int32_t>& ids) {
  Statement select(db_, std::string(kSelectColumns) + " WHERE id = ?1");
  Tally tally;
  for (std::int32_t id : ids) {
    select.Bind(1, id);
    // One step is enough because the unique index allows at most one row per id; an absent id adds
    // nothing.
    if (select.Step()) {
      ++tally.rows;
      tally.Add(static_cast<std::uint64_t>(select.Number(0)));
      tally.Add(select.Text(1));
    }
    select.Reset();
  }
  return tally;
}

Tally SqlitePeopleStore::ReadRows(Statement& select) {
  Tally tally;
  while (select.Step()) {
    ++tally.rows;
    tally.Add(select.Text(2));
    tally.Add(static_cast<std::uint64_t>(select.Number(0)));
  }
  return tally;
}

Tally SqlitePeopleStore::ScanByLastName(Direction direction) {
  // The collation matches that of people_last_name, so SQLite can walk the index in either
  // direction instead of sorting.
  Statement select(db_, std::string(kSelectColumns) + " ORDER BY last_name COLLATE NOCASE" +
                            (direction == Direction::kForwards ? "" : " DESC"));
  return ReadRows(select);
}

Tally SqlitePeopleStore::FilteredRows(const ViewFilter& filter) {
  // The range includes low and excludes high, ignoring ASCII case: from B to D, "baker" and "Cole"
  // match but "D" does not. Gender is compared exactly.
  Statement select(db_, std::string(kSelectColumns) +
                            " WHERE gender = ?1 AND last_name >= ?2 COLLATE NOCASE"
                            " AND last_name < ?3 COLLATE NOCASE ORDER BY last_name COLLATE NOCASE");
  select.Bind(1, filter.gender);
  select.Bind(2, filter.low);
  select.Bind(3, filter.high);
  return ReadRows(select);
}

// Dropping the index removes all its entries at once, so the list of people is not needed; the
// table's rows stay.
void SqlitePeopleStore::DropLastNameEntries(const std::vector<people::Person>&) {
  Execute("DROP INDEX people_last_name");
}

void SqlitePeopleStore::BuildLastNameKey() { Execute(kCreateLastNameIndex); }

// CREATE INDEX has finished by the time BuildLastNameKey returns, so nothing remains to be done.
void SqlitePeopleStore::EndLastNameBuild() {}

void SqlitePeopleStore::ChangeLastNames(const std::vector<NameChange>& changes) {
  Execute("BEGIN");
  Statement update(db_, "UPDATE people SET last_name = ?1 WHERE id = ?2");
  for (const NameChange& change : changes) {
    update.Bind(1, change.last_name);
    update.Bind(2, change.id);
    // An id that is not in the table updates no row and raises no error.
    update.Run();
  }
  Execute("COMMIT");
}

void SqlitePeopleStore::Close() {
  sqlite3_close(db_);
  // Closing a null handle does nothing, so clearing db_ lets Recreate, the caller and the
  // destructor each call Close.
  db_ = nullptr;
}

}  // namespace norvane::bench
