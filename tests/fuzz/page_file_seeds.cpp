// Writes seeds for the page file fuzzer: the pages the report engine writes
// for a list of people, with a page-number marker, lines, a filled box and
// a small image, into the folder given.
//   page_file_seeds <folder>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/report.h"
#include "tests/report/people_list.h"
#include "tests/report/report_fixture.h"

int main(int argc, char** argv) {
  using namespace norvane::report;
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_file_seeds <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  testing::PeopleList list;
  BandDef& footer = *list.def().footer;
  auto image = std::make_shared<Bitmap>();
  image->width = 3, image->height = 2;
  image->rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 99, 99, 99, 199, 199, 199};
  footer.Add(ReportControlKind::kImage, 6500, 0, 300, 200).image = image;
  testing::TestHost host;
  std::vector<std::string> pages;
  Report report(list.def(), host);
  report.SetPreviewQueue(&pages);
  report.SetPageNamer([&](int page) { return folder + "/page" + std::to_string(page) + ".wmf"; });
  if (!report.Open()) return 1;
  list.PrintAll(report, testing::SomePeople(40));
  report.Close();
  std::printf("%zu page files in %s\n", pages.size(), folder.c_str());
  return pages.empty() ? 1 : 0;
}
