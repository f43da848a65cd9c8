#pragma once
// The peer: the people table in SQLite with a rollback journal,
// synchronous=FULL and the default page cache, an index on the id and one on
// the last name with COLLATE NOCASE. Every statement is prepared once per use
// and bound with parameters.

#include <filesystem>
#include <span>

#include "bench/people_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace norvane::bench {

class SqlitePeopleStore final : public PeopleStore {
 public:
  explicit SqlitePeopleStore(std::filesystem::path directory);
  ~SqlitePeopleStore() override;

  void Recreate() override;
  std::uint64_t Load(const std::vector<people::Person>& people, LoadMode mode,
                     std::uint64_t commits) override;
  void InsertEachDurably(const std::vector<people::Person>& people) override;
  Tally LookUp(const std::vector<std::int32_t>& ids) override;
  Tally ScanByLastName(Direction direction) override;
  Tally FilteredRows(const ViewFilter& filter) override;
  void DropLastNameEntries(const std::vector<people::Person>& stored) override;
  void BuildLastNameKey() override;
  void EndLastNameBuild() override;
  void ChangeLastNames(const std::vector<NameChange>& changes) override;
  void Close() override;

 private:
  class Statement;

  void Execute(const char* sql);
  void InsertAll(std::span<const people::Person> people);
  Tally ReadRows(Statement& select);

  std::filesystem::path directory_;
  sqlite3* db_ = nullptr;
};

}  // namespace norvane::bench
