// The people report as a person runs it, timed next to the export of the
// same rows: the built program on the headless window system prints
// "New Style Report" (all people, by last name) to the headless printer,
// then `keel export` writes the same people to a workbook and a delimited
// file. The printed texts are counted, so the figures are of whole runs.
//
//   people_report_bench [--people N]   (default 100000)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/bench_measure.h"

namespace fs = std::filesystem;

namespace {

int Run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  long people = 100000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--people") people = std::atol(argv[i + 1]);
  const fs::path dir = fs::temp_directory_path() / ("norvane-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string build = NORVANE_BUILD_DIR;
  const std::string keel = build + "/tools/keel/keel", program = build + "/app/norvane";
  const std::string file = (dir / "PEOPLE.KBF").string();
  if (Run(keel + " gen-people " + file + " " + std::to_string(people) + " > /dev/null") != 0) return 1;
  std::ofstream(dir / "session.txt") << R"(wait window "Application"
menu "&Reports" "Report the people file" "New Style Report"
wait window "Progress..."
row 5 2
press "Go"
wait window "Print Preview"
press "&Print"
wait closed "Print Preview"
wait text 8 "Go"
press "Cancel"
wait closed "Progress..."
menu "&File" "E&xit"
wait closed "Application"
)";
  const std::string log = (dir / "print.log").string();
  norvane::bench::Stopwatch report;
  const int status = Run("cd " + dir.string() + " && NORVANE_HEADLESS_SCRIPT=session.txt NORVANE_PRINT_LOG=" + log +
                         " XDG_CONFIG_HOME=" + (dir / "config").string() + " " + program + " > output.txt 2>&1");
  const double report_seconds = report.Seconds();
  long lines = 0;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) ++lines;
  norvane::bench::Stopwatch exported;
  const int export_status = Run("cd " + dir.string() + " && " + keel + " export " + file + " people.xls --key PEO:KEYLASTNAME --delimited people.csv > /dev/null");
  const double export_seconds = exported.Seconds();
  std::printf("people report of %ld people: %.2f s through the preview to the printer (%ld printed texts)\n", people,
              report_seconds, lines);
  std::printf("export of the same rows:      %.2f s (workbook and delimited file)\n", export_seconds);
  fs::remove_all(dir);
  return status == 0 && export_status == 0 && lines >= people * 4 ? 0 : 1;
}
