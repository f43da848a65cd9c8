// The report engine printing a list of people: pages recorded as page files
// for the preview, and pages played onto a printer device, per second, with
// the bytes a page file takes and the peak memory (printed, the test's
// printer device keeps every page's drawing).
//   report_bench [--people N]   (default 100,000)

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "report/report.h"
#include "tests/report/people_list.h"
#include "tests/report/report_fixture.h"

namespace norvane::bench {
namespace {

namespace fs = std::filesystem;
using report::testing::PeopleList;
using report::testing::TestHost;

struct Run {
  size_t pages = 0;
  double seconds = 0;
  std::uintmax_t bytes = 0;  // of the page files
};

// Prints the people, recording page files in `dir` when it is not empty.
Run PrintPeople(const std::vector<report::testing::Person>& people, const fs::path& dir) {
  PeopleList list;
  TestHost host;
  std::vector<std::string> queue;
  Run run;
  Stopwatch watch;
  {
    report::Report report(list.def(), host);
    if (!dir.empty()) {
      report.SetPreviewQueue(&queue);
      report.SetPagePath(dir.string());
    }
    if (!report.Open()) std::exit(1);
    list.PrintAll(report, people);
    report.EndPage();
    run.pages = dir.empty() ? host.printed.pages.size() : queue.size();
    run.seconds = watch.Seconds();
    if (!dir.empty()) run.bytes = DirectoryBytes(dir);
  }  // closing deletes the page files
  return run;
}

}  // namespace
}  // namespace norvane::bench

int main(int argc, char** argv) {
  using namespace norvane::bench;
  int count = 100000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--people") == 0) count = std::atoi(argv[i + 1]);
  std::vector<norvane::report::testing::Person> people = norvane::report::testing::SomePeople(count);
  fs::path dir = fs::temp_directory_path() / ("report_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  ResetPeakResident();
  Run printed = PrintPeople(people, {});
  std::printf("printed:  %d people, %zu pages in %.3f s: %.0f pages/s, peak %.1f MB\n", count, printed.pages,
              printed.seconds, printed.pages / printed.seconds, PeakResidentBytes() / 1e6);
  ResetPeakResident();
  Run recorded = PrintPeople(people, dir);
  std::printf("recorded: %d people, %zu page files in %.3f s: %.0f pages/s, %.1f KB a page, peak %.1f MB\n", count,
              recorded.pages, recorded.seconds, recorded.pages / recorded.seconds,
              recorded.bytes / 1e3 / std::max<size_t>(recorded.pages, 1), PeakResidentBytes() / 1e6);
  bool answers = printed.pages == recorded.pages && printed.pages == static_cast<size_t>((count + 31) / 32);
  fs::remove_all(dir);
  if (!answers) {
    std::fprintf(stderr, "report_bench: %zu printed and %zu recorded pages for %d people\n", printed.pages,
                 recorded.pages, count);
    return 1;
  }
  return 0;
}
