// The store benchmark: runs the same workloads on the same generated people
// against our record store and against SQLite in one process, and prints per
// workload the operations per second of both and their ratio (with the
// commits each made where a workload commits), each store's rise of resident
// memory during the workload, then the peak resident memory (the program and
// its inputs plus the largest rise during one workload of the store) and the
// file sizes. Both stores start every workload with the freed heap given back
// to the system. Both stores
// must give the same answers (rows read and a digest of them); a difference
// is reported and makes the program fail. Files live in a temporary directory
// that is removed at the end.
//
//   store_bench [--people N | --large]   (default 100,000 people; --large: 1,000,000)

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_measure.h"
#include "bench/keel_people_store.h"
#include "bench/sqlite_people_store.h"
#include "text/locale.h"

namespace norvane::bench {
namespace {

constexpr std::size_t kDefaultPeople = 100000;
constexpr std::size_t kLargePeople = 1000000;
constexpr double kMiB = 1024.0 * 1024.0;

struct Outcome {
  std::uint64_t operations = 0;
  Tally tally;
  std::uint64_t commits = 0;  // 0 for a workload that reads
};

struct Workload {
  const char* name;
  std::function<void(PeopleStore&)> prepare;  // not timed; may be empty
  std::function<Outcome(PeopleStore&)> run;
  std::function<void(PeopleStore&)> finish = {};  // not timed; may be empty
};

struct Measured {
  double seconds = 0;
  Outcome outcome;
  std::uint64_t memory_rise = 0;  // of resident memory, in bytes

  double PerSecond() const { return seconds > 0 ? outcome.operations / seconds : 0; }
};

// One store's side of the run.
struct StoreRun {
  StoreRun(PeopleStore& of, std::filesystem::path in) : store(&of), directory(std::move(in)) {}

  PeopleStore* store;
  std::filesystem::path directory;
  std::vector<Measured> workloads;
  std::uint64_t largest_rise = 0;  // of resident memory during one workload
  Tally final_scan;                // every person at the end, in last-name order
  std::uintmax_t file_bytes = 0;
};

// The people the stores hold once the inserts are in, in the order they came.
std::vector<people::Person> StoredPeople(const BenchData& data) {
  std::vector<people::Person> stored = data.people;
  stored.insert(stored.end(), data.inserts.begin(), data.inserts.end());
  return stored;
}

// `stream_commits` carries the commits our store made in stream mode to the
// peer, which runs each workload after it.
std::vector<Workload> Workloads(const BenchData& data, std::uint64_t& stream_commits) {
  const std::uint64_t stored = data.people.size() + data.inserts.size();
  auto recreate = [](PeopleStore& store) { store.Recreate(); };
  auto scan = [](Direction direction) {
    return [direction](PeopleStore& store) {
      Tally tally = store.ScanByLastName(direction);
      return Outcome{tally.rows, tally};
    };
  };
  return {
      {"load-transaction", recreate,
       [&data](PeopleStore& store) {
         return Outcome{data.people.size(), {}, store.Load(data.people, LoadMode::kTransaction, 1)};
       }},
      {"load-stream", recreate,
       [&data, &stream_commits](PeopleStore& store) {
         stream_commits = store.Load(data.people, LoadMode::kStream, stream_commits);
         return Outcome{data.people.size(), {}, stream_commits};
       }},
      {"insert-durable", {},
       [&data](PeopleStore& store) {
         store.InsertEachDurably(data.inserts);
         return Outcome{data.inserts.size(), {}, data.inserts.size()};
       }},
      {"lookup-id", {},
       [&data](PeopleStore& store) { return Outcome{data.lookups.size(), store.LookUp(data.lookups)}; }},
      {"scan-lastname-forwards", {}, scan(Direction::kForwards)},
      {"scan-lastname-backwards", {}, scan(Direction::kBackwards)},
      {"view-filter", {},
       [&data](PeopleStore& store) {
         Tally tally = store.FilteredRows(data.filter);
         return Outcome{tally.rows, tally};
       }},
      {"build-lastname-key",
       [&data](PeopleStore& store) { store.DropLastNameEntries(StoredPeople(data)); },
       [stored](PeopleStore& store) {
         store.BuildLastNameKey();
         return Outcome{stored, {}};
       },
       [](PeopleStore& store) { store.EndLastNameBuild(); }},
      {"change-lastname", {},
       [&data](PeopleStore& store) {
         store.ChangeLastNames(data.changes);
         return Outcome{data.changes.size(), {}, 1};
       }},
  };
}

void RunWorkload(const Workload& workload, StoreRun& run) {
  if (workload.prepare) workload.prepare(*run.store);
  ResetPeakResident();
  const std::uint64_t resident = ResidentBytes();
  Stopwatch stopwatch;
  Outcome outcome = workload.run(*run.store);
  const double seconds = stopwatch.Seconds();
  const std::uint64_t peak = PeakResidentBytes();
  const std::uint64_t rise = peak > resident ? peak - resident : 0;
  run.workloads.push_back({seconds, outcome, rise});
  run.largest_rise = std::max(run.largest_rise, rise);
  if (workload.finish) workload.finish(*run.store);
}

void Finish(StoreRun& run) {
  run.final_scan = run.store->ScanByLastName(Direction::kForwards);
  run.store->Close();
  run.file_bytes = DirectoryBytes(run.directory);
}

// False when the stores answered differently.
bool Report(const std::vector<Workload>& workloads, const StoreRun& ours, const StoreRun& sqlite,
            std::uint64_t resident_before) {
  bool same = true;
  for (std::size_t i = 0; i < workloads.size(); ++i) {
    const Measured& a = ours.workloads[i];
    const Measured& b = sqlite.workloads[i];
    const double ratio = b.PerSecond() > 0 ? a.PerSecond() / b.PerSecond() : 0;
    std::printf("%-24s ours=%.0f/s  sqlite=%.0f/s  ratio=%.2f", workloads[i].name, a.PerSecond(),
                b.PerSecond(), ratio);
    if (a.outcome.commits != 0 || b.outcome.commits != 0) {
      std::printf("  commits ours=%llu sqlite=%llu", static_cast<unsigned long long>(a.outcome.commits),
                  static_cast<unsigned long long>(b.outcome.commits));
    }
    std::printf("\nstore-memory ours=%.1f sqlite=%.1f\n", a.memory_rise / kMiB, b.memory_rise / kMiB);
    if (!(a.outcome.tally == b.outcome.tally)) {
      std::printf("  DIFFERENT ANSWERS: ours %llu rows, sqlite %llu rows\n",
                  static_cast<unsigned long long>(a.outcome.tally.rows),
                  static_cast<unsigned long long>(b.outcome.tally.rows));
      same = false;
    }
  }
  if (!(ours.final_scan == sqlite.final_scan)) {
    std::printf("DIFFERENT CONTENTS at the end: ours %llu people, sqlite %llu people\n",
                static_cast<unsigned long long>(ours.final_scan.rows),
                static_cast<unsigned long long>(sqlite.final_scan.rows));
    same = false;
  }
  std::printf("peak resident memory: ours=%.1f MiB  sqlite=%.1f MiB  (%.1f MiB of it the program and its inputs)\n",
              (resident_before + ours.largest_rise) / kMiB, (resident_before + sqlite.largest_rise) / kMiB,
              resident_before / kMiB);
  std::printf("file size: ours=%.1f MiB  sqlite=%.1f MiB\n", ours.file_bytes / kMiB,
              sqlite.file_bytes / kMiB);
  return same;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when it goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw BenchFailure("cannot make a temporary directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::optional<std::size_t> PeopleCount(int argc, char** argv) {
  std::size_t count = kDefaultPeople;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--large") {
      count = kLargePeople;
    } else if (argument == "--people" && i + 1 < argc) {
      char* end = nullptr;
      count = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || count == 0) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return count;
}

int Main(int argc, char** argv) {
  const std::optional<std::size_t> count = PeopleCount(argc, argv);
  if (!count) {
    std::fprintf(stderr, "usage: store_bench [--people N | --large]\n");
    return 2;
  }
  views::LoadLocale();
  const BenchData data = GenerateBenchData(*count);
  std::uint64_t stream_commits = 0;
  const std::vector<Workload> workloads = Workloads(data, stream_commits);
  ScratchDirectory scratch;
  std::printf("%zu people, files in %s\n", *count, scratch.path().c_str());
  std::fflush(stdout);

  // Each workload runs on our store and then on the peer, so that both meet
  // the machine and its disk in much the same state.
  KeelPeopleStore keelbase(scratch.path() / "keelbase");
  SqlitePeopleStore peer(scratch.path() / "sqlite");
  StoreRun ours(keelbase, scratch.path() / "keelbase");
  StoreRun sqlite(peer, scratch.path() / "sqlite");
  ResetPeakResident();
  const std::uint64_t resident_before = ResidentBytes();
  for (const Workload& workload : workloads) {
    RunWorkload(workload, ours);
    RunWorkload(workload, sqlite);
  }
  Finish(ours);
  Finish(sqlite);
  return Report(workloads, ours, sqlite, resident_before) ? 0 : 1;
}

}  // namespace
}  // namespace norvane::bench

int main(int argc, char** argv) {
  try {
    return norvane::bench::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "store_bench: %s\n", failure.what());
    return 1;
  }
}
