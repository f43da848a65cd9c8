// The server driver against plain libpq: the store benchmark's read
// workloads and the browse benchmark's page workloads on a private database
// server, once through the driver's file statements and once as the same
// statements sent through libpq directly. Prints one line per workload,
// `WORKLOAD  ours=<ops>/s  libpq=<ops>/s  ratio=<ours/libpq>`, and checks
// that both sides read the same rows. The view-filter workload reads a view
// filtered by a prefix of the upper-cased last name (as a filter locator or
// a query's "begins with" writes it), which the view hands
// to the server; libpq sends the same narrowed pages written by hand.

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_measure.h"
#include "bench/bench_people.h"
#include "drivers/error_codes.h"
#include "drivers/file_statement.h"
#include "drivers/people_record.h"
#include "drivers/error_state.h"
#include "expr/binding.h"
#include "platform/file.h"
#include "server/server_driver.h"
#include "tests/server/private_server.h"
#include "tools/people/people_file.h"
#include "views/view_declaration.h"
#include "views/view_driver.h"

namespace norvane::bench {
namespace {

using drivers::FileStatement;
using drivers::Operation;

// The browse and view rates count whole pages and views, not rows: they divide kPages and
// kFilteredViews by the time taken.
constexpr int kPageRows = 20;
constexpr int kPages = 2000;
constexpr int kFilteredViews = 300;

// The statements the driver sends, written out for libpq.
const char* const kColumns = R"(rec, version, "id", "firstname", "lastname", "gender")";
// The parameter is sent as text, and the cast makes it a number for the comparison.
const std::string kById = std::string("SELECT ") + kColumns +
                          R"( FROM "PEOPLE" WHERE NOT ("id" = 0) AND "id" = $1::bigint ORDER BY "id", rec LIMIT 1)";
// COLLATE "C" compares bytes, so the order does not hang on the database's locale. kNameValue puts
// a parameter through the same folding, so that both sides of a comparison match.
const std::string kNameKey = R"(upper("lastname") COLLATE "C")";
const std::string kNameValue = R"(upper($1::text) COLLATE "C")";
// Builds one keyset page. Going backward flips the comparison and both sort columns together.
// Since names repeat, rec breaks the tie: after the row (Nelson, 17) the next forward page begins
// with a Nelson of rec above 17, or else with the next name, so no row is repeated or skipped. The
// first page takes no parameters, later ones take the name and rec.
std::string NameOrderPage(bool backward, bool first, int limit) {
  const std::string order = backward ? kNameKey + " DESC, rec DESC" : kNameKey + ", rec";
  const std::string where = first ? "TRUE"
                                  : "(ROW(" + kNameKey + ", rec)" + (backward ? " < " : " > ") + "ROW(" +
                                        kNameValue + ", $2::bigint))";
  return std::string("SELECT ") + kColumns + R"( FROM "PEOPLE" WHERE TRUE AND )" + where + " ORDER BY " +
         order + " LIMIT " + std::to_string(limit);
}
// The first page from a given name. It compares the name alone and with >=, so people of exactly
// that name are included whatever their rec.
std::string NameFromPage(int limit) {
  return std::string("SELECT ") + kColumns + R"( FROM "PEOPLE" WHERE TRUE AND (ROW()" + kNameKey +
         ") >= ROW(" + kNameValue + ")) ORDER BY " + kNameKey + ", rec LIMIT " + std::to_string(limit);
}

// The driver's side: the declared file together with the record buffer its rows are read into and
// written from. The workloads set key values in `record` and take the answers from it.
struct DriverSide {
  drivers::PeopleRecord record{};
  drivers::FileDeclaration file;
  std::string conninfo;
  explicit DriverSide(const std::string& connection) : conninfo(connection) {
    drivers::DeclarePeopleFile(file, reinterpret_cast<char*>(&record));
    file.driver = server::ServerEntry;
    file.name = drivers::Text("PEOPLE");
    file.options = drivers::Text(conninfo.c_str());
  }
  // Returns 0 on success, which the reading loops below use as their condition to go on.
  int Run(Operation operation, const drivers::KeyDeclaration* key = nullptr) {
    return drivers::RunStatement(file, FileStatement(operation, key));
  }
};

// Pages of the libpq side: the first of 8 rows, each next one twice as
// long up to 256, continuing from the last row's name and rec (as the driver does).
Tally ScanPlain(PGconn* conn, bool backward, std::size_t rows_wanted, const char* from_name) {
  Tally tally;
  int limit = 8;
  std::string name = from_name ? from_name : "";
  std::string rec;
  bool first = true;
  // Ends when enough rows are tallied or the table runs out. For 20 rows the first query brings 8
  // and the second up to 16, of which 12 are counted.
  while (tally.rows < rows_wanted) {
    const std::string sql = from_name && first ? NameFromPage(limit) : NameOrderPage(backward, first, limit);
    const char* values[] = {name.c_str(), rec.c_str()};
    // Must agree with the statement chosen above: one parameter for a page from a name, none for a
    // page from the end of the order, two for a continuation.
    const int count = first ? (from_name ? 1 : 0) : 2;
    PGresult* result = PQexecParams(conn, sql.c_str(), count, nullptr, values, nullptr, nullptr, 0);
    // A failed query is printed and has no rows, so the short-page test below ends the scan.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(result));
    const int n = PQntuples(result);
    for (int r = 0; r < n && tally.rows < rows_wanted; ++r) {
      // Columns are taken by their position in kColumns: 0 is rec, 2 the id, 4 the last name.
      tally.Add(std::uint64_t(std::atoll(PQgetvalue(result, r, 2))));
      ++tally.rows;
      // Copied into strings because PQclear frees the result's values, and the next page still
      // needs them.
      name = PQgetvalue(result, r, 4);
      rec = PQgetvalue(result, r, 0);
    }
    PQclear(result);
    if (n < limit) break;
    limit = std::min(limit * 2, 256);
    first = false;
  }
  return tally;
}

// The rows whose upper-cased last name begins with `prefix`, in last-name
// order, in keyset pages as the driver reads them.
Tally PrefixPlain(PGconn* conn, const std::string& prefix, const std::string& successor) {
  Tally tally;
  int limit = 8;
  std::string name, rec;
  // A prefix test written as a half-open range: for "NE" and "NF", NELSON is inside and NF
  // outside. The two bounds are not folded here, so the caller passes them in upper case.
  const std::string prefixed = "(" + kNameKey + " >= $1::text AND " + kNameKey + " < $2::text)";
  for (bool first = true;; first = false) {
    const std::string after = first ? "" : " AND (ROW(" + kNameKey + ", rec) > ROW(upper($3::text) COLLATE \"C\", $4::bigint))";
    const std::string sql = std::string("SELECT ") + kColumns + R"( FROM "PEOPLE" WHERE )" + prefixed + after +
                            " ORDER BY " + kNameKey + ", rec LIMIT " + std::to_string(limit);
    const char* values[] = {prefix.c_str(), successor.c_str(), name.c_str(), rec.c_str()};
    PGresult* result = PQexecParams(conn, sql.c_str(), first ? 2 : 4, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(result));
    const int n = PQntuples(result);
    for (int r = 0; r < n; ++r) {
      tally.Add(std::uint64_t(std::atoll(PQgetvalue(result, r, 2))));
      ++tally.rows;
      name = PQgetvalue(result, r, 4);
      rec = PQgetvalue(result, r, 0);
    }
    PQclear(result);
    // A page that is not full is the last one. With 24 matching rows the pages of 8 and 16 are
    // both full, so a third, empty one ends the loop.
    if (n < limit) return tally;
    limit = std::min(limit * 2, 256);
  }
}

// The same rows through a view filtered by the prefix test.
Tally PrefixView(views::ViewFile& view, char* record, const std::string& prefix) {
  // Issues one statement on the view and returns its error code. Calls with texts are the property
  // settings, which also carry the number 0.
  auto call = [&view](Operation operation, std::vector<std::string> texts = {}) {
    drivers::DriverCall call;
    if (!texts.empty()) call.numbers = {0};
    call.texts = std::move(texts);
    view.driver(operation, view, call);
    return drivers::CurrentError().code;
  };
  call(Operation::kOPEN);
  call(Operation::kSET_PROPERTY, {std::to_string(drivers::prop::kOrder), "PEO:LastName"});
  call(Operation::kSET_PROPERTY,
       {std::to_string(drivers::prop::kFilter), "SUB(UPPER(PEO:LastName),1,2) = '" + prefix + "'"});
  call(Operation::kSETview);
  Tally tally;
  while (call(Operation::kNEXT) == 0) {
    std::int32_t id = 0;
    // The id occupies the first bytes of the record.
    std::memcpy(&id, record, sizeof id);
    tally.Add(std::uint64_t(id));
    ++tally.rows;
  }
  // Closed after each prefix, as the caller passes the same view again and it is opened anew.
  call(Operation::kCLOSE);
  return tally;
}

// A page's digest enters the total as a single value, so the totals can be compared only if both
// sides fold the same pages.
void Fold(Tally& total, const Tally& page) {
  total.rows += page.rows;
  total.Add(page.digest);
}

// `ours` and `plain` are seconds, so the ratio of the rates is the inverse of the times: 2000
// pages in 0.5 s against 0.4 s are 4000/s and 5000/s, a ratio of 0.80.
void Report(const char* workload, double count, double ours, double plain, bool same) {
  std::printf("%-24s ours=%.0f/s  libpq=%.0f/s  ratio=%.2f%s\n", workload, count / ours, count / plain,
              plain / ours, same ? "" : "  ANSWERS DIFFER");
}

}  // namespace
}  // namespace norvane::bench

// Loads the people once through the driver, then lets both sides read that one table. Each block
// times the driver first and libpq second, and compares their tallies. The exit status is 2 when
// the setup fails, 1 when answers differ and 0 otherwise.
int main(int argc, char** argv) {
  using namespace norvane;
  using namespace norvane::bench;
  int count = 0;
  if (!PeopleCount(argc, argv, 20000, count)) return 2;
  server::testing::PrivateServer database;
  std::string failure;
  if (!database.Start(failure)) {
    std::fprintf(stderr, "server_bench: %s\n", failure.c_str());
    return 2;
  }
  const BenchData data = GenerateBenchData(static_cast<std::size_t>(count));
  DriverSide ours(database.conninfo());
  if (ours.Run(Operation::kCREATE) != 0 ||
      drivers::RunStatement(ours.file, FileStatement(Operation::kOPEN, nullptr, {platform::kReadWriteDenyNone}))) {
    std::fprintf(stderr, "server_bench: cannot open the table\n");
    return 2;
  }
  ours.Run(Operation::kLOGOUT);
  for (const people::Person& person : data.people) {
    people::StorePerson(person, reinterpret_cast<char*>(&ours.record));
    if (ours.Run(Operation::kAPPEND)) return 2;
  }
  // The libpq connection is a session of its own and sees only committed rows, so the load must be
  // committed before the comparison.
  ours.Run(Operation::kCOMMIT);
  PGconn* plain = PQconnectdb(database.conninfo().c_str());
  // Names sent as parameters and names returned are then both LATIN1 on this connection.
  PQexec(plain, "SET client_encoding = 'LATIN1'");
  // Gives the planner statistics of the freshly loaded table before the timing starts.
  PQclear(PQexec(plain, "ANALYZE \"PEOPLE\""));
  bool all_same = true;

  {  // lookup-id
    Tally mine, theirs;
    Stopwatch our_watch;
    for (std::int32_t id : data.lookups) {
      // The id is placed in the key field, and the GET replaces the record with the row found; the
      // tally below reads the id from there.
      ours.record.Id = id;
      if (ours.Run(Operation::kGETfilekey, &ours.file.keys[0]) == 0) {
        mine.Add(std::uint64_t(ours.record.Id));
        ++mine.rows;
      }
    }
    const double our_time = our_watch.Seconds();
    Stopwatch plain_watch;
    for (std::int32_t id : data.lookups) {
      const std::string text = std::to_string(id);
      const char* values[] = {text.c_str()};
      PGresult* result = PQexecParams(plain, kById.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
      // An id that is not found adds nothing, just as on the driver's side.
      if (PQntuples(result) == 1) {
        theirs.Add(std::uint64_t(std::atoll(PQgetvalue(result, 0, 2))));
        ++theirs.rows;
      }
      PQclear(result);
    }
    const double plain_time = plain_watch.Seconds();
    // Accumulated and not acted on at once, so the remaining workloads still run and print after a
    // difference.
    all_same &= mine == theirs;
    Report("lookup-id", double(data.lookups.size()), our_time, plain_time, mine == theirs);
  }
  for (bool backward : {false, true}) {  // scan-lastname-forwards, -backwards
    Tally mine;
    Stopwatch our_watch;
    ours.Run(Operation::kSETkey, &ours.file.keys[1]);
    while (ours.Run(backward ? Operation::kPREVIOUS : Operation::kNEXT) == 0) {
      mine.Add(std::uint64_t(ours.record.Id));
      ++mine.rows;
    }
    const double our_time = our_watch.Seconds();
    Stopwatch plain_watch;
    const Tally theirs = ScanPlain(plain, backward, data.people.size(), nullptr);
    const double plain_time = plain_watch.Seconds();
    all_same &= mine == theirs;
    Report(backward ? "scan-lastname-backwards" : "scan-lastname-forwards", double(mine.rows), our_time,
           plain_time, mine == theirs);
  }
  {  // browse-page: a page of 20 rows from a last name, as the browse's locator starts one
    // The fixed seed gives the same starting names in each run over the same data; they are drawn
    // before either watch starts.
    std::mt19937 pick(7);
    std::vector<std::string> starts;
    for (int p = 0; p < kPages; ++p) starts.push_back(data.people[pick() % data.people.size()].last_name);
    Tally mine, theirs;
    Stopwatch our_watch;
    for (const std::string& start : starts) {
      Tally page;
      // The field has a fixed width and still holds the last row read. Without the blanks,
      // "Nelson" written over "Washington" would leave "Nelsongton" as the starting name.
      std::memset(ours.record.LastName, ' ', sizeof ours.record.LastName);
      std::memcpy(ours.record.LastName, start.data(), std::min(start.size(), sizeof ours.record.LastName));
      // Starts from the key value in the record, unlike the SET of the scans, which takes no
      // value.
      ours.Run(Operation::kSETkeykey, &ours.file.keys[1]);
      // A start near the end of the key gives fewer than 20 rows; ScanPlain stops short in the
      // same way.
      for (int r = 0; r < kPageRows && ours.Run(Operation::kNEXT) == 0; ++r) {
        page.Add(std::uint64_t(ours.record.Id));
        ++page.rows;
      }
      Fold(mine, page);
    }
    const double our_time = our_watch.Seconds();
    Stopwatch plain_watch;
    for (const std::string& start : starts) {
      Fold(theirs, ScanPlain(plain, false, kPageRows, start.c_str()));
    }
    const double plain_time = plain_watch.Seconds();
    const bool same = mine == theirs;
    all_same &= same;
    Report("browse-page", double(kPages), our_time, plain_time, same);
  }
  {  // view-filter: a prefix test on two letters of the last name
    std::mt19937 pick(11);
    std::vector<std::string> prefixes;
    for (int v = 0; v < kFilteredViews; ++v) {
      std::string prefix = data.people[pick() % data.people.size()].last_name.substr(0, 2);
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which a plain char may hold for accented letters.
      for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      prefixes.push_back(prefix);
    }
    char* record = reinterpret_cast<char*>(&ours.record);
    // Lets the view's order and filter texts refer to the last name in the driver's record.
    views::BIND("PEO:LastName", views::ValueRef(views::VarType::kString, record + drivers::kPeopleLastNameOffset,
                                                drivers::kPeopleNameSize));
    views::ViewDeclaration declaration;
    declaration.primary.file = &ours.file;
    views::ViewFile view(std::move(declaration), "PeopleView");
    Tally mine, theirs;
    Stopwatch our_watch;
    for (const std::string& prefix : prefixes) Fold(mine, PrefixView(view, record, prefix));
    const double our_time = our_watch.Seconds();
    Stopwatch plain_watch;
    for (const std::string& prefix : prefixes) {
      std::string successor = prefix;
      // Raising the last byte gives the upper bound of the range. "NE" becomes "NF", and "AZ"
      // becomes "A[", which is still right because the comparison goes by bytes.
      ++successor.back();
      Fold(theirs, PrefixPlain(plain, prefix, successor));
    }
    const double plain_time = plain_watch.Seconds();
    // Two empty tallies would be equal as well, so the workload must also have found rows.
    const bool same = mine == theirs && mine.rows > 0;
    all_same &= same;
    Report("view-filter", double(kFilteredViews), our_time, plain_time, same);
  }
  PQfinish(plain);
  ours.Run(Operation::kCLOSE);
  return all_same ? 0 : 1;
}
