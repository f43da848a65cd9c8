#pragma once
// Made-up people for demos and benchmarks: first names by gender and last
// names from fixed lists, the common last names far more often than the rare
// ones, so that many people share a last name. The same seed always gives
// the same people, on every platform.

#include <cstdint>

#include "tools/people/people_file.h"

namespace norvane::people {

class PeopleGenerator {
 public:
  explicit PeopleGenerator(std::uint64_t seed) : state_(seed) {}

  // The next person, with the given id.
  Person Next(std::int32_t id);

 private:
  std::uint64_t NextRandom();
  // A number in [0, count).
  std::size_t Below(std::size_t count) { return static_cast<std::size_t>(NextRandom() % count); }

  std::uint64_t state_;
};

}  // namespace norvane::people
