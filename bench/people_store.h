#pragma once
// One store under measurement, holding the people table (id, first name,
// last name, gender; a unique key on the id and a key with duplicates on the
// last name without regard to case) in files of its own directory. Each
// operation is one workload of the benchmark; a failure of the store throws
// BenchFailure.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_data.h"

namespace norvane::bench {

class BenchFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class LoadMode { kTransaction, kStream };
enum class Direction { kForwards, kBackwards };

class PeopleStore {
 public:
  virtual ~PeopleStore() = default;

  // Starts again with an empty people table, its files removed first.
  virtual void Recreate() = 0;
  // Adds every person: in one transaction, or in the store's streaming mode,
  // which commits as often as the store sees fit. The peer has no such mode:
  // it commits `commits` times there, in batches of equal size, so that both
  // make their changes durable as often. Returns the commits made.
  virtual std::uint64_t Load(const std::vector<people::Person>& people, LoadMode mode,
                             std::uint64_t commits) = 0;
  // Adds each person and makes it durable before the next.
  virtual void InsertEachDurably(const std::vector<people::Person>& people) = 0;
  // Finds each id through the id key: the people found, their ids and first names.
  virtual Tally LookUp(const std::vector<std::int32_t>& ids) = 0;
  // Reads every person in last-name order: their last names and ids.
  virtual Tally ScanByLastName(Direction direction) = 0;
  // The people the filter lets through, in last-name order: as for the scan.
  virtual Tally FilteredRows(const ViewFilter& filter) = 0;
  // Leaves the people table holding `stored` (what it holds already) without
  // the last-name key's entries, so that the next build starts from nothing,
  // and ready for the build (our store has the file opened to itself).
  virtual void DropLastNameEntries(const std::vector<people::Person>& stored) = 0;
  // Builds the last-name key from the records.
  virtual void BuildLastNameKey() = 0;
  // Readies the table for the other workloads after the build (our store
  // shares the file again).
  virtual void EndLastNameBuild() = 0;
  // Gives each person their new last name, all in one transaction.
  virtual void ChangeLastNames(const std::vector<NameChange>& changes) = 0;
  // Closes the table; the files stay for measuring.
  virtual void Close() = 0;
};

}  // namespace norvane::bench
