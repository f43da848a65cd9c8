// keel gen-people FILE N [--seed S]: adds N generated people to a people
// file, creating the file or its table when missing. The ids follow the
// highest id in the file. The people are appended in stream mode and the
// keys then built from their rebuild marks: appending writes only the
// record pages, and the build sorts the new entries before inserting them,
// where adding one by one would scatter changed pages over the whole key
// and commit every few dozen people.

#include <limits>
#include <ostream>

#include "drivers/error_codes.h"
#include "platform/file.h"
#include "tools/keel/commands.h"
#include "tools/keel/file_statement.h"
#include "tools/keel/keel_error.h"
#include "tools/people/people_file.h"
#include "tools/people/people_generator.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

constexpr std::uint64_t kDefaultSeed = 1;

void OpenOrCreate(people::PeopleFile& people, const std::string& name) {
  drivers::FileDeclaration& file = people.declaration();
  int error = RunStatement(file, {Operation::kOPEN, {platform::kReadWriteDenyWrite}});
  if (error == drivers::error::kFileNotFound) {
    RequireStatement(file, name, {Operation::kCREATE});
    error = RunStatement(file, {Operation::kOPEN, {platform::kReadWriteDenyWrite}});
  }
  if (error == drivers::error::kInvalidDeclaration)
    throw KeelError(name + ": not a people file (its stored structure differs from the people record)");
  if (error != 0) FailWithPostedError(name);
}

// The highest id in the file, 0 when there is none. The keys are built
// first, so that people appended without a build count too.
std::int32_t HighestId(people::PeopleFile& people, const std::string& name) {
  drivers::FileDeclaration& file = people.declaration();
  RequireStatement(file, name, {Operation::kBUILDfile});
  RequireStatement(file, name, {Operation::kSETkey, {}, &people.key_id()});
  const int error = RunStatement(file, {Operation::kPREVIOUS});
  if (error == drivers::error::kRecordNotAvailable) return 0;
  if (error != 0) FailWithPostedError(name);
  return people::LoadPerson(people.record()).id;
}

}  // namespace

int RunGenPeople(const CommandLine& line, std::ostream& out) {
  const std::string& name = line.operand(0);
  const std::int64_t requested =
      ParseCount(line.operand(1), "the number of people", 1, std::numeric_limits<std::int32_t>::max());
  const std::uint64_t seed = line.Value("--seed")
      ? static_cast<std::uint64_t>(ParseCount(*line.Value("--seed"), "the seed", 0,
                                              std::numeric_limits<std::int64_t>::max()))
      : kDefaultSeed;
  people::PeopleFile people(name);
  drivers::FileDeclaration& file = people.declaration();
  OpenOrCreate(people, name);
  const std::int32_t highest = HighestId(people, name);
  if (requested > std::numeric_limits<std::int32_t>::max() - highest)
    throw KeelError(name + ": " + std::to_string(requested) + " more people would take the ids past " +
                    std::to_string(std::numeric_limits<std::int32_t>::max()));
  const auto count = static_cast<std::int32_t>(requested);
  RequireStatement(file, name, {Operation::kSTREAM});
  people::PeopleGenerator generator(seed);
  for (std::int32_t added = 1; added <= count; ++added) {
    people::StorePerson(generator.Next(highest + added), people.record());
    RequireStatement(file, name, {Operation::kAPPEND});
  }
  RequireStatement(file, name, {Operation::kBUILDfile});
  RequireStatement(file, name, {Operation::kFLUSH});
  RequireStatement(file, name, {Operation::kCLOSE});
  out << name << ": " << count << " people added, ids " << highest + 1 << " to " << highest + count
      << "\n";
  return kExitSuccess;
}

}  // namespace norvane::keel
