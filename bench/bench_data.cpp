#include "bench/bench_data.h"

#include <algorithm>
#include <random>

#include "tools/people/people_generator.h"

namespace norvane::bench {
namespace {

constexpr std::uint64_t kPeopleSeed = 20261218;
constexpr std::uint32_t kPickSeed = 4242;
// Durable inserts wait for the disk each: small runs make a tenth of their people.
constexpr std::size_t kDurableInserts = 1000;
constexpr std::size_t kNameChanges = 10000;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

}  // namespace

BenchData GenerateBenchData(std::size_t count) {
  BenchData data;
  people::PeopleGenerator generator(kPeopleSeed);
  const std::size_t inserts = std::min(kDurableInserts, count / 10);
  const auto total = static_cast<std::int32_t>(count + inserts);
  for (std::int32_t id = 1; id <= total; ++id) {
    (static_cast<std::size_t>(id) <= count ? data.people : data.inserts).push_back(generator.Next(id));
  }
  // Lookups also ask for ids that were never stored, about one in a hundred.
  std::mt19937 pick(kPickSeed);
  std::uniform_int_distribution<std::int32_t> lookup_id(1, total + total / 100);
  data.lookups.reserve(count);
  for (std::size_t i = 0; i < count; ++i) data.lookups.push_back(lookup_id(pick));
  std::uniform_int_distribution<std::int32_t> stored_id(1, total);
  for (std::size_t i = 0; i < kNameChanges; ++i) {
    data.changes.push_back({stored_id(pick), generator.Next(0).last_name});
  }
  data.filter = {"F", "H", "P"};
  return data;
}

void Tally::Add(std::string_view text) {
  for (unsigned char c : text) digest = (digest ^ c) * kFnvPrime;
  digest = (digest ^ 0xFF) * kFnvPrime;  // ends the text, so "ab"+"c" differs from "a"+"bc"
}

void Tally::Add(std::uint64_t number) {
  for (int shift = 0; shift < 64; shift += 8) digest = (digest ^ ((number >> shift) & 0xFF)) * kFnvPrime;
}

void Tally::AddField(const char* field, std::size_t size) {
  while (size > 0 && field[size - 1] == ' ') --size;
  Add(std::string_view(field, size));
}

}  // namespace norvane::bench
