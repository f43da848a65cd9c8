// The store benchmark: runs the same workloads on the same generated people
// against our record store and against SQLite, one store after the other in
// one process, and prints per workload the operations per second of both and
// their ratio, then the peak resident memory and the file sizes. Both stores
// must give the same answers (rows read and a digest of them); a difference
// is reported and makes the program fail. Files live in a temporary directory
// that is removed at the end.
//
//   store_bench [--people N | --large]   (default 100,000 people; --large: 1,000,000)

#include <stdlib.h>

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
#include "views/locale.h"

namespace norvane::bench {
namespace {

constexpr std::size_t kDefaultPeople = 100000;
constexpr std::size_t kLargePeople = 1000000;
constexpr double kMiB = 1024.0 * 1024.0;

struct Outcome {
  std::uint64_t operations = 0;
  Tally tally;
};

struct Workload {
  const char* name;
  std::function<void(PeopleStore&)> prepare;  // not timed; may be empty
  std::function<Outcome(PeopleStore&)> run;
};

struct Measured {
  double seconds = 0;
  Outcome outcome;

  double PerSecond() const { return seconds > 0 ? outcome.operations / seconds : 0; }
};

struct StoreRun {
  std::vector<Measured> workloads;
  Tally final_scan;  // every person at the end, in last-name order
  std::uint64_t resident_before = 0;  // the program and the generated inputs
  std::uint64_t peak_resident = 0;
  std::uintmax_t file_bytes = 0;
};

std::vector<Workload> Workloads(const BenchData& data) {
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
         store.Load(data.people, LoadMode::kTransaction);
         return Outcome{data.people.size(), {}};
       }},
      {"load-stream", recreate,
       [&data](PeopleStore& store) {
         store.Load(data.people, LoadMode::kStream);
         return Outcome{data.people.size(), {}};
       }},
      {"insert-durable", {},
       [&data](PeopleStore& store) {
         store.InsertEachDurably(data.inserts);
         return Outcome{data.inserts.size(), {}};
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
      {"build-lastname-key", {},
       [stored](PeopleStore& store) {
         store.RebuildLastNameKey();
         return Outcome{stored, {}};
       }},
      {"change-lastname", {},
       [&data](PeopleStore& store) {
         store.ChangeLastNames(data.changes);
         return Outcome{data.changes.size(), {}};
       }},
  };
}

StoreRun RunStore(PeopleStore& store, const std::vector<Workload>& workloads,
                  const std::filesystem::path& directory) {
  StoreRun run;
  ResetPeakResident();
  run.resident_before = ResidentBytes();
  for (const Workload& workload : workloads) {
    if (workload.prepare) workload.prepare(store);
    Stopwatch stopwatch;
    Outcome outcome = workload.run(store);
    run.workloads.push_back({stopwatch.Seconds(), outcome});
  }
  run.final_scan = store.ScanByLastName(Direction::kForwards);
  store.Close();
  run.peak_resident = PeakResidentBytes();
  run.file_bytes = DirectoryBytes(directory);
  return run;
}

// False when the stores answered differently.
bool Report(const std::vector<Workload>& workloads, const StoreRun& ours, const StoreRun& sqlite) {
  bool same = true;
  for (std::size_t i = 0; i < workloads.size(); ++i) {
    const Measured& a = ours.workloads[i];
    const Measured& b = sqlite.workloads[i];
    const double ratio = b.PerSecond() > 0 ? a.PerSecond() / b.PerSecond() : 0;
    std::printf("%-24s ours=%.0f/s  sqlite=%.0f/s  ratio=%.2f\n", workloads[i].name, a.PerSecond(),
                b.PerSecond(), ratio);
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
  std::printf("peak resident memory: ours=%.1f MiB (%.1f MiB before it ran)  sqlite=%.1f MiB (%.1f MiB before)\n",
              ours.peak_resident / kMiB, ours.resident_before / kMiB, sqlite.peak_resident / kMiB,
              sqlite.resident_before / kMiB);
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
  const std::vector<Workload> workloads = Workloads(data);
  ScratchDirectory scratch;
  std::printf("%zu people, files in %s\n", *count, scratch.path().c_str());
  std::fflush(stdout);

  StoreRun ours, sqlite;
  {
    KeelPeopleStore store(scratch.path() / "keelbase");
    ours = RunStore(store, workloads, scratch.path() / "keelbase");
  }
  {
    SqlitePeopleStore store(scratch.path() / "sqlite");
    sqlite = RunStore(store, workloads, scratch.path() / "sqlite");
  }
  return Report(workloads, ours, sqlite) ? 0 : 1;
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
