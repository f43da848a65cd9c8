#pragma once
// The inputs every store under measurement receives (the same generated
// people, the same random ids and name changes) and the tally each workload
// returns, so that the two stores can be checked to give the same answers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/people/people_file.h"

namespace norvane::bench {

struct NameChange {
  std::int32_t id = 0;
  std::string last_name;
};

// Last names from `low` (inclusive) to `high` (exclusive), people of one gender.
struct ViewFilter {
  std::string gender;
  std::string low;
  std::string high;
};

struct BenchData {
  std::vector<people::Person> people;   // ids 1..N, the bulk loads
  std::vector<people::Person> inserts;  // ids N+1.., one durable insert each
  std::vector<std::int32_t> lookups;    // ids to find, some beyond every stored id
  std::vector<NameChange> changes;      // new last names of stored people
  ViewFilter filter;
};

// Generates the inputs for `count` people from a fixed seed.
BenchData GenerateBenchData(std::size_t count);

// What a workload saw: rows touched and an order-dependent digest of what it
// read. Equal tallies from both stores mean equal answers.
struct Tally {
  std::uint64_t rows = 0;
  std::uint64_t digest = 14695981039346656037ULL;

  void Add(std::string_view text);
  void Add(std::uint64_t number);
  // A text of a blank-padded field, without its trailing blanks.
  void AddField(const char* field, std::size_t size);

  bool operator==(const Tally&) const = default;
};

}  // namespace norvane::bench
